#include <QFile>

#include "ShellFixture.h"

namespace {

// Run by the real-program test: the project that the program saved loads into the same model as
// the fixture it opened, but for the header line and the numbers that every run start gives the
// objects. Skipped when the two files are not named.
TEST(SavedProject, LoadsEqualToTheFixture) {
    const QString saved = qEnvironmentVariable("ARVENT_SAVED_PROJECT");
    const QString fixture = qEnvironmentVariable("ARVENT_FIXTURE_PROJECT");
    if (saved.isEmpty() || fixture.isEmpty()) GTEST_SKIP() << "run by the real-program test";
    InitProgramData();
    auto modelOf = [](const QString& path) {
        ResetProject();
        EXPECT_TRUE(LoadProject(path)) << path.toStdString();
        QStringList lines = QString::fromLatin1(BuildProjectBytes(0)).split("\r\n");
        ResetProject();
        if (!lines.isEmpty()) lines.removeFirst();
        lines.removeIf([](const QString& l) {
            return l.startsWith(" ObjIDNr=") || l.startsWith(" ObjNr=");
        });
        return lines;
    };
    const QStringList fromFixture = modelOf(fixture);
    EXPECT_TRUE(fromFixture.contains("@Object=Takt"));
    const QStringList fromSaved = modelOf(saved);
    EXPECT_EQ(fromSaved.size(), fromFixture.size());
    for (qsizetype i = 0; i < std::min(fromSaved.size(), fromFixture.size()); ++i)
        if (fromSaved.at(i) != fromFixture.at(i)) {
            ADD_FAILURE() << "line " << i << ": " << fromSaved.at(i).toStdString() << " | "
                          << fromFixture.at(i).toStdString();
            ADD_FAILURE() << fromSaved.mid(i - 12, 20).join("|").toStdString();
            break;
        }
}

}  // namespace
