// What the compiler produces for a varied body of macros stays as recorded: code bytes, symbols,
// line-table rows, script lines and error records of hand-written statements, mutated lines,
// generated macros and a generated project, each group compared through one digest.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <functional>
#include <variant>

#include "CompilerFixture.h"
#include "MacroGenerator.h"

namespace {

// Statements of every kind the menu editor and users write: phrases, keywords, literals,
// numbers, labels, jumps, PHP blocks, dimming, slats, durations, sun times, system values.
const char* const kStatements[] = {
    "WENN Lampe=1 DANN",
    "SONST",
    "ENDEWENN",
    "Licht einschalten",
    "Licht ausschalten",
    "Licht umschalten",
    "einschalten Lampe",
    "Lampe einschalten f\xFCr 5 Minuten",
    "Lampe einschalten f\xFCr 00:00:10",
    "Lampe ausschalten nach 2 Stunden",
    "Zahl1:=5-3*2",
    "Zahl1:=Zahl1+1",
    "Zahl1:=(Zahl1+2)*3/4",
    "Zahl1:=-7",
    "Zahl1:=2,5",
    "Zahl1:=1.25+0,5",
    "Zahl1:=Zahl1 MOD 3",
    "GEHEZU Start",
    "Start:",
    "NOSEND(Licht)",
    "warte 5 Sekunden",
    "warte 2 Minuten",
    "warte 1 Stunde",
    "WARTE 00:00:03",
    "Text:=\"a\"\"b\"",
    "Text:=\"\"",
    "Text:=Text+\"x\"+Text",
    "SETZEPOSITION(Licht,1,2)",
    "PLAYER.SPIELE(\"x\")",
    "PLAYER.SETZELAUT(5)",
    "PLAYLIST.OEFFNEN(\"liste\")",
    "WENN GESCHALTET(Lampe) UND NICHT PCAKTIV DANN",
    "WENN UHRZEIT>\"08:00:00\" ODER DATUM=\"24.12.26\" DANN",
    "WENN UHRZEIT ZWISCHEN \"08:00:00\" UND \"09:00:00\" DANN",
    "WENN Zahl1>=3 UND Zahl1<=9 ODER Zahl1<>5 DANN",
    "WENN Text=#\"abc\" DANN",
    "WENN Lampe=an DANN",
    "WENN Lampe gleich an DANN",
    "WENN Zahl1 gr\xF6sser 3 DANN",
    "WENN Zahl1 kleiner gleich 3 DANN",
    "WENN T\xFCr ge\xF6"
    "ffnet DANN",
    "WENN FEHLER(Lampe) DANN",
    "WENN TAG=1 UND MONAT=12 UND JAHR>2020 DANN",
    "Zahl1:=STOPPZEIT(Licht.CT)",
    "Zahl1:=SCHALTDAUER(Licht)",
    "Zahl1:=Sonnenaufgang",
    "Zahl1:=Sonnenuntergang(DATUM)",
    "Zahl1:=ZUFALLSZEIT",
    "Rollo Lamellen \xF6"
    "ffnen",
    "Rollo Lamellen schliessen",
    "Rollo runterfahren",
    "Rollo hochfahren",
    "Rollo stoppen",
    "Rollo schliessen",
    "Licht dimmen",
    "Licht setzen auf Stufe 5",
    "Licht setzen auf raufdimmen Geschwindigkeit 3",
    "Licht setzen auf runterdimmen",
    "Licht Geschwindigkeit 5",
    "RAUFDIMMEN(Licht)(5)",
    "Lampe gleich wie Licht",
    "Lampe schalten",
    "Makro starten Licht",
    "Makro ausf\xFChren Flur",
    "Wave-Datei abspielen \"ton.wav\"",
    "Starte Windows-Programm \"prog\"",
    "E-Mail senden \"an\"",
    "SPRACHAUSGABE(\"Hallo Welt\")",
    "SENDEWERT(Zahl1)",
    "ANSICHT(\"Keller\")",
    "VERLASSEN",
    "ERLEDIGT",
    "ABBRUCH",
    "Lampe:=aus",
    "Lampe:=an",
    "Lampe:=*VOR",
    "Licht:=Lampe",
    "** ein Kommentar",
    "",
    "<?PHP",
    "$Lampe=1;",
    "$V_Flur_Text=\"x\";",
    "echo $Zahl1.\"x\";",
    "?>",
    "SCRIPT;1;0;0;",
    "-&%SB;AB",
    "WENN (Zahl1+1)*2>Zahl1 DANN",
    "Zahl1:=99999999999",
    "Text:=\"offen",
    "Unbekannt:=1",
};

// The project of the differential test beside the compiler fixture's objects.
class CompiledOutputTest : public CompilerTest {
protected:
    void SetUp() override {
        CompilerTest::SetUp();
        gen = add("Gen", "Makro", ' ');
        gen->VarDef << Var("a", "Zahl", "1") << Var("b", "Zahl", "2") << Var("c", "Zahl", "-3")
                    << Var("n", "Zahl", "0") << Var("r", "Zahl", "0,50") << Var("s", "Zeichen", "")
                    << Var("z", "Licht", "aus") << Var("u", "Uhr", "01:00:00")
                    << Var("v", "Uhr", "22:00:00") << Var("d", "Datum", "01.03.24")
                    << Var("g", "Zahl", "1,5E300") << Var("k", "Zahl", "2000000000");
        add("Zaehler", "Zahl", 'Z');
        add("Spur", "Zeichen", 'S');
        add("Helfer", "Makro", ' ')->Pgm = Pgm({"Spur:=Spur+\"h\"", "Zaehler:=Zaehler+1"});
        ObjectList.Objects(1)->OTypInfo = "Licht;1Z:aus;1V:B0;2Z:an;2V:B1";
    }

