// Texts that must not be cut: the run state and the newest message in the main window's status
// line, the run window's status line, and the columns of the file dialog.
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "ShellFixture.h"
#include "model/MsgLog.h"
#include "shell/DesktopUserPort.h"
#include "view/FormParts.h"

namespace {

class CutTexts : public ShellTest {};

// A message line longer than the small main window (or the run window) is wide leaves the
// window's width alone and is kept whole as the label's text; the run state always fits.
TEST_F(CutTexts, StatusLinesKeepTheirWindowsWidthAndTheRunStateFits) {
    startUp();
    MainF->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainF));
    const QString longLine =
        QStringLiteral("Zeitüberschreitung bei ") + QString(20, u'W') +
        QStringLiteral(" Wohnzimmer Deckenleuchte links über dem Esstisch am Fenster zum Garten");

    struct Case {
        const char* name;
        QWidget* window;
        QLabel* line;
    };
    IntRunF->show();
    const Case cases[] = {
        {"main window", MainF, MainF->StatusPanel1},
        {"run window", IntRunF, IntRunF->StatusPanel1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::processEvents();
        const int width = c.window->width();
        ASSERT_GT(c.line->fontMetrics().horizontalAdvance(longLine), width);
        c.line->setText(longLine);
        QApplication::processEvents();
        EXPECT_EQ(c.window->width(), width);
        EXPECT_LE(c.line->geometry().right(), c.window->width());
        EXPECT_EQ(c.line->text(), longLine);
        auto* eliding = dynamic_cast<TElidingLabel*>(c.line);
        ASSERT_NE(eliding, nullptr);
        EXPECT_TRUE(eliding->Elided());
    }
    IntRunF->hide();

    for (const char* state : {"Aktiv", "Angehalten"}) {
        MainF->StatusPanel0->setText(QString::fromLatin1(state));
        EXPECT_LE(MainF->StatusPanel0->sizeHint().width(), MainF->StatusPanel0->width()) << state;
    }
}

// The file dialog opens wide enough for the size, type and date columns beside the names.
TEST_F(CutTexts, FileDialogColumnsAreWhole) {
    const QString folder = TestRoot() + "/file_columns";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile file(folder + "/Wohnhaus mit Garten und Garage.SPG");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(123456, 'x'));
    file.close();

    QStringList cut;
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // The list fills in the background: wait for the file, then for the layout.
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        for (int i = 0; list && i < 100 && list->model()->rowCount(list->rootIndex()) == 0; ++i)
            QTest::qWait(20);
        QTest::qWait(50);
        if (list) {
            looked = true;
            QHeaderView* header = list->header();
            int right = 0;
            for (int c = 0; c < header->count(); ++c) {
                const QString heading = header->model()->headerData(c, Qt::Horizontal).toString();
                if (header->sectionSize(c) < header->sectionSizeHint(c)) cut << heading;
                right =
                    std::max(right, header->sectionViewportPosition(c) + header->sectionSize(c));
            }
            if (right > list->viewport()->width()) cut << "the last column past the list's edge";
            const QModelIndex first = list->model()->index(0, 0, list->rootIndex());
            for (int c = 1; c < header->count(); ++c) {
                const QModelIndex entry = first.siblingAtColumn(c);
                const auto* view = static_cast<const QAbstractItemView*>(list);
                if (view->sizeHintForColumn(c) > header->sectionSize(c))
                    cut << entry.data().toString();
            }
        }
        dialog->reject();
    });
    TDesktopUserPort port;
    port.File(TFileRequest{.folder = folder, .filter = QStringLiteral("Projekt (*.SPG *.spg)")});
    EXPECT_TRUE(looked);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
}

}  // namespace
