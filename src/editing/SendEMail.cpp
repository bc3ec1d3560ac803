// TSendEmailF: the e-mail statement dialog, and the building and reading of send-mail statements
// without a window.
#include "editing/SendEMail.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "editing/StatementText.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"

namespace {
constexpr QChar kMailLineMark = QChar(7);
QString MailHead() {
    return LoadStr(64866) + QStringLiteral(" (\"");
}  // "e-mail senden"
}  // namespace

QString BuildMailStatement(const QString& address, const QStringList& lines) {
    QString text = MailHead() + address + u',';
    for (const QString& line : lines) text += line + kMailLineMark;
    text = text.left(1020);
    text.chop(1);
    text += QStringLiteral("\")");
    if (text == MailHead() + QStringLiteral("\")")) return {};
    return text;
}

TMailParts MailPartsOf(const QString& statement) {
    TMailParts parts;
    if (!statement.startsWith(MailHead())) return parts;
    QString text = statement.mid(MailHead().size()).left(2048);
    while (text.size() > 2 && (text.endsWith(u' ') || text.endsWith(kMailLineMark))) text.chop(1);
    if (text.size() < 3) return parts;
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0) {
        parts.address = text.left(text.size() - 2);  // without the closing quote and ")"
        return parts;
    }
    parts.address = text.left(comma);
    QString rest = text.mid(comma + 1);
    for (qsizetype bel = rest.indexOf(kMailLineMark); bel >= 0; bel = rest.indexOf(kMailLineMark)) {
        parts.lines << rest.left(bel);
        rest = rest.mid(bel + 1);
    }
    if (rest.size() >= 2) parts.lines << rest.left(rest.size() - 2);
    return parts;
}

TSendEmailF::TSendEmailF(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("SendEmailF"));
    setWindowTitle(QStringLiteral("e-mail senden"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    emailAdr = new QLineEdit(this);
    emailAdr->setObjectName(QStringLiteral("emailAdr"));
    emailAdr->setMinimumWidth(320);
    MailTxtB = new QPlainTextEdit(this);
    MailTxtB->setObjectName(QStringLiteral("MailTxtB"));
    MailTxtB->setLineWrapMode(QPlainTextEdit::NoWrap);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("email-Adresse"), emailAdr);
    form->addRow(QStringLiteral("Text"), MailTxtB);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);

    connect(emailAdr, &QLineEdit::editingFinished, this, &TSendEmailF::emailAdrExit);
    // The memo holds at most 950 characters.
    connect(MailTxtB, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = MailTxtB->toPlainText();
        if (text.size() <= 950) return;
        QTextCursor c = MailTxtB->textCursor();
        MailTxtB->setPlainText(text.left(950));
        c.setPosition(950);
        MailTxtB->setTextCursor(c);
    });
    connect(OKBtn, &QPushButton::clicked, this, &TSendEmailF::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        Statement.clear();
        reject();
    });
}

void TSendEmailF::Setup(const QString& oldStatement) {
    MailTxtB->clear();
    if (oldStatement.isEmpty()) return;
    const TMailParts parts = MailPartsOf(oldStatement);
    emailAdr->setText(parts.address);
    MailTxtB->setPlainText(parts.lines.join(u'\n'));
}

void TSendEmailF::emailAdrExit() {
    const QString a = emailAdr->text();
    if (a.isEmpty() || (a.contains(u'@') && a.contains(u'.'))) return;
    AskUser(QStringLiteral("Die e-mail-Adresse ist wahrscheinlich nicht korrekt, bitte "
                           "kontrollieren Sie diese."),
            QString(), BoxButtons::Ok, BoxIcon::Warning);
}

void TSendEmailF::OKBtnClick() {
    Statement.clear();
    const QString address = emailAdr->text();
    QStringList lines;
    if (!MailTxtB->toPlainText().isEmpty()) lines = MailTxtB->toPlainText().split(u'\n');
    bool quotable = IsQuotableText(address) && !address.contains(u',');
    for (const QString& line : lines) quotable = quotable && IsQuotableText(line);
    if (!quotable) {
        ShowErrorBox(kBadCharacter);
        return;
    }
    Statement = BuildMailStatement(address, lines);
    accept();
}
