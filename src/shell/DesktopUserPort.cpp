// The user port's real windows: message boxes, the program's input dialog, the file dialogs, the
// main window's status line, the desktop's bell and help viewer, the self-closing message window,
// the busy cursor and the countdown's cancel request. Reached on the GUI thread only.
#include "shell/DesktopUserPort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <utility>

#include "model/Globals.h"
#include "shell/Eingabe.h"
#include "shell/Main.h"
#include "shell/ShellGlobals.h"
#include "view/ModalOwner.h"
#include "view/ShowMes.h"

namespace {
// The room a file name has in the file dialog's list, in average letters.
constexpr int kFileNameChars = 28;
// The file list's column of the files' dates (after name, size and type).
constexpr int kDateColumn = 3;

// The standard buttons in the program's words, also where Qt's translations are missing.
constexpr std::pair<QMessageBox::StandardButton, const char*> kGermanButtons[] = {
    {QMessageBox::Ok, "OK"},
    {QMessageBox::Cancel, "Abbrechen"},
    {QMessageBox::Yes, "&Ja"},
    {QMessageBox::No, "&Nein"},
    {QMessageBox::Close, "Schließen"},
    {QMessageBox::Save, "Speichern"},
    {QMessageBox::Discard, "Verwerfen"},
    {QMessageBox::Apply, "Übernehmen"},
    {QMessageBox::Abort, "Abbrechen"},
    {QMessageBox::Retry, "Wiederholen"},
    {QMessageBox::Ignore, "Ignorieren"},
    {QMessageBox::Help, "Hilfe"},
};

// The program's buttons, icons and answers in Qt's terms; what a table leaves out is the plain
// OK box with its information icon.
constexpr std::pair<BoxButtons, QMessageBox::StandardButtons> kQtButtons[] = {
    {BoxButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel},
    {BoxButtons::YesNo, QMessageBox::Yes | QMessageBox::No},
    {BoxButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
};
constexpr std::pair<BoxIcon, QMessageBox::Icon> kQtIcons[] = {
    {BoxIcon::Warning, QMessageBox::Warning},
    {BoxIcon::Error, QMessageBox::Critical},
    {BoxIcon::Question, QMessageBox::Question},
};
constexpr std::pair<int, int> kAnswers[] = {
    {QMessageBox::Cancel, IdCancel},
    {QMessageBox::Yes, IdYes},
    {QMessageBox::No, IdNo},
};

template <class Key, class Value, size_t N>
Value lookUp(const std::pair<Key, Value> (&table)[N], Key key, Value otherwise) {
    for (const auto& [k, v] : table)
        if (k == key) return v;
    return otherwise;
}

QMessageBox::StandardButtons toQt(BoxButtons b) {
    return lookUp(kQtButtons, b, QMessageBox::StandardButtons(QMessageBox::Ok));
}

QMessageBox::Icon toQt(BoxIcon icon) {
    return lookUp(kQtIcons, icon, QMessageBox::Information);
}

int fromQt(int button) {
    return lookUp(kAnswers, button, static_cast<int>(IdOk));
}
}  // namespace

void SetGermanButtonTexts(QMessageBox& box) {
    for (const auto& [button, text] : kGermanButtons)
        if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(text));
}

void SetGermanButtonTexts(QDialogButtonBox& box) {
    for (const auto& [button, text] : kGermanButtons)
        if (QAbstractButton* b = box.button(static_cast<QDialogButtonBox::StandardButton>(button)))
            b->setText(QString::fromUtf8(text));
}

void FitFileColumns(QFileDialog& dialog) {
    // Qt's own dialog lists the files in a tree view with a name, size, type and date column;
    // a platform's dialog has none and lays itself out.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    const QFontMetrics fm(list->font());
    // The names keep room for kFileNameChars average letters; the other columns are as wide as
    // their heading or their widest entry, the date column as a date with its time.
    int columns = kFileNameChars * fm.averageCharWidth();
    const QString date =
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    const int itemMargins =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int c = 1; c < header->count(); ++c) {
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        const int entry = c == kDateColumn ? fm.horizontalAdvance(date) + itemMargins : 0;
        columns += std::max(header->sectionSizeHint(c), entry);
    }
    const int chrome = 2 * list->frameWidth() +
                       list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(columns + chrome);
}

int TDesktopUserPort::Box(const TBoxRequest& request) {
    const QString caption = request.caption.isEmpty() ? ProgramTitle() : request.caption;
    // The box belongs to the window the user works in, so that it shows above it.
    QMessageBox box(toQt(request.icon), caption, request.text, toQt(request.buttons),
                    CurrentOwnerWindow());
    SetGermanButtonTexts(box);
    return fromQt(box.exec());
}

std::optional<QString> TDesktopUserPort::Text(const TTextRequest& request) {
    QString value = request.value;
    if (!InputDialog(request.caption, request.prompt, value, request.kind, request.maxLen,
                     request.nameKind))
        return std::nullopt;
    return value;
}

QString TDesktopUserPort::File(const TFileRequest& request) {
    QFileDialog dlg(CurrentOwnerWindow(), QString(), request.folder, request.filter);
    dlg.setDefaultSuffix(request.defaultSuffix);
    if (request.save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // The overwrite question is the caller's, in the program's own words.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!request.proposed.isEmpty()) dlg.selectFile(request.proposed);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    FitFileColumns(dlg);
    return dlg.exec() == QDialog::Accepted ? dlg.selectedFiles().value(0) : QString();
}

void TDesktopUserPort::StatusText(const QString& text) {
    if (MainF) MainF->StatusPanel1->setText(text);
}

void TDesktopUserPort::Beep(unsigned) {
    QApplication::beep();
}

void TDesktopUserPort::Help(const QUrl& address) {
    QDesktopServices::openUrl(address);
}

void TDesktopUserPort::TimedMessage(const QString& text, int ticks) {
    if (ShowMesF) ShowMesF->ShowMes(text, 0, false, static_cast<uint16_t>(ticks));
}

void TDesktopUserPort::BusyCursor(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TDesktopUserPort::ClearCancel() {
    AbortFlag = false;
}

bool TDesktopUserPort::CancelPressed() {
    return AbortFlag;
}