    // Compiles the project and appends everything the compile produced, as text.
    void compileInto(QByteArray& out) {
        TMacroCompiler c;
        c.CompileMacros(1);
        out += QString("error %1 %2 %3 %4 %5\n")
                   .arg(c.ErrorCode)
                   .arg(c.ErrorPos)
                   .arg(c.ErrorLine)
                   .arg(c.ErrorObject)
                   .arg(c.ErrorCode == CompileError::UnknownName ? UnknownIdentifier : QString())
                   .toUtf8();
        for (int i = 0; i < ObjectList.Count(); ++i) {
            const TPSObj& o = *ObjectList.Objects(i);
            out += QString("%1 %2 %3 %4 %5 %6 %7 %8 %9 ")
                       .arg(o.ObjName)
                       .arg(o.CodeLen)
                       .arg(o.CodeStart)
                       .arg(o.CtSym)
                       .arg(o.OwnSym)
                       .arg(o.HashSym)
                       .arg(o.ScriptOutSym)
                       .arg(o.TimeTableSym)
                       .arg(o.ExchangeId)
                       .toUtf8();
            out += o.Code.left(o.CodeLen).toHex() + '\n';
        }
        for (int i = 0; i < SymbolTable.Count(); ++i) {
            out += SymbolTable.Strings(i).toUtf8() + ' ';
            out += std::visit(
                       [](const auto& x) -> QString {
                           using T = std::decay_t<decltype(x)>;
                           if constexpr (std::is_same_v<T, TVarInt>)
                               return QString("I %1 %2 %3 %4")
                                   .arg(x.Value)
                                   .arg(x.ObjIdx)
                                   .arg(x.OwnerIdx)
                                   .arg(x.Notify);
                           else if constexpr (std::is_same_v<T, TVarReal>)
                               return QString("R %1 %2 %3 %4 %5")
                                   .arg(x.Value, 0, 'g', 17)
                                   .arg(x.Decimals)
                                   .arg(x.ObjIdx)
                                   .arg(x.OwnerIdx)
                                   .arg(x.Notify);
                           else if constexpr (std::is_same_v<T, TVarTime>)
                               return QString("T %1 %2 %3 %4")
                                   .arg(x.TypeName)
                                   .arg(x.Value, 0, 'g', 17)
                                   .arg(x.OwnerIdx)
                                   .arg(x.Notify);
                           else if constexpr (std::is_same_v<T, TVarStr>)
                               return QString("S %1 [%2] %3 %4 %5")
                                   .arg(x.TypeName, x.Value)
                                   .arg(x.ObjIdx)
                                   .arg(x.OwnerIdx)
                                   .arg(x.Notify);
                           else if constexpr (std::is_same_v<T, TVarUser>)
                               return QString("U %1 %2 %3 %4 %5 %6")
                                   .arg(x.TypeName)
                                   .arg(x.MaxState)
                                   .arg(x.State)
                                   .arg(x.ObjIdx)
                                   .arg(x.OwnerIdx)
                                   .arg(x.Notify);
                           else
                               return QString("P %1 %2").arg(x.TypeName).arg(x.ObjIdx);
                       },
                       SymbolTable.Objects(i))
                       .toUtf8();
            out += '\n';
        }
        out += LineTable.Keys().join(' ').toUtf8() + '\n';
        out += ScriptList.Keys().join('|').toUtf8() + '\n';
    }

