// The shared parts of a window's layout: a box filled from a list of parts, and the status bar
// every dialog closes with.
#include "view/FormParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include "view/ButtonRow.h"
#include "view/Named.h"

void AddParts(QBoxLayout* box, std::initializer_list<TPart> parts) {
    for (const TPart& part : parts) {
        if (part.widget)
            box->addWidget(part.widget, part.stretch);
        else if (part.layout)
            box->addLayout(part.layout, part.stretch);
        else
            box->addStretch(part.stretch);
    }
}

QStatusBar* MakeStatusBar(QWidget* parent) {
    auto* bar = named(new QStatusBar(parent), "StatusBar");
    bar->setSizeGripEnabled(false);
    return bar;
}

QPushButton* MakePlainButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint) {
    auto* box = named(new QCheckBox(caption, parent), name);
    if (!hint.isEmpty()) box->setToolTip(hint);
    return box;
}

TButtonRow* MakeOkRow(QWidget* parent, QPushButton** ok, const QString& caption) {
    auto* row = new TButtonRow(parent, {{QDialogButtonBox::AcceptRole, caption, "OKBtn", ok}});
    (*ok)->setDefault(true);
    return row;
}

QLabel* AddCaptionRow(QGridLayout* grid, int row, const QString& caption, QWidget* field,
                      int columns) {
    auto* label = new QLabel(caption, grid->parentWidget());
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, 1, columns);
    return label;
}
