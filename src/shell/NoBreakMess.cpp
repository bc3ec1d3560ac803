// The plain message window TNoBreakMessF: shows its text in bold until OK is pressed.
// Created with the other shared windows; it shows whatever MsgText holds when it comes up.
#include "shell/NoBreakMess.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TNoBreakMessF::TNoBreakMessF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NoBreakMessF"));
    setWindowTitle(QStringLiteral("Meldung"));
    MsgPnl = new QLabel(this);
    MsgPnl->setObjectName(QStringLiteral("MsgPnl"));
    MsgPnl->setAlignment(Qt::AlignCenter);
    MsgPnl->setWordWrap(true);
    QFont bold = MsgPnl->font();
    bold.setBold(true);
    MsgPnl->setFont(bold);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MsgPnl, 1);
    layout->addWidget(OKBtn, 0, Qt::AlignHCenter);
    resize(300, 120);
    connect(OKBtn, &QPushButton::clicked, this, &TNoBreakMessF::OKBtnClick);
}

void TNoBreakMessF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TNoBreakMessF::FormActivate() {
    MsgPnl->setText(MsgText);
}

void TNoBreakMessF::OKBtnClick() {
    close();
}
