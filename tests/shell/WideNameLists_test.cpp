// The settings pages' list of object names draws what a list that measures every entry draws:
// ordinary names, a name wider than the list, letters beyond ASCII, characters the list must
// measure, a list made narrower and a renamed entry; and the real pages with a large project.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QTabWidget>
#include <optional>
#include <type_traits>

#include "ShellFixture.h"
#include "model/Items.h"
#include "model/ProjectMarks.h"
#include "shell/Einstell.h"
#include "shell/EinstellObjectList.h"

namespace {

// A list box of names (the settings pages' list of object names, or the list widget of names
// the other windows show) beside a plain list of the same names, size and state.
template <class Box = TObjectListBox>
struct TListPair {
    QWidget host;
    Box* names = new Box(&host);
    QListWidget* plain = new QListWidget(&host);

    TListPair(const QStringList& entries, int width) {
        host.resize(2 * width + 20, 200);
        // Neither list takes the focus, which would mark its current entry alone.
        names->setFocusPolicy(Qt::NoFocus);
        plain->setFocusPolicy(Qt::NoFocus);
        if constexpr (std::is_same_v<Box, TObjectListBox>)
            names->Fill(std::vector<QString>(entries.begin(), entries.end()));
        else
            names->addItems(entries);
        plain->addItems(entries);
        resize(width);
        host.show();
        QApplication::processEvents();
    }
    void resize(int width) {
        names->setGeometry(0, 0, width, 180);
        plain->setGeometry(width + 10, 0, width, 180);
        QApplication::processEvents();
    }
    // Both lists the same way: the current entry, scrolled down and across as far as they go.
    void chooseAndScroll(int row, bool toEnd) {
        for (QAbstractItemView* list : std::initializer_list<QAbstractItemView*>{names, plain}) {
            const QModelIndex entry = list->model()->index(row, 0);
            list->setCurrentIndex(entry);
            list->scrollTo(entry);
            if (toEnd) {
                list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
                list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
            }
        }
        QApplication::processEvents();
    }
    // What differs between the two, empty when they look alike.
    QString difference(const QString& when) const {
        if (names->horizontalScrollBar()->maximum() != plain->horizontalScrollBar()->maximum())
            return when + ": the scroll range across differs";
        if (names->verticalScrollBar()->maximum() != plain->verticalScrollBar()->maximum())
            return when + ": the scroll range down differs";
        for (int row = 0; row < names->count(); ++row)
            if (names->visualRect(names->model()->index(row, 0)) !=
                plain->visualItemRect(plain->item(row)))
                return when + QStringLiteral(": entry %1 lies elsewhere").arg(row);
        if (names->grab().toImage() != plain->grab().toImage())
            return when + ": the pictures differ";
        return QString();
    }
};

QStringList ordinaryNames(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) names << QStringLiteral("Raum %1 Licht").arg(i);
    return names;
}

const QString kWide = QString(32, u'W');

// Short names with the wide one amid them: a list whose entries share one size takes the size of
// its last entry, which then shows nothing of a wider one before it.
QStringList namesAround(const QString& wide) {
    return ordinaryNames(25) << wide << ordinaryNames(25);
}

struct TListCase {
    const char* what;
    QStringList names;
    int width;
    // Whether the entries share one size without a measure each, where that matters: ordinary
    // names are not measured one by one, a name wider than the list is.
    std::optional<bool> oneSize;
};

const TListCase kListCases[] = {
    {"ordinary names", ordinaryNames(400), 220, true},
    {"a name wider than the list", namesAround(kWide), 220, false},
    {"the same name in a list wide enough", namesAround(kWide), 600, true},
    {"letters beyond ASCII",
     {QString::fromUtf8("Küche"), QString::fromUtf8("Größe ½"), QString::fromUtf8("Maß ÿ"),
      QString::fromUtf8("Öl Æ ©")},
     220,
     true},
    {"characters past Latin-1",
     ordinaryNames(20) << QString::fromUtf8("Zähler €") << QString::fromUtf8("Licht ☃ ✓"), 220,
     std::nullopt},
    {"a tab", ordinaryNames(20) << QStringLiteral("Licht\tFlur"), 220, std::nullopt},
    {"an empty name", ordinaryNames(20) << QString(), 220, std::nullopt},
    {"no names", {}, 220, true},
};

