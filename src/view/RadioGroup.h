// TRadioGroup: a captioned group of radio buttons read and set by the index of the chosen one,
// as the dialogs store such choices (0, 1, 2 ...; -1 for none).
#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr,
                Qt::Orientation orientation = Qt::Vertical);

    int ItemIndex() const;
    // Chooses the button at `index`; any other index leaves no button chosen. Emits nothing.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const { return buttons_.value(index); }
    int Count() const { return static_cast<int>(buttons_.size()); }

Q_SIGNALS:
    // The user chose the button at `index`.
    void Click(int index);

private:
    QButtonGroup* group_;
    QList<QRadioButton*> buttons_;
};
