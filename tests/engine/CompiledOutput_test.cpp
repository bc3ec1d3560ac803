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
const char* const kRecordedStatements[] = {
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
    // Adds Gen and three more objects after the CompilerTest fixture's objects, so their symbols
    // follow the fixture's.
    void SetUp() override {
        CompilerTest::SetUp();
        gen = add("Gen", "Makro", ' ');
        // Gen's variables cover each declared type and edge values: a negative integer, a
        // decimal-comma real, an empty string, the huge real 1,5E300 and 2000000000, close to the
        // largest 32-bit int.
        gen->VarDef << Var("a", "Zahl", "1") << Var("b", "Zahl", "2") << Var("c", "Zahl", "-3")
                    << Var("n", "Zahl", "0") << Var("r", "Zahl", "0,50") << Var("s", "Zeichen", "")
                    << Var("z", "Licht", "aus") << Var("u", "Uhr", "01:00:00")
                    << Var("v", "Uhr", "22:00:00") << Var("d", "Datum", "01.03.24")
                    << Var("g", "Zahl", "1,5E300") << Var("k", "Zahl", "2000000000");
        // Zaehler and Spur are the number and string objects that Helfer's macro writes, so a
        // compiled macro names other objects' symbols.
        add("Zaehler", "Zahl", 'Z');
        add("Spur", "Zeichen", 'S');
        add("Helfer", "Makro", ' ')->Pgm = Pgm({"Spur:=Spur+\"h\"", "Zaehler:=Zaehler+1"});
        // Lampe, object 1, gets a type info of two states, aus and an, which the statements
        // compare and assign.
        ObjectList.Objects(1)->OTypInfo = "Licht;1Z:aus;1V:B0;2Z:an;2V:B1";
    }

    // Compiles the project and appends everything the compile produced, as text.
    void compileInto(QByteArray& out) {
        // A fresh compiler for each call, so only the model's tables carry from one compile to the
        // next; those tables are what the lines below read.
        TMacroCompiler c;
        c.CompileMacros(1);
        // The error line; the unknown name is added only for the UnknownName code, otherwise that
        // field stays empty.
        out += QString("error %1 %2 %3 %4 %5\n")
                   .arg(c.ErrorCode)
                   .arg(c.ErrorPos)
                   .arg(c.ErrorLine)
                   .arg(c.ErrorObject)
                   .arg(c.ErrorCode == CompileError::UnknownName ? UnknownIdentifier : QString())
                   .toUtf8();
        for (int i = 0; i < ObjectList.Count(); ++i) {
            const TPSObj& o = *ObjectList.Objects(i);
            // One row per object: its name, its run fields, then its code in hex.
            out += QString("%1 %2 %3 %4 %5 %6 %7 %8 %9 ")
                       .arg(o.ObjName)
                       .arg(o.Run.CodeLen)
                       .arg(o.Run.CodeStart)
                       .arg(o.Run.CtSym)
                       .arg(o.Run.OwnSym)
                       .arg(o.Run.HashSym)
                       .arg(o.Run.ScriptOutSym)
                       .arg(o.Run.TimeTableSym)
                       .arg(o.Run.ExchangeId)
                       .toUtf8();
            // Only the first CodeLen bytes count, so bytes past the compiled length never change a
            // digest.
            out += o.Code.left(o.Run.CodeLen).toHex() + '\n';
        }
        for (int i = 0; i < SymbolTable.Count(); ++i) {
            out += SymbolTable.Strings(i).toUtf8() + ' ';
            // Each symbol's variant is printed as a letter and the fields of its kind; if
            // constexpr keeps every branch to the one type whose fields it reads, so the lambda
            // compiles for each alternative. Reals and times use 17 significant digits, so any
            // change in a double shows in the digest.
            out += std::visit(
                       [](const auto& x) -> QString {
                           using T = std::decay_t<decltype(x)>;
                           // Every alternative not named in the chain falls into the last branch,
                           // printed as P with its type name and object index.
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
        // Line-table keys and script-list keys close the record, in the order the tables hold
        // them.
        out += LineTable.Keys().join(' ').toUtf8() + '\n';
        out += ScriptList.Keys().join('|').toUtf8() + '\n';
    }

    // The digest of a group; the group's text goes to a file in the temporary folder, for a
    // diff against the text of another build when the digest differs.
    static std::string digest(const char* group, const QByteArray& text) {
        // The file is named after the group and overwritten on each run; if it cannot be opened,
        // the digest is still computed.
        QFile file(QDir::temp().filePath(QString("arvent-compiled-%1.txt").arg(group)));
        if (file.open(QIODevice::WriteOnly)) file.write(text);
        // The first 32 hex digits of SHA-256, 128 bits, are what the groups record; the tricky
        // rows keep only 16.
        return QCryptographicHash::hash(text, QCryptographicHash::Sha256)
            .toHex()
            .left(32)
            .toStdString();
    }

    // The object whose macro the generated group fills, set in SetUp.
    TPSObj* gen = nullptr;
};

// The recorded digests. A change of the compiler that changes one changes what macros do: find
// the difference in the texts the test leaves in the temporary folder.
TEST_F(CompiledOutputTest, CompilesAsRecorded) {
    // A named group, the function that writes its text, and its recorded digest.
    struct Group {
        const char* name;
        std::function<void(QByteArray&)> compile;
        const char* digest;
    };
    const Group groups[] = {
        // Every statement alone in Flur, then all of them in one macro.
        {"statements",
         [&](QByteArray& out) {
             // One compile per statement, each with Flur's macro holding that statement alone; the
             // other objects keep their own macros.
             for (const char* line : kRecordedStatements) {
                 flur->Pgm = Pgm({line});
                 compileInto(out);
             }
             QStringList all;
             // FromAnsi reads the bytes, so bytes above 0x7F in the statements become characters
             // before compiling.
             for (const char* line : kRecordedStatements) all << FromAnsi(QByteArray("-") + line);
             flur->Pgm = all;
             compileInto(out);
         },
         "16693336a2e7c59d2b0d5b6fbeeb8b37"},
        // The statements mutated by inserted, replaced and removed bytes, a few lines each.
        {"mutated",
         [&](QByteArray& out) {
             // The same edit alphabet as the fuzzed-lines test, with a seed of its own.
             const char alphabet[] =
                 "WENNDANSOTEIH=<>:;()%&|\"., -+*/0123456789\xBD\xBE\xBF\xC0\xC1\xFA"
                 "\xA6\xEF\xE4\xFC\xDF\xA7$";
             // A fixed seed keeps the 400 rounds the same on every run, which a recorded digest
             // needs.
             QRandomGenerator rng(20261213);
             for (int round = 0; round < 400; ++round) {
                 QStringList lines;
                 // One to six lines per round, each a recorded statement picked at random.
                 for (int k = 1 + rng.bounded(6); k > 0; --k) {
                     QByteArray line =
                         kRecordedStatements[rng.bounded(int(std::size(kRecordedStatements)))];
                     // Up to three edits; at may equal the size, where an insert appends and a
                     // replace does nothing. Unlike the fuzzed-lines test, this group never
                     // removes a byte.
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
                 // Each round replaces Flur's whole macro; nothing else in the project changes
                 // between rounds.
                 flur->Pgm = lines;
                 compileInto(out);
             }
         },
         "260f1ef563194e96a4b4dd4f7bc4ce44"},
        // The differential test's generated macros in Gen.
        {"generated",
         [&](QByteArray& out) {
             // The groups share one fixture and run in order, so Flur's macro still holds the last
             // mutated round and is cleared here.
             flur->Pgm.clear();
             for (unsigned seed = 1; seed <= 400; ++seed) {
                 gen->Pgm.clear();
                 // MacroGenerator(seed) gives the same lines for the same seed; each line gets the
                 // leading '-' that macro lines carry.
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
             // Forty number objects join the list and stay there; this group is the last in the
             // array, so no other group sees them.
             addNumberObjects(40);
             for (int i = 0; i < 40; ++i) {
                 const QString n = QString("N%1").arg((i + 1) % 40);
                 const QString m = QString("N%1").arg((i + 7) % 40);
                 // The new objects are the last 40 in the list. Macro i names N((i+1) mod 40) and
                 // N((i+7) mod 40), so i = 39 names N0 and N6.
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
             // One compile of the whole project, every object's macro together.
             compileInto(out);
         },
         "7acf6547ffc35a27d70974b55d22df83"},
    };
    // Groups run in array order on the same fixture; a mismatch reports the group's name, and its
    // text stays in the temporary folder.
    for (const Group& g : groups) {
        QByteArray text;
        g.compile(text);
        EXPECT_EQ(digest(g.name, text), g.digest) << g.name;
    }
}

// Macros that a generated comparison of two builds of the compiler found hardest: keywords and
// phrases touching each other, names and operators; mixed case, umlauts, names that differ only
// in case or begin like a keyword; a room controller's and a dimmer's statements; repeated lines;
// wrong lines. Each is compiled as Flur's macro alone, then as Flur's and Gen's together, where
// Gen's own variables "Lampe" and "Text" stand before the objects and Flur's variable of that
// name, so a translation remembered from Flur must not serve Gen.
TEST_F(CompiledOutputTest, TrickyMacrosCompileAsRecorded) {
    // Objects of the room-controller, dimmer and door types, and three numbers; the third and
    // fourth names are byte strings read through FromAnsi.
    add("Heizung", "TQW25k-Raumregler", 'U');
    add("Dim", "Dimmer", 'U');
    add(FromAnsi("T\xFCr"), "TuerFenster", 'U');
    add(FromAnsi("\xD6l"), "Zahl", 'Z');
    add("Undo", "Zahl", 'Z');
    add("Tagwert", "Zahl", 'Z');
    gen->VarDef << Var("Lampe", "Zahl", "0") << Var("Text", "Zeichen", "");
    // Two objects whose names differ only in case, put straight into the list as a project file
    // made elsewhere can hold them.
    for (const char* name : {"Doppel", "DOPPEL"}) {
        auto obj = std::make_unique<TPSObj>();
        obj->ObjName = name;
        obj->Typ = "Zahl";
        obj->OArt = 'Z';
        PPSObj h = PPSObj::Make(std::move(obj));
        // The object holds its own handle before it enters the list, as in the project of the
        // compile tests.
        h->Handle = h;
        ObjectList.AddObject(h->ObjName, h);
    }

    struct Row {
        const char* macro;  // lines separated by "\n"
        // The first 16 hex digits of SHA-256 over the text of both compiles of the row.
        const char* digest;
    };
    // clang-format off
    const Row rows[] = {
        {"Lampe ist gleich gleich 1",
         "727e18b5d9414eb6"},
        {"WENN Zahl1 gr\xF6sser gleich 3 DANN\nENDEWENN",
         "0b4b6db5d6d29a71"},
        {"WENN Zahl1 GROESSER GLEICH 3 DANN\nENDEWENN",
         "43ffec487a34c398"},
        {"WENN Zahl1 KLEINER GLEICH 3 UND Zahl1 kleiner 9 DANN\nENDEWENN",
         "c21e7ed339870885"},
        {"WENN Zahl1 ist nicht ist gleich 3 DANN\nENDEWENN",
         "7cf05d188f442d52"},
        {"WENN Lampe ist ungleich an ODER Lampe IST NICHT aus DANN\nENDEWENN",
         "ec7bb8242a37b06d"},
        {"WENN Lampe eingeschaltet UND Licht ausgeschaltet DANN\nSONST\nENDEWENN",
         "4c6c4d9a0510b260"},
        {"Lampe einschalten f\xFCr 5 Sekunden",
         "9fe17c0a13086993"},
        {"Lampe ausschalten f\xFCr 2 Minuten\nLicht einschalten f\xFCr Zahl1",
         "56ada4f85cddc605"},
        {"einschalten Lampe f\xFCr 00:00:10",
         "8b3c7a5605056991"},
        {"WENN T\xFCr ge\xF6" "ffnet UND T\xFCr offen ODER T\xFCr GESCHLOSSEN DANN\nENDEWENN",
         "812152fe4a798510"},
        {"Rollo Lamellen \xF6" "ffnen\nRollo Lamellen schliessen\nRollo steuern",
         "0670e67bc61e1d41"},
        {"Rollo runterfahren\nRollo hochfahren\nRollo stoppen\nRollo rauffahren",
         "e3f225227272a4e4"},
        {"Dim setzen auf Stufe 5\nDim setzen auf raufdimmen Geschwindigkeit 3\nDim setzen auf runterdimmen\nDim dimmen",
         "2fd57141c73f0e74"},
        {"Heizung.Modus:=Automatik\nHeizung.Modus:=Manuell\nHeizung.Modus:=Dauer_lang\nHeizung.Modus:=Dauer_kurz",
         "1d55d7ed752ac027"},
        {"WENN Heizung.Temperatur>Heizung.KomfortTemperatur DANN\nHeizung.AbsenkTemperatur:=18,5\nENDEWENN",
         "ba913eb15463fc0f"},
        {"WENN UHRZEIT5=UHRZEIT UND SEC5=0 UND MONATSTAG=TAG DANN\nENDEWENN",
         "644045036a140811"},
        {"WENNLampe=1DANN\nENDEWENN",
         "65709d6852026de9"},
        {"Lampe gleich wie Licht\nLampe schalten\nLampe GLEICH WIE Lampe",
         "54c3b020a06861ab"},
        {"GEHEZU L1\nLampe einschalten\nL1:\nGEHEZU L1",
         "26cf08889802d855"},
        {"<?\necho \"x\";\n$a = 1;\n?>\nLampe ausschalten",
         "7a90af6eb8e1de6c"},
        {"<? echo 1;\n\xA7x\n.",
         "295777457989e1a2"},
        {"Text:=\"WENN\"+\"ist gleich\"+Text\nText:=\"a\"\"b\"\"\"",
         "d8cde29d609ff4d6"},
        {"Doppel:=1\nDOPPEL:=2\ndoppel einschalten\nDoppel:=doppel+DOPPEL",
         "7b915c83c5ce2384"},
        {"\xD6l:=\xD6l+1\n\xF6l:=\xD6L*2\nT\xFCr einschalten\nT\xDCR ausschalten",
         "e9f27b245b0d965b"},
        {"Makro starten Gen\nMakro ausf\xFChren Flur\nMakro starten Undo",
         "7db03da02281fb99"},
        {"Undo:=Tagwert UND Undo\nTagwert:=TAG+Tagwert",
         "fb7ea4978438a421"},
        {"WENN Undo=1 UNDUndo=2 DANN\nENDEWENN",
         "75926400c5f0d276"},
        {"a:=1\nLampe:=a\nText:=\"x\"\nZeittabelle:=an",
         "2893dcd3e70c052e"},
        {"Lampe:=1\nLampe einschalten\nLampe:=Lampe+1",
         "c7a29a45f12c59b0"},
        {"warte 5 Sekunden\nWARTE 3 sekunden\nwarte 1,5 Minuten\nwarte x Sekunden",
         "54040964a1dd6607"},
        {"Zahl1:=Sonnenaufgang+Sonnenuntergang\nZahl1:=SONNENAUFGANG(DATUM)\nZahl1:=Schaltdauer(Lampe)",
         "93c7d1ac6fac3f73"},
        {"e-mail senden \"an\"\ne-mails holen",
         "8f87027cfbe5857d"},
        {"WENN Lampe im Alarmzustand ODER Licht im Ruhezustand DANN\nwenn-Block-Ende",
         "bc2ffcd5f79c6731"},
        {"WENN ZEIT SPAETER \"08:00:00\" UND ZEIT FRUEHER \"09:00:00\" DANN\nENDEWENN",
         "9adabfb03e1b301f"},
        {"PLAYER.LAUT:=LAUT\nPLAYER.SETZELAUT(PLAYER.LAUT+1)\nPLAYLIST.VOR\nPLAYER.STOP",
         "d72ef89a71b7ffd3"},
        {"Zahl1:=*VOR\nLampe:=*ZURUECK\nLampe:=*vor",
         "c9f9eb3d71d37a28"},
        {"WENN FEHLER(Lampe) ODER CERROR ODER SMSFEHLER ODER FEHLEROBJEKT=Lampe DANN\nENDEWENN",
         "f200cfe998967f2c"},
        {"Wave-Datei abspielen \"ton.wav\"\nStarte Windows-Programm \"prog\"",
         "1082d6d6bfde8792"},
        {"WENN Zahl1 ZWISCHEN 1 UND 5 DANN\nENDEWENN",
         "38d4c8d61e6e7379"},
        {"Zahl1:=99999\nZahl1:=100000\nZahl1:=2,\nZahl1:=1,2,3\nZahl1:=007",
         "1cfdc7fa915385c3"},
        {"Zahl1:=12a",
         "741ee5e99ba0d9aa"},
        {"Text:=\"offen",
         "20bd449f15b26bce"},
        {"Unbekannt einschalten",
         "469c290f22885b12"},
        {"ENDEWENN",
         "dc868e88aee759f5"},
        {"WENN Lampe=1 DANN",
         "f4ccbf2f9b2140f0"},
        {"GEHEZU Nirgends",
         "423cbe25d930a4f5"},
        {"SONST\nSONST",
         "14dc8df4adac6841"},
        {"0  dimmen SEKUNDEN PLAYLIST.SCHLIESSEN ausgeschaltet sonNENaUfGaNg geoeffnet wenn-Block-Ende DANN",
         "b81f1aeb68fa4552"},
        {"-1 AUSSCHALTEN F\xDCR 3.5 IST NICHT)IM RUHEZUSTAND AUSGESCHALTET  FEHLERBEHANDLUNG>RUNTERDIMMEN",
         "86fa55ba412a310f"},
        {"FEHLEROBJEKT  verbindungsende[moNaTsTaG \"ist gleich\" WARTE umschalten UNGLEICH",
         "9fea27138d5bb57d"},
        {"Rollo dimmen  f\xFCr[frueher Steuern PLAYER.SETZEPOS runterfahren KLEINER NICHT",
         "16f2daec3d8788cb"},
        {"WENN raufdimmen NICHT gleich Automatik RUNTERFAHREN Licht pLaYEr.SPiElE",
         "81f557dbac0c0003"},
        {"RUNTERDIMMEN-nicht(2,5 PLAYER.SETZELAUT SCHREIBEDATEI holeposition FRUEHER",
         "222cc4405ee83e3a"},
        {"Flur.Text:=00:00:10einschalten f\xFCr  Makro starten wenN-BLoCk-eNde,PLAYER.SETZELAUT DANN",
         "e05827e34d2f5ea9"},
        {"WENN ZAHL1 RUNTERDIMMEN Manuell PLAYER.SCHLIESSEN 2,5)DIMMEN ODER GROESSER",
         "aac240823f145e38"},
        {"Lampe:=ODER PLAYLIST.START dimmen UnGleiCH groesser DANN",
         "6f4b888c9fdaad7e"},
        {"nicht KLEINER SEC5 LADEN steuern gr\xF6sser ist,sTartE",
         "1018ffe42c2322e1"},
        {"Lampe/(player.schliessen player.setzepos.\"ist gleich\" playlist.start&einschalten f\xFCr",
         "97d745134666f4a9"},
        {"-1 DIMMEN PLAYLIST.SCHLIESSEN zahl1<STEUERN Zahl1MINUTEN PLAYER.PAUSE",
         "bde428d6f11259b9"},
        {"STOpPdimmER PLAYER.UNSICHTBAR RAUFFAHREN Lampe.CT SPRACHAUSGABE gleichschalten",
         "6866bfb6a80bb66e"},
        {"RECHNE Zeittabelle  JAHR iST Gleich Zeittabelle PLAYER.UNSICHTBAR GLEICHSCHALTEN",
         "704e93d38016d11c"},
        {"Heizung.Modus player.unsichtbar geschwindigkeit offen UND \"ist gleich\"",
         "c067a09c5924190f"},
        {"Lampe *ZURUECK playlist.zurueck ist gleich 1)PLAYER.LAUT RuNTERDimMEn  gleich",
         "5c55460ef8caf52c"},
        {"PLAYER.LAENGE  SPAETER  -1 cerror RAUFDIMMEN.pLaYlIst.STArT.weNN-block-eNdE",
         "5cc4b751ae0b8598"},
        {"PlayLiST.STaRTausschalten f\xFCr 0 PLAYER.STOP gleich wie Licht",
         "d2e9ac653c594d1f"},
        {"SONNENAUFGANG UHRZEIT5<= ( EINSCHALTEN F\xDCR 5 pLAyeR.stop",
         "428472bf7689868b"},
        {"WENN VERBINDUNGSENDE PLAYLIST.VOR PLAYER.SETZELAUT ist SONST) DANN",
         "6e8a318961b443f5"},
        {"WENN DANN  wie PLAYER.START schliessen sonnenaufgang SCHaLTen *zurueck/Heizung.Modus",
         "4677702ea35b6662"},
        {"\xD6" "FfNEN AusSChALTeN  schalten )startuhr PLAYER.UNSICHTBAR FLur SENDEWERT",
         "6bb2350aec13f970"},
        {"\"WENN\"=LAMELLENSTELLEN \xD6" "FFNEN fahren auf<=*raufdimmen SENDEMAIL",
         "90b3727f3c13f499"},
        {"stoppen \"x\" RuntERDImMen \"x\" oFfen Sonnenaufgang ist gleich  VERLaSSen",
         "ab24ff28d655b3b6"},
        {"Makro ausf\xFChren FRUEHER ChecKbaT *VOR \"ist gleich\" SETZEALTENWERT GROESSER",
         "598d25c034b88642"},
        {"ausschalten 0 ISt UnGLeiCh Zeittabelle zwischen/SICHTBAR",
         "4085a9c825db91b0"},
        {"runterdimmen FRUEHERaUSsCHAlTen schliessen ausGEsCHaLTetSekunden ausschalten f\xFCr PLAYER.LAUT",
         "08c4355238d69608"},
        {"Lampe:=PLAYER.STARTmONAtSTaG UNGLEICH RUNTERDIMMEN ZWISCHEN-PLAYLIST.START DANN",
         "0af7aea5652cce51"},
        {"NICHT:SMsFehLER STOPPZEIT(ISTPLAYER.STOPrunterfahren ungleich",
         "c00be9e8b9fcf864"},
        {"Zahl1:=lICHt]gedrueckt NICHtAutomatik dimmen PLAYER.SETZELAUT[ausgeschaltet-GLEICHSCHALTEN",
         "1c8450d4adcbf051"},
        {"WENN player.schliessen setzealtenwert]runterdimmen LampeAUSSCHALTEN F\xDCR=uhrzeit STOPPDIMMEN UHRZEIT",
         "ec84708151d73a92"},
    };
    // clang-format on
    auto lines = [](const QByteArray& macro) {
        // Splits the row at '\n' and gives each line the leading '-' of macro lines, reading the
        // bytes through FromAnsi.
        QStringList out;
        for (const QByteArray& l : macro.split('\n')) out << FromAnsi("-" + l);
        return out;
    };
    // Compiles twice into one text: first Flur with the lines and Gen empty, then Flur and Gen
    // with the same lines, so the second record shows whether Gen, whose own variables shadow
    // Lampe and Text, gets a translation of its own.
    auto compileRow = [&](const QStringList& pgm) {
        QByteArray text;
        flur->Pgm = pgm;
        gen->Pgm.clear();
        compileInto(text);
        gen->Pgm = pgm;
        compileInto(text);
        return QCryptographicHash::hash(text, QCryptographicHash::Sha256)
            .toHex()
            .left(16)
            .toStdString();
    };
    // Each row's macro is printed when its digest differs.
    for (const Row& row : rows) EXPECT_EQ(compileRow(lines(row.macro)), row.digest) << row.macro;

    // A macro of more than 64 lines, where lines repeat within the object.
    QStringList longMacro;
    // Forty copies of three lines give 120 lines, past 64, with every line repeated within the
    // object.
    for (int i = 0; i < 40; ++i)
        longMacro << lines("WENN Lampe ist gleich 1 DANN\nText:=Text+\"x\"\nENDEWENN");
    EXPECT_EQ(compileRow(longMacro), "e91cb9c9984dd20b") << "long macro";
}

}  // namespace
