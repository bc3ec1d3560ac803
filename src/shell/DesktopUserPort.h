// TDesktopUserPort: the real user port of the program, installed by main() at start. Every box,
// text input and file choice of the lower layers becomes one of the program's modal windows here;
// the self-closing message window, the busy cursor and the countdown's cancel request are shown
// and kept here too.
#pragma once

#include "model/UserPort.h"

class QDialogButtonBox;
class QFileDialog;
class QMessageBox;

// German texts on the standard buttons of a box or a dialog's button row ("&Ja", "&Nein",
// "Abbrechen" ...), whatever translations the machine has.
void SetGermanButtonTexts(QMessageBox& box);
void SetGermanButtonTexts(QDialogButtonBox& box);
// Qt's own file dialog at a width that shows its list's columns whole: every column as wide as
// its heading and entries, the names with room to spare.
void FitFileColumns(QFileDialog& dialog);

class TDesktopUserPort : public TUserPort {
public:
    int Box(const TBoxRequest& request) override;
    std::optional<QString> Text(const TTextRequest& request) override;
    QString File(const TFileRequest& request) override;
    void StatusText(const QString& text) override;
    void Beep(unsigned kind) override;
    void Help(const QUrl& address) override;
    void TimedMessage(const QString& text, int ticks) override;
    void BusyCursor(bool on) override;
    void ClearCancel() override;
    bool CancelPressed() override;
};
