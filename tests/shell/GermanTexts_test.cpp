// The interface speaks German also where Qt and the system speak: Qt's own texts loaded whatever
// the machine's language, German buttons on every box of the user port, and the system's causes
// of a failed write in German.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <cerrno>

#include "TestSupport.h"
#include "model/MsgLog.h"
#include "model/SystemErrorText.h"
#include "model/WholeFile.h"
#include "shell/DesktopUserPort.h"
#include "shell/ProgramMain.h"

namespace {

TEST(GermanTexts, QtFileDialogIsGermanWhateverTheLocale) {
    // The translator stays installed only for this test: it is removed from the application before
    // it is deleted at the end.
    QTranslator* translator = InstallGermanQtTexts();
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is not installed";
    QFileDialog dialog(nullptr, QString(), TestRoot());
    // Only the non-native dialog is made of Qt widgets whose labels and buttons findChildren can
    // read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (const QLabel* l : dialog.findChildren<QLabel*>()) texts << l->text();
    for (const QPushButton* b : dialog.findChildren<QPushButton*>()) texts << b->text();
    const QString all = texts.join(u'|');
    // Each English text must be absent, but an empty list would pass that too, so the two German
    // words below show that the texts really loaded.
    for (const char* english : {"File &name:", "Look in:", "&Save", "Cancel", "Files of type:"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << all.toStdString();
    EXPECT_TRUE(all.contains("Datei")) << all.toStdString();
    EXPECT_TRUE(all.contains("Abbrechen")) << all.toStdString();
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

TEST(GermanTexts, BoxesOfTheUserPortHaveGermanButtons) {
    struct Case {
        BoxButtons buttons;
        QStringList texts;
    };
    const Case cases[] = {
        {BoxButtons::Ok, {"OK"}},
        {BoxButtons::OkCancel, {"OK", "Abbrechen"}},
        {BoxButtons::YesNo, {"&Ja", "&Nein"}},
        {BoxButtons::YesNoCancel, {"&Ja", "&Nein", "Abbrechen"}},
    };
    TDesktopUserPort port;
    for (const Case& c : cases) {
        QStringList shown;
        // Queued before Box blocks in its modal loop, so this runs inside that loop, reads the
        // box's buttons and closes it; if no modal box is active, shown stays empty and the case
        // fails.
        QTimer::singleShot(0, [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            for (QAbstractButton* b : box->buttons()) shown << b->text();
            box->done(QMessageBox::Ok);
        });
        port.Box(TBoxRequest{.text = "Frage", .buttons = c.buttons});
        // Both lists are sorted because only which buttons appear is checked, not their order.
        shown.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

TEST(GermanTexts, SystemCausesInLogLinesAreGerman) {
    EXPECT_EQ(SystemErrorText(EROFS), "Dateisystem ist nur lesbar");
    EXPECT_EQ(SystemErrorText(ENOSPC), "Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
    // An unknown code falls back to a numbered text that starts with "Systemfehler 9999 (".
    EXPECT_TRUE(SystemErrorText(9999).startsWith("Systemfehler 9999 ("));
    const QString dir = TestRoot() + "/german_causes";
    QDir().mkpath(dir);
    ResetMessageLog();
    // Only the Create step fails, with EROFS; every other step gets 0, so the logged cause names
    // "Anlegen".
    SetWholeFileFault(
        [](WriteStep step, const QString&) { return step == WriteStep::Create ? EROFS : 0; });
    EXPECT_FALSE(WriteWholeFile(dir + "/a.txt", "x"));
    // Cleared right after the write so later writes in other tests run without the fault.
    SetWholeFileFault({});
    // Checked with endsWith because the log may hold earlier lines, and the failure line is the
    // newest.
    EXPECT_TRUE(MessageLines().join("\n").endsWith(
        "Datei " + dir + "/a.txt nicht geschrieben (Anlegen): Dateisystem ist nur lesbar"))
        << MessageLines().join("\n").toStdString();
}

}  // namespace
