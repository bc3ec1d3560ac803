// The user port's real windows: message boxes, the program's input dialog, the file dialogs, the
// main window's status line, the desktop's bell and help viewer, the self-closing message window,
// the busy cursor and the countdown's cancel request. Reached on the GUI thread only.
#include "shell/DesktopUserPort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "model/Globals.h"
#include "shell/Eingabe.h"
#include "shell/Main.h"
#include "shell/ShellGlobals.h"
#include "view/ModalOwner.h"
#include "view/ShowMes.h"

namespace {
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
