// Projects built as the program builds them (modules of every catalogue model, free channels,
// views with any typed name, system colours, macros, time tables, passwords and the saved lists)
// survive save, load and save: the same bytes, and the same model.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "ModuleFixture.h"
#include "model/Items.h"
#include "model/ListHelpers.h"
#include "model/Paths.h"
#include "model/ProjectFormat.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/RainCounters.h"
#include "model/Text1252.h"
#include "modules/ModuleCreation.h"

// The test main's temporary folder (TestSupport.h, whose printer ModuleFixture.h has too).
QString TestRoot();

namespace {

// Every character a user can type into a name or text of the project: printable ASCII and the
// printable characters of Windows-1252 above it (the euro sign, typographic quotes, umlauts ...).
const QString& typeable() {
    static const QString chars = [] {
        QByteArray bytes;
        for (int c = 32; c < 256; ++c)
            if (c != 127 && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D)
                bytes += static_cast<char>(c);
        return FromAnsi(bytes);
    }();
    return chars;
}

class Generator {
public:
    explicit Generator(quint32 seed) : rng_(seed) {}

    int below(int n) { return static_cast<int>(rng_.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }
    int between(int lo, int hi) { return lo + static_cast<int>(rng_.bounded(hi - lo + 1)); }
    int32_t any32() { return static_cast<int32_t>(rng_.generate()); }

    // A text of typeable characters. Loading drops trailing blanks of a value, so the texts of
    // a project the program keeps never end in one (the editors trim what they store).
    QString text(int maxLength, int minLength = 0) {
        // Now and then a text that a reader could take for syntax.
        static const char* const kTricky[] = {";", "=", "\"", " x", "@E", "@C", "a;\"b;c", "%1"};
        if (chance(5)) {
            const QString tricky = QString::fromUtf8(kTricky[below(std::size(kTricky))]);
            if (tricky.size() >= minLength && tricky.size() <= maxLength) return tricky;
        }
        QString out;
        const int n = between(minLength, maxLength);
        for (int i = 0; i < n; ++i) out += typeable().at(below(typeable().size()));
        out = TrimTrailingBlanks(out);
        while (out.size() < minLength) out += u'x';
        return out;
    }
    // A code name as the object editors accept it.
    QString codeName() {
        static const QString first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        static const QString rest = first + "0123456789_";
        QString out = first.at(below(first.size()));
        for (int i = between(0, 12); i > 0; --i) out += rest.at(below(rest.size()));
        return out;
    }

private:
    QRandomGenerator rng_;
};

// ---- Building a project --------------------------------------------------------------------

void addViews(Generator& g) {
    const int count = g.between(0, 6);
    for (int i = 0; i < count; ++i) {
        const QString name = g.text(24, 1);
        if (name.trimmed().isEmpty() || ViewList.IndexOf(name) >= 0) continue;
        auto view = std::make_shared<TViewInfo>();
        view->Name = name;
        view->Picture = g.chance(30)   ? QString()
                        : g.chance(50) ? g.text(12, 1) + ".jpg"
                                       : "/bilder/" + g.text(8, 1) + ".bmp";
        view->PictureInBmpDir = !HasDirectoryPart(view->Picture);
        // Negative numbers are the system colours.
        view->Color = g.chance(30) ? int32_t(0x80000000u | g.below(31)) : g.any32();
        ViewList.AddObject(name, view);
    }
}

void addPasswords(Generator& g) {
    if (!g.chance(60)) return;
    for (int slot = 0; slot < 4; ++slot) {
        EinstData.UserPassword[slot] = g.text(10, slot == 0 ? 1 : 0);
        EinstData.UserMask[slot] = g.any32();
    }
}

// The object fields an editor sets, each within the width of its field.
void fillObject(Generator& g, TPSObj& o) {
    static const char kArts[] = {' ', 'U', 'S', 'Z', 'B'};
    if (g.chance(50)) o.OBez = g.text(30);
    o.OArt = kArts[g.below(5)];
    if (g.chance(30)) o.StartVal = g.text(10);
    if (g.chance(20)) o.SpCtrl = g.text(20);
    if (g.chance(20)) o.OSysVars = g.text(20);
    o.ObjIDNr = static_cast<uint16_t>(g.below(65536));
    o.PermTicks = static_cast<int16_t>(g.between(-32768, 32767));
    o.Bestg = static_cast<int16_t>(g.between(-5, 5));
    o.OEdtPg = static_cast<uint16_t>(g.below(12));
    o.InternObj = static_cast<uint8_t>(g.below(3));
    bool* const flags[] = {&o.StatQ,    &o.ExeRec,  &o.SndZuw,  &o.InputExec, &o.Used,
                           &o.AutoSize, &o.Stretch, &o.SpezSt,  &o.Activ,     &o.Visi,
                           &o.Beep,     &o.Hist,    &o.AutoVisu};
    for (bool* flag : flags)
        if (g.chance(25)) *flag = !*flag;
    if (g.chance(40)) o.GgeFrom = g.any32();
    if (g.chance(40)) o.GgeTo = g.any32();
    if (g.chance(40)) o.GgeCol = static_cast<int16_t>(g.between(-32768, 32767));
    o.DimS = static_cast<int16_t>(g.between(-100, 100));
    o.GgeDirRB = static_cast<int16_t>(g.below(4));
    o.RGBoxI = static_cast<int16_t>(g.below(3));
    o.WRTBoxI = static_cast<int16_t>(g.below(3));
    o.PanelCh = static_cast<int16_t>(g.between(0, 40));
    o.PanelRo = static_cast<int16_t>(g.between(0, 40));
    o.ObjTypO = static_cast<int16_t>(g.between(0, 120));
    o.OBSInpRG = static_cast<int16_t>(g.between(0, 2));
    o.PnlViewIdx = static_cast<uint16_t>(g.below(2));
    o.ACode = static_cast<uint8_t>(g.below(256));
    // Macros: any typed line behind the line marker.
    for (int i = g.between(0, 6); i > 0; --i) o.Pgm << u'-' + g.text(60);
    for (int i = g.between(0, 2); i > 0; --i) o.VarDef << g.text(40, 1);
    for (int i = g.between(0, 2); i > 0; --i) o.Noti << g.text(40, 1);
    // Time tables: absent, or one to four rows of the time-table editor.
    if (g.chance(30)) {
        o.TimT.emplace();
        static const char* const kDays[] = {"Täglich", "Montag-Freitag", "Samstag", "Sonntag"};
        for (int i = g.between(1, 4); i > 0; --i)
            *o.TimT << QStringLiteral("%1;%2;%3:%4:00;%5")
                           .arg(g.below(2))
                           .arg(kDays[g.below(4)])
                           .arg(g.below(24), 2, 10, QChar(u'0'))
                           .arg(g.below(60), 2, 10, QChar(u'0'))
                           .arg(g.chance(50) ? QStringLiteral("00:10:00") : g.text(10));
    }
    if (g.chance(15)) {
        o.ExtTrans = true;
        for (int i = g.between(0, 3); i > 0; --i) o.ExtTransList << g.text(30, 1);
    }
    // Placements on the project's views.
    for (const auto& row : ViewList)
        if (g.chance(40))
            o.Plan << TPlan{row.key, g.between(-32768, 32767), g.between(-32768, 32767),
                            g.between(0, 2000), g.between(0, 2000)};
}

void addModules(Generator& g) {
    // Every catalogue model, some twice; a third weather sensor is refused with its box.
    for (int row = 0; row < kModuleRows; ++row) {
        for (int copies = g.chance(20) ? 2 : 1; copies > 0; --copies) {
            const auto name = ProposeModuleName(ModuleTable[row].InternalName, ModuleList.Keys());
            ASSERT_TRUE(name.has_value());
            AddCatalogModule(row, *name);
        }
    }
    ASSERT_GT(ModuleList.Count(), kModuleRows - 1);
    // What the module dialogs let the user type.
    for (const auto& row : ModuleList) {
        if (g.chance(30)) row.item->SerNo = g.text(12);
        for (const PDevice& d : row.item->Devices) {
            if (g.chance(30)) d->DBez = g.text(20);
            if (g.chance(30)) d->DOrt = g.text(20);
        }
    }
}

// Some channels lose their object (the user deleted it): the device stays, bound to nothing.
void freeSomeChannels(Generator& g) {
    for (const auto& row : DeviceList) {
        TDevice* d = row.item.Get();
        TPSObj* o = d ? d->ObjHandle.Get() : nullptr;
        if (!o || !g.chance(10)) continue;
        const int at = ObjectList.IndexOfObject(o->Handle);
        ASSERT_GE(at, 0);
        ObjectList.Delete(at);
        DropRowsNaming(o->ObjName);
        const PPSObj handle = o->Handle;
        FreePSObj(handle);
        d->ObjHandle = PPSObj();
    }
}

void addObjects(Generator& g) {
    for (int i = g.between(1, 12); i > 0; --i) {
        const QString name = g.codeName();
        if (ObjectNameTaken(name)) continue;
        CreateObject(name);
    }
    if (g.chance(30) && !ObjectNameTaken("*INIT")) CreateObject("*INIT");
    for (const auto& row : ObjectList) fillObject(g, *row.item);
    // Main objects and a few numbers of their own, as the editor gives them.
    for (const auto& row : ObjectList) {
        TPSObj& o = *row.item;
        if (g.chance(15)) o.MainObjHandle = ObjectList.Objects(g.below(ObjectList.Count()));
        if (g.chance(30)) o.ObjNr = static_cast<uint16_t>(g.between(100, 9999));
    }
}

void addLists(Generator& g) {
    for (int i = g.between(0, 3); i > 0; --i) {
        auto def = std::make_shared<TStrObj>();
        const QString name = g.codeName();
        def->Text = "U" + QString::number(i) + u';' + name + ";Licht;1B:" + g.text(8, 1) + ";OZ:1";
        def->Kind = 2;
        PictureDefList.AddObject(name, def);
    }
    const QStringList objects = ObjectList.Keys();
    const auto someObject = [&] {
        return objects.value(g.below(std::max<int>(objects.size(), 1)));
    };
    for (int i = g.between(0, 3); i > 0; --i)
        AnwSimList.Add(QStringLiteral("1;08:%1;09:00;%2;").arg(g.below(60)).arg(someObject()));
    for (int i = g.between(0, 3); i > 0; --i)
        MakroTimeList.Add(QStringLiteral("Täglich;06:%1:00;%2").arg(g.below(60)).arg(someObject()));
    for (int i = g.between(0, 2); i > 0; --i) DebugEntries << someObject();
    for (int i = g.between(0, 2); i > 0; --i) DebVarList.Add(someObject() + ".Wert");
}

// ---- The model as a text -------------------------------------------------------------------

// A value as loading gives it back: the named-value rule drops trailing blanks, and a value of
// exactly ";" is empty.
QString asLoaded(const QString& value) {
    const QString trimmed = TrimTrailingBlanks(value);
    return trimmed == u";" ? QString() : trimmed;
}

QString nameOf(const PPSObj& h) {
    return h.Alive() ? h->ObjName : QStringLiteral("-");
}

// Every stored field and every link of the model, one line per item, in list order. The numbers
// of the objects named in `renumbered` are left out: loading gives them new ones.
QStringList describe(const QSet<QString>& renumbered = {}) {
    QStringList out;
    for (const auto& row : ViewList) {
        const TViewInfo& v = *row.item;
        out << QStringLiteral("view %1|%2|%3|%4|%5|%6")
                   .arg(row.key, v.Name, v.Picture)
                   .arg(v.PictureInBmpDir)
                   .arg(v.Kind)
                   .arg(v.Color);
    }
    for (int i = 0; i < 4; ++i)
        out << QStringLiteral("slot %1|%2")
                   .arg(EinstData.UserPassword[i])
                   .arg(EinstData.UserMask[i]);
    for (const auto& row : ObjectList) {
        const TPSObj& o = *row.item;
        // "Licht_" gives the display name "Licht ", which loading trims.
        const auto t = [](const QString& s) { return asLoaded(s); };
        const auto lines = [&](const QStringList& l) {
            QStringList out;
            for (const QString& s : l) out << t(s);
            return out.join(u'\n');
        };
        QStringList f{row.key,
                      o.ObjName,
                      t(o.OBez),
                      QString(QChar(uchar(o.OArt))),
                      t(o.OTypInfo),
                      t(o.OZustInfo),
                      t(o.Typ),
                      t(o.StartVal),
                      t(o.SpCtrl),
                      t(o.OSysVars),
                      nameOf(o.MainObjHandle)};
        const qint64 numbers[] = {
            o.OEdtPg,     o.InternObj, o.ObjIDNr,  renumbered.contains(o.ObjName) ? -1 : o.ObjNr,
            o.PermTicks,  o.Bestg,     o.StatQ,    o.ExeRec,
            o.SndZuw,     o.InputExec, o.Used,     o.AutoSize,
            o.Stretch,    o.SpezSt,    o.Activ,    o.Visi,
            o.Beep,       o.Hist,      o.AutoVisu, o.GgeFrom,
            o.GgeTo,      o.DimS,      o.GgeDirRB, o.GgeCol,
            o.RGBoxI,     o.WRTBoxI,   o.PanelCh,  o.PanelRo,
            o.HdwTyp,     o.OrdNo,     o.ObjTypO,  o.OBSInpRG,
            o.PnlViewIdx, o.ACode,     o.ExtTrans};
        for (qint64 n : numbers) f << QString::number(n);
        QStringList program;  // the marker, then the stored value
        for (const QString& line : o.Pgm) program << line.left(1) + asLoaded(line.mid(1));
        f << program.join(u'\n') << lines(o.VarDef) << lines(o.TimT.value_or(QStringList()))
          << lines(o.Noti) << o.ExtTransList.join(u'\n');
        for (const TPlan& p : o.Plan)
            f << QStringLiteral("%1@%2,%3,%4,%5")
                     .arg(p.View)
                     .arg(p.Left)
                     .arg(p.Top)
                     .arg(p.Width)
                     .arg(p.Height);
        const TDevice* d = o.DevHandle.Get();
        f << (d ? d->DNam : QStringLiteral("-"));
        out << "object " + f.join(u'|');
    }
    for (const auto& row : ModuleList) {
        const TPSModul& m = *row.item;
        out << QStringLiteral("module %1|%2|%3|%4|%5|%6|%7|%8|%9")
                   .arg(row.key, m.MName, asLoaded(m.MTyp), asLoaded(m.MResNam), asLoaded(m.MIDSTR),
                        asLoaded(m.SerNo))
                   .arg(m.MAnzDev)
                   .arg(m.MTabIdx)
                   .arg(QStringLiteral("%1,%2,%3,%4,%5")
                            .arg(m.MID)
                            .arg(m.MMod)
                            .arg(m.MSysT)
                            .arg(m.MAdr.Bytes[0])
                            .arg(m.ZInfo));
        for (const PDevice& dh : m.Devices) {
            const TDevice& d = *dh;
            // A counter record counts for its day channel; without that object it counts nothing,
            // and loading makes none.
            const RainCounters* rain = d.RainData();
            if (rain && !rain->ObjDay.Alive()) rain = nullptr;
            out << QStringLiteral("  device %1|%2|%3|%4|%5|%6|%7|%8|%9")
                       .arg(d.DNam, asLoaded(d.DBez), asLoaded(d.DOrt), asLoaded(d.DZInfo),
                            nameOf(d.ObjHandle),
                            d.ModHandle.Alive() ? d.ModHandle->MName : QStringLiteral("-"))
                       .arg(QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                                .arg(d.ObjHandle.Alive() ? QStringLiteral("bound")
                                                         : QString::number(d.DArt))
                                .arg(d.DOrdNo)
                                .arg(d.DForm)
                                .arg(d.DID)
                                .arg(d.DTyp)
                                .arg(d.DAdrT)
                                .arg(d.DSndS))
                       .arg(QStringLiteral("%1,%2,%3.%4.%5.%6")
                                .arg(d.DAdr.Type)
                                .arg(d.DAdr.Count)
                                .arg(d.DAdr.Bytes[0])
                                .arg(d.DAdr.Bytes[1])
                                .arg(d.DAdr.Bytes[2])
                                .arg(d.DAdr.Bytes[3]))
                       .arg(QStringLiteral("%1,%2,%3,%4,%5")
                                .arg(d.Data0)
                                .arg(d.Data1)
                                .arg(d.Data2)
                                .arg(d.TQWData() != nullptr)
                                .arg(rain ? nameOf(rain->ObjDay) + "/" + nameOf(rain->ObjLastHour) +
                                                "/" + nameOf(rain->ObjToday) + "/" +
                                                nameOf(rain->ObjHour)
                                          : QStringLiteral("-")));
        }
    }
    for (const auto& row : DeviceList) out << "listed device " + row.key;
    for (const auto& row : PictureDefList)
        out << QStringLiteral("picdef %1|%2|%3").arg(row.key, row.item->Text).arg(row.item->Kind);
    out << "anwsim " + AnwSimList.Keys().join(u'|') << "makro " + MakroTimeList.Keys().join(u'|')
        << "debug " + DebugEntries.join(u'|') << "debvars " + DebVarList.Keys().join(u'|');
    for (int slot = 0; slot < 2; ++slot)
        out << QStringLiteral("rain slot %1: %2")
                   .arg(slot)
                   .arg(RainRecords[slot].lock() ? nameOf(RainRecords[slot].lock()->ObjDay)
                                                 : QStringLiteral("-"));
    return out;
}

// The plain lines of a file (header left out), for readable failures.
QStringList plainLines(const QByteArray& file) {
    QList<QByteArray> lines = ProjectFormat::SplitLines(file);
    const ProjectFormat::Header h = ProjectFormat::ParseHeader(lines.value(0));
    QStringList out;
    for (int i = 1; i < lines.size(); ++i) {
        ProjectFormat::UnscrambleProjectLine(lines[i], h);
        out << FromAnsi(lines[i]);
    }
    return out;
}

// The lines of the first save with what loading itself changes taken from the second: the
// numbers of objects numbered below 100, and the kind of a bound device, which loading takes
// from its object's hardware kind (checked in the model). Nothing else may differ.
QStringList withLoadingChanges(QStringList first, const QStringList& second) {
    if (first.size() != second.size()) return first;
    for (int i = 0; i < first.size(); ++i) {
        const bool renumbered = first[i].startsWith(" ObjNr=") && second[i].startsWith(" ObjNr=") &&
                                first[i].mid(7).toInt() < 100;
        const bool kind = first[i].startsWith(" DArt=") && second[i].startsWith(" DArt=");
        const qsizetype eq = first[i].indexOf(u'=');
        const bool trimmed = first[i].startsWith(u' ') && eq > 0 &&
                             first[i].left(eq + 1) + asLoaded(first[i].mid(eq + 1)) == second[i];
        if (renumbered || kind || trimmed) first[i] = second[i];
    }
    return first;
}

class ProjectRoundTrip : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        dir = TestRoot() + "/roundtrip";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        DataDir = dir + "/";
    }
    void TearDown() override {
        ResetRainRecords();
        ModuleFixture::TearDown();
    }
    // Empties the project and reads the file again.
    void reload(const QString& file) {
        ResetProject();
        ResetRainRecords();
        for (QString& p : EinstData.UserPassword) p.clear();
        for (int& m : EinstData.UserMask) m = 0;
        TestPort().Boxes.clear();
        ASSERT_TRUE(LoadProject(file));
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join("|").toStdString();
    }
    QString dir;
};

