// The radio-button group control: its buttons laid out under the caption, the chosen index
// read and set from code, and the user's choice reported as a click.
#include "view/RadioGroup.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent,
                         Qt::Orientation orientation)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    QBoxLayout* layout =
        orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    setLayout(layout);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), this);
        group_->addButton(b, i);
        layout->addWidget(b);
        buttons_.append(b);
    }
    // Only the user's clicks are reported; choices made by code stay quiet.
    connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::Click);
}

int TRadioGroup::ItemIndex() const {
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < buttons_.size()) {
        buttons_.at(index)->setChecked(true);
        return;
    }
    // An exclusive group never lets its last button go by itself.
    group_->setExclusive(false);
    for (QRadioButton* b : buttons_) b->setChecked(false);
    group_->setExclusive(true);
}
