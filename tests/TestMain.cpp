// The main of every test program: an offscreen QApplication (a real X server's where the test asks
// for "xcb") whose settings and XDG folders lie in a fresh temporary folder, the scripted user
// port, every linked layer back at its start state before every test, and GoogleTest.
#include <gtest/gtest.h>
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "model/Globals.h"
#include "model/ModelReset.h"

namespace {
QTemporaryDir* root = nullptr;

class ResetEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        ResetProgramState();
        TestPort().Reset();
        InstallUserPort(&TestPort());
    }
};
}  // namespace

QString TestRoot() {
    return root ? root->path() : QString();
}

void typeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

int main(int argc, char** argv) {
    static QTemporaryDir dir;
    root = &dir;
    const QByteArray base = dir.path().toLocal8Bit();
    // Offscreen, unless a test run under a real X server asks for it (the Xvfb tests).
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", base);
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    qputenv("XDG_RUNTIME_DIR", base + "/run");
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path() + "/config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + "/config");

    QApplication app(argc, argv);
    InstallUserPort(&TestPort());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetEachTest);
    return RUN_ALL_TESTS();
}