TEST_F(ProjectRoundTrip, SaveLoadSaveGivesTheSameFileAndTheSameModel) {
    constexpr unsigned char kKey = 0xC3;
    for (quint32 seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        ResetProject();
        ResetRainRecords();
        Generator g(seed * 7919);
        addViews(g);
        addPasswords(g);
        addModules(g);
        freeSomeChannels(g);
        addObjects(g);
        addLists(g);
        QSet<QString> renumbered;
        for (const auto& row : ObjectList)
            if (row.item->ObjNr < 100) renumbered.insert(row.item->ObjName);
        const QStringList model = describe(renumbered);
        const QByteArray first = BuildProjectBytes(kKey);

        const QString file = dir + QStringLiteral("/P%1.SPG").arg(seed);
        ASSERT_TRUE(SaveProject(file));
        reload(file);
        const QByteArray second = BuildProjectBytes(kKey);
        const QStringList loaded = describe(renumbered);
        for (const auto& row : ObjectList) EXPECT_GE(row.item->ObjNr, 100) << row.key.toStdString();
        for (const auto& row : DeviceList)
            if (const TPSObj* o = row.item->ObjHandle.Get())
                EXPECT_EQ(row.item->DArt, o->HdwTyp & 0xFF) << row.key.toStdString();
        const QStringList expected = withLoadingChanges(plainLines(first), plainLines(second));
        const QStringList written = plainLines(second);
        for (int i = 0; i < std::min(expected.size(), written.size()); ++i)
            ASSERT_EQ(written[i], expected[i])
                << "line " << i + 2 << ":\n"
                << written.mid(std::max(0, i - 12), 14).join("\n").toStdString();
        ASSERT_EQ(written.size(), expected.size());
        ASSERT_EQ(loaded.size(), model.size());
        for (int i = 0; i < model.size(); ++i) EXPECT_EQ(loaded[i], model[i]) << i;

        // From the first load on, a save and a load change nothing at all.
        ASSERT_TRUE(SaveProject(file));
        reload(file);
        // The header's filler characters are drawn at random; every byte after it is the same.
        const auto body = [](const QByteArray& b) { return b.mid(b.indexOf("\r\n")); };
        EXPECT_TRUE(body(BuildProjectBytes(kKey)) == body(second));
        EXPECT_EQ(describe(renumbered), loaded);
    }
}

}  // namespace