    // The digest of a group; the group's text goes to a file in the temporary folder, for a
    // diff against the text of another build when the digest differs.
    static std::string digest(const char* group, const QByteArray& text) {
        QFile file(QDir::temp().filePath(QString("arvent-compiled-%1.txt").arg(group)));
        if (file.open(QIODevice::WriteOnly)) file.write(text);
        return QCryptographicHash::hash(text, QCryptographicHash::Sha256)
            .toHex()
            .left(32)
            .toStdString();
    }

    TPSObj* gen = nullptr;
};

// The recorded digests. A change of the compiler that changes one changes what macros do: find
// the difference in the texts the test leaves in the temporary folder.
TEST_F(CompiledOutputTest, CompilesAsRecorded) {
    struct Group {
        const char* name;
        std::function<void(QByteArray&)> compile;
        const char* digest;
    };
    const Group groups[] = {
        // Every statement alone in Flur, then all of them in one macro.
        {"statements",
         [&](QByteArray& out) {
             for (const char* line : kStatements) {
                 flur->Pgm = Pgm({line});
                 compileInto(out);
             }
             QStringList all;
             for (const char* line : kStatements) all << FromAnsi(QByteArray("-") + line);
             flur->Pgm = all;
             compileInto(out);
         },
         "16693336a2e7c59d2b0d5b6fbeeb8b37"},
        // The statements mutated by inserted, replaced and removed bytes, a few lines each.
        {"mutated",
         [&](QByteArray& out) {
             const char alphabet[] =
                 "WENNDANSOTEIH=<>:;()%&|\"., -+*/0123456789\xBD\xBE\xBF\xC0\xC1\xFA"
                 "\xA6\xEF\xE4\xFC\xDF\xA7$";
             QRandomGenerator rng(20261213);
             for (int round = 0; round < 400; ++round) {
                 QStringList lines;
                 for (int k = 1 + rng.bounded(6); k > 0; --k) {
                     QByteArray line = kStatements[rng.bounded(int(std::size(kStatements)))];
                     for (int e = rng.bounded(4); e > 0; --e) {
                         const char ch = alphabet[rng.bounded(int(sizeof alphabet - 1))];
                         const int at = rng.bounded(int(line.size()) + 1);
                         if (rng.bounded(2) == 0)
                             line.insert(at, ch);
                         else if (at < line.size())
                             line[at] = ch;
                     }
                     lines << FromAnsi("-" + line);
                 }
                 flur->Pgm = lines;
                 compileInto(out);
             }
         },
         "260f1ef563194e96a4b4dd4f7bc4ce44"},
        // The differential test's generated macros in Gen.
        {"generated",
         [&](QByteArray& out) {
             flur->Pgm.clear();
             for (unsigned seed = 1; seed <= 400; ++seed) {
                 gen->Pgm.clear();
                 for (const QString& l : MacroGenerator(seed).Macro()) gen->Pgm << "-" + l;
                 compileInto(out);
             }
         },
         "5746e81f3176df1768c605abcd352929"},
        // Many objects whose macros name each other, compiled together.
        {"project",
         [&](QByteArray& out) {
             flur->Pgm.clear();
             gen->Pgm.clear();
             addNumberObjects(40);
             for (int i = 0; i < 40; ++i) {
                 const QString n = QString("N%1").arg((i + 1) % 40);
                 const QString m = QString("N%1").arg((i + 7) % 40);
                 ObjectList.Objects(ObjectList.Count() - 40 + i)->Pgm =
                     QStringList{"-WENN " + n + "=1 DANN",
                                 "-" + m + ":=" + n + "+1",
                                 "-SONST",
                                 "-" + n + ":=" + m,
                                 "-ENDEWENN",
                                 "-Makro starten " + m,
                                 FromAnsi("-Makro ausf\xFChren ") + n,
                                 "-warte 2 Minuten",
                                 "-WENN UHRZEIT>\"08:00:00\" DANN",
                                 "-" + n + ":=0",
                                 "-ENDEWENN"};
             }
             compileInto(out);
         },
         "7acf6547ffc35a27d70974b55d22df83"},
    };
    for (const Group& g : groups) {
        QByteArray text;
        g.compile(text);
        EXPECT_EQ(digest(g.name, text), g.digest) << g.name;
    }
}

}  // namespace
