// The about box from the main window's "Info": product, version with a point, release, and the
// licence notices of the libraries this process has loaded.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "ShellFixture.h"
#include "shell/InfoStd.h"

namespace {

TEST(LicenceText, NoticesOfTheLoadedLibrariesOnly) {
    const QString text = LicenceText({"libQt6Core.so.6", "libcurl.so.4", "libc.so.6"});
    EXPECT_TRUE(text.startsWith("Qt 6\n"));
    EXPECT_TRUE(text.contains("Daniel Stenberg"));
    EXPECT_FALSE(text.contains("eSpeak"));
    EXPECT_FALSE(text.contains("libftdi1"));
    EXPECT_TRUE(LicenceText({"libm.so.6"}).isEmpty());
}

// Every library with a notice that this test program itself has linked is found loaded.
TEST(LicenceText, FindsTheLibrariesOfThisProcess) {
    const QStringList loaded = LoadedLibraries();
    for (const char* linked : {"libQt6Core.so", "libftdi1.so", "libjpeg.so", "libusb-1.0.so"}) {
        EXPECT_FALSE(loaded.filter(QString::fromLatin1(linked)).isEmpty()) << linked;
    }
    const QString text = LicenceText(loaded);
    for (const char* notice : {"Qt 6", "libftdi1", "libjpeg-turbo", "Independent JPEG Group"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(notice))) << notice;
}

class AboutBox : public ShellTest {};

TEST_F(AboutBox, InfoEntryShowsProductVersionReleaseAndNotices) {
    FmtSettings.DecimalSeparator = u',';
    QStringList seen;
    bool linkShown = true;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TInfoStdF*>(QApplication::activeModalWidget());
        if (!box) return;
        seen << box->windowTitle() << box->ProductName->text() << box->VersionLb->text()
             << box->RelLb->text();
        linkShown = box->TalverkLinkLb->isVisible();
        EXPECT_TRUE(box->Memo1->isReadOnly());
        EXPECT_TRUE(box->Memo1->toPlainText().contains("Qt 6"));
        box->OKBtn->click();
    });
    MainF->Info1->trigger();
    EXPECT_EQ(seen, (QStringList{"Info", "ZVK6XXPC", "2.0", "100108"}));
    EXPECT_FALSE(linkShown);
}

}  // namespace