template <class Box>
void expectDrawnAsAListMeasuringEachEntry() {
    for (const TListCase& c : kListCases) {
        SCOPED_TRACE(c.what);
        TListPair<Box> pair(c.names, c.width);
        if (c.oneSize) {
            EXPECT_EQ(pair.names->uniformItemSizes(), *c.oneSize);
        }
        EXPECT_EQ(pair.difference("at the top"), QString());
        if (c.names.isEmpty()) continue;
        pair.chooseAndScroll(static_cast<int>(c.names.size()) - 1, true);
        EXPECT_EQ(pair.difference("the last chosen, scrolled to the end"), QString());
        pair.chooseAndScroll(0, false);
        EXPECT_EQ(pair.difference("the first chosen"), QString());
    }
}

TEST(ObjectListBox, DrawsWhatAListMeasuringEachEntryDraws) {
    expectDrawnAsAListMeasuringEachEntry<TObjectListBox>();
}

TEST(NameListBox, DrawsWhatAListMeasuringEachEntryDraws) {
    expectDrawnAsAListMeasuringEachEntry<TNameListBox>();
}

TEST(ObjectListBox, AListMadeNarrowerOrARenamedEntryIsMeasuredAgain) {
    TListPair<> pair(namesAround(kWide), 600);
    ASSERT_TRUE(pair.names->uniformItemSizes());
    pair.resize(200);
    EXPECT_FALSE(pair.names->uniformItemSizes());
    pair.chooseAndScroll(25, true);
    EXPECT_EQ(pair.difference("made narrower"), QString());

    // Renamed wider than the list, the entry is reached by the scroll bar across, as in a plain
    // list laid out anew. The new name sorts first, where the entry stood: in a list whose
    // entries shared one size, and in one that measured each already for a character it holds.
    const struct {
        const char* what;
        QStringList names;
    } lists[] = {{"one size", ordinaryNames(3)},
                 {"measured", ordinaryNames(3) << QString::fromUtf8("Zähler €")}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.what);
        TListPair<> renamed(l.names, 220);
        const QString wideFirst = u'A' + kWide;
        renamed.names->Rename(0, wideFirst);
        renamed.plain->item(0)->setText(wideFirst);
        renamed.plain->doItemsLayout();
        QApplication::processEvents();
        EXPECT_FALSE(renamed.names->uniformItemSizes());
        renamed.chooseAndScroll(0, true);
        EXPECT_EQ(renamed.difference("renamed"), QString());
    }
}

// The real pages with a project of thousands of objects, some with names of the longest kind and
// one longer, as an older project may hold (wider than the object list, not the macro list):
// each list as a plain list of its entries in its place draws it.
class SettingsLists : public ShellTest {};

TEST_F(SettingsLists, ThePagesListsDrawAsPlainListsOfTheirEntries) {
    for (int i = 0; i < 3000; ++i) {
        PPSObj h = CreateObject(QStringLiteral("Objekt_%1").arg(i));
        h->Typ = i % 3 ? QStringLiteral("Zeichen") : QStringLiteral("Makro");
        h->OArt = i % 3 ? kArtText : kArtMacro;
    }
    for (const char* name : {"Wohnzimmer_Decke_WWWWWWWWWWWWWWW", "WWW_WWW_WWW_WWW_WWW_WWW_WWW_WWWW",
                             "Dachboden_WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"}) {
        PPSObj h = CreateObject(QString::fromLatin1(name));
        h->Typ = QStringLiteral("Makro");
        h->OArt = kArtMacro;
    }
    TEinstellF* w = EinstellF;
    w->show();
    w->FormActivate();
    for (TObjectListBox* list : {w->Objects->ObjLB, w->ExecEinst->MakroLB}) {
        SCOPED_TRACE(list->objectName().toStdString());
        w->PageControl1->setCurrentWidget(list->parentWidget());
        QApplication::processEvents();
        auto* plain = new QListWidget(list->parentWidget());
        for (int row = 0; row < list->count(); ++row) plain->addItem(list->text(row));
        plain->setGeometry(list->geometry());
        plain->setFocusPolicy(Qt::NoFocus);
        plain->show();
        list->clearFocus();
        QApplication::processEvents();
        for (const int row : {0, static_cast<int>(list->count()) - 1}) {
            for (QAbstractItemView* l : std::initializer_list<QAbstractItemView*>{list, plain}) {
                const QModelIndex entry = l->model()->index(row, 0);
                l->setCurrentIndex(entry);
                l->scrollTo(entry);
                l->horizontalScrollBar()->setValue(l->horizontalScrollBar()->maximum());
            }
            QApplication::processEvents();
            EXPECT_EQ(list->horizontalScrollBar()->maximum(),
                      plain->horizontalScrollBar()->maximum());
            EXPECT_EQ(list->verticalScrollBar()->maximum(), plain->verticalScrollBar()->maximum());
            EXPECT_TRUE(list->grab().toImage() == plain->grab().toImage()) << "row " << row;
        }
        delete plain;
    }
    w->close();
}

}  // namespace
