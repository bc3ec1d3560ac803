// TSendEmailF: the e-mail statement dialog, and the building and reading of send-mail statements
// without a window.
#include "editing/SendEMail.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

#include "editing/StatementText.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {
// This mark separates the text lines inside a statement, and MailPartsOf splits on it again.
constexpr QChar kMailLineMark = QChar(7);
constexpr int kMemoLimit = 950;
QString MailHead() {
    return LoadStr(64866) + QStringLiteral(" (\"");
}  // "e-mail senden"
}  // namespace

QString BuildMailStatement(const QString& address, const QStringList& lines) {
    QString text = MailHead() + address;
    if (!lines.isEmpty()) text += u',' + lines.join(kMailLineMark);
    text += QStringLiteral("\")");
    // An empty address with no lines gives only the head and the close, which counts as no
    // statement, so empty is returned.
    if (text == MailHead() + QStringLiteral("\")")) return {};
    return text;
}

QString MailStatementProblem(const QString& address, const QStringList& lines) {
    // A comma is refused in the address because MailPartsOf splits the address from the text at
    // the first comma.
    bool quotable = IsQuotableText(address) && !address.contains(u',');
    for (const QString& line : lines) quotable = quotable && IsQuotableText(line);
    // The checks run in order: unquotable characters, then "<<", then length. The first failure is
    // the message, and an empty result means the statement may be built.
    if (!quotable) return kBadCharacter;
    // The statement turns "<<" into a line break when it runs.
    bool separator = address.contains(QLatin1String("<<"));
    for (const QString& line : lines) separator = separator || line.contains(QLatin1String("<<"));
    if (separator)
        return QStringLiteral(
            "Die Zeichen \"<<\" können im Text nicht stehen: beim Senden "
            "beginnen sie eine neue Zeile.");
    // The length is measured on the statement that BuildMailStatement would produce, head and
    // quotes included.
    const qsizetype length = BuildMailStatement(address, lines).size();
    if (length > kMaxMailStatement)
        return QStringLiteral(
                   "Der Text ist zu lang: die Anweisung hätte %1 Zeichen, erlaubt "
                   "sind höchstens %2. Bitte kürzen Sie Adresse oder Text.")
            .arg(length)
            .arg(kMaxMailStatement);
    return {};
}

TMailParts MailPartsOf(const QString& statement) {
    TMailParts parts;
    // A statement with another head gives empty parts. The rest is cut to 2048 characters.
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
    // Trace: after the comma, the text Hi, the mark, then Bye and the close leaves rest as Bye
    // plus quote and parenthesis once the loop ends. The last two characters are dropped, which
    // gives the line Bye. A rest shorter than two characters adds no line.
    if (rest.size() >= 2) parts.lines << rest.left(rest.size() - 2);
    return parts;
}

TSendEmailF::TSendEmailF(QWidget* owner) : TStatementDialog(owner) {
    setObjectName(QStringLiteral("SendEmailF"));
    setWindowTitle(QStringLiteral("e-mail senden"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    emailAdr = named(new QLineEdit(this), "emailAdr");
    emailAdr->setMinimumWidth(320);
    MailTxtB = MakeTextBox(this, "MailTxtB");
    MailTxtB->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new TButtonRow(
        this,
        {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OKBtn", &OKBtn},
         {QDialogButtonBox::RejectRole, QStringLiteral("Abbrechen"), "CancelBtn", &CancelBtn}});
    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("email-Adresse"), emailAdr);
    form->addRow(QStringLiteral("Text"), MailTxtB);
    Stack(new QVBoxLayout(this), {form, buttons, StatusBar1});

    connect(emailAdr, &QLineEdit::editingFinished, this, &TSendEmailF::emailAdrExit);
    // Typing holds the memo at 950 characters. A longer old text stays as it came until the user
    // shortens it; typing into it does not add.
    connect(MailTxtB, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = MailTxtB->toPlainText();
        const QString before = std::exchange(memoText_, text);
        // Deleting always passes. From 900 characters, a paste reaching 1000 is cut to 950. From
        // an old 1200-character text, a keystroke reaching 1201 brings back the 1200. setPlainText
        // fires textChanged again, which returns at once because the text no longer grew.
        if (text.size() <= kMemoLimit || text.size() <= before.size()) return;
        const QString kept = before.size() > kMemoLimit ? before : text.left(kMemoLimit);
        QTextCursor c = MailTxtB->textCursor();
        MailTxtB->setPlainText(kept);
        c.setPosition(static_cast<int>(kept.size()));
        MailTxtB->setTextCursor(c);
    });
    connect(OKBtn, &QPushButton::clicked, this, &TSendEmailF::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        // Cancel leaves Statement empty, so a cancelled dialog yields no statement.
        Statement.clear();
        reject();
    });
}

void TSendEmailF::Setup(const QString& oldStatement) {
    // Without an old statement only the memo is cleared; the address keeps whatever it held.
    MailTxtB->clear();
    if (oldStatement.isEmpty()) return;
    const TMailParts parts = MailPartsOf(oldStatement);
    emailAdr->setText(parts.address);
    // The old text comes back whole, even beyond what typing allows: OK says when it is too long,
    // rather than the memo cutting it without a word.
    const QSignalBlocker whole(MailTxtB);
    MailTxtB->setPlainText(parts.lines.join(u'\n'));
    memoText_ = MailTxtB->toPlainText();
}

void TSendEmailF::emailAdrExit() {
    const QString a = emailAdr->text();
    // This is only a warning: an address without "@" or "." is still taken on OK, and an empty
    // address gets no warning.
    if (a.isEmpty() || (a.contains(u'@') && a.contains(u'.'))) return;
    AskUser(QStringLiteral("Die e-mail-Adresse ist wahrscheinlich nicht korrekt, bitte "
                           "kontrollieren Sie diese."),
            QString(), BoxButtons::Ok, BoxIcon::Warning);
}

void TSendEmailF::OKBtnClick() {
    Statement.clear();
    const QString address = emailAdr->text();
    QStringList lines;
    // An empty memo gives no lines. Splitting it would give one empty line and leave a trailing
    // comma in the statement.
    if (!MailTxtB->toPlainText().isEmpty()) lines = MailTxtB->toPlainText().split(u'\n');
    if (const QString problem = MailStatementProblem(address, lines); !problem.isEmpty()) {
        // The dialog stays open with Statement empty, so the user can correct the text.
        ShowErrorBox(problem);
        return;
    }
    Statement = BuildMailStatement(address, lines);
    accept();
}
