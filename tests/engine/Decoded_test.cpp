// The decoded form of macros against the byte interpreter, its reference: generated macros run
// both ways from the same start end with the same values, flags, errors, log lines, status texts
// and boxes. (The whole engine test program also runs once more through the byte interpreter.)
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <functional>
#include <random>

#include "EngineFixture.h"
#include "MacroGenerator.h"

namespace {

class DecodedTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gen = add("Gen");
        gen->VarDef << Var("a", "Zahl", "1") << Var("b", "Zahl", "2") << Var("c", "Zahl", "-3")
                    << Var("n", "Zahl", "0") << Var("r", "Zahl", "0,50") << Var("s", "Zeichen", "")
                    << Var("z", "Licht", "aus") << Var("u", "Uhr", "01:00:00")
                    << Var("v", "Uhr", "22:00:00")
                    << Var("d", "Datum", "01.03.24")
                    // A real near the largest double and an integer near the largest int32: sums
                    // and products overflow, results leave the integer range.
                    << Var("g", "Zahl", "1,5E300") << Var("k", "Zahl", "2000000000");
        add("Zaehler", "Zahl", 'Z');
        add("Lampe", "Licht", 'U')->OTypInfo = "Licht;1Z:aus;1V:B0;2Z:an;2V:B1";
        add("Spur", "Zeichen", 'S');
        add("Rollo", "Rolllade", 'U');  // a state of another type
        add("Helfer", "Makro", ' ', {"Spur:=Spur+\"h\"", "Zaehler:=Zaehler+1"});
    }

    // Everything a macro can change or say, as text.
    QStringList outcome() {
        QStringList out;
        for (int i = 0; i < SymbolTable.Count(); ++i) {
            QString v = std::visit(
                [](const auto& x) -> QString {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, TVarInt>)
                        return QString("I %1 %2").arg(x.Value).arg(x.OldValue);
                    else if constexpr (std::is_same_v<T, TVarReal>)
                        return QString("R %1 %2")
                            .arg(x.Value, 0, 'g', 17)
                            .arg(x.OldValue, 0, 'g', 17);
                    else if constexpr (std::is_same_v<T, TVarUser>)
                        return QString("U %1 %2").arg(x.State).arg(x.OldState);
                    else if constexpr (std::is_same_v<T, TVarStr>)
                        return "S " + x.Value;
                    else if constexpr (std::is_same_v<T, TVarTime>)
                        return QString("T %1").arg(x.Value, 0, 'g', 17);
                    else
                        return QString("P");
                },
                SymbolTable.Objects(i));
            out << SymbolTable.Strings(i) + ": " + v;
        }
        for (int i = 0; i < ObjectList.Count(); ++i) {
            const TPSObj* o = ObjectList.Objects(i).Get();
            out << QString("%1 send %2 changed %3 nosend %4 switched %5 resume %6/%7 wait %8")
                       .arg(o->ObjName)
                       .arg(o->Run.SendReq)
                       .arg(o->Run.Changed)
                       .arg(o->Run.ChangedNoSend)
                       .arg(o->Run.Switched)
                       .arg(o->Run.Resume)
                       .arg(o->Run.ResumePos)
                       .arg(o->Run.Waiting);
        }
        out << QString("error %1 abort %2 end %3 running %4")
                   .arg(engine->Macros->RunErrorCode)
                   .arg(engine->Macros->AbortMacro)
                   .arg(engine->EndRequested)
                   .arg(engine->Macros->MacroRunning);
        QStringList queue;
        for (int16_t q : engine->Macros->RunQueue) queue << QString::number(q);
        out << "queue " + queue.join(',');
        QStringList marks;
        for (uint8_t m : engine->Macros->VarChangeMarks) marks << QString::number(m);
        out << "marks " + marks.join("");
        out << "log:" << MessageLines();
        out << "status:" << services.statusTexts << QString("beeps %1").arg(services.beeps);
        out << "boxes:" << boxes;
        return out;
    }

    // Compiles the macro of "Gen" and runs it twice, through the decoded form or the bytes.
    // `afterCompile` may change the code, `betweenRuns` the symbols under the decoded form that
    // the first run made.
    QStringList runBothTimes(const QStringList& lines, bool decoded) {
        gen->Pgm.clear();
        for (const QString& l : lines) gen->Pgm << "-" + l;
        compile();
        if (afterCompile) afterCompile();
        // Texts start empty every time: an object's text would carry over from the last run.
        for (int i = 0; i < SymbolTable.Count(); ++i)
            if (auto* t = SymbolTable.As<TVarStr>(i); t && SymbolTable.Strings(i) != kConstName)
                t->Value.clear();
        for (int i = 0; i < ObjectList.Count(); ++i) {
            TPSObj* o = ObjectList.Objects(i).Get();
            o->Run.SendReq = o->Run.Changed = o->Run.ChangedNoSend = o->Run.Switched = 0;
            o->Run.Resume = o->Run.Waiting = 0;
            o->Run.ResumePos = 0;
        }
        engine->Macros->UseDecodedCode = decoded;
        engine->StepTime = EncodeTime(23, 0, 0);
        // The stepping clock would fetch window messages before every statement.
        engine->Macros->ProcessEventsBetweenStatements = false;
        ClearMessages();
        services = RecordingServices();
        boxes.clear();
        int64_t ms = 0;
        SetMacroClock([&ms] { return ms += 1; });  // loops end after 2300 statements
        run("Gen");
        if (betweenRuns) betweenRuns();
        run("Gen");
        SetMacroClock({});
        return outcome();
    }

    // Whether the macro compiles (SONST twice ... does not: no case).
    bool compiles(const QStringList& lines) {
        gen->Pgm.clear();
        for (const QString& l : lines) gen->Pgm << "-" + l;
        TMacroCompiler compiler;
        compiler.CompileMacros(1);
        return compiler.ErrorCode == 0;
    }

    TPSObj* gen = nullptr;
    std::function<void()> afterCompile;
    std::function<void()> betweenRuns;
};

// The seeds of the generated cases; ARVENT_DECODED_SEEDS="first-last" runs others (many more
// when the interpreter changes).
std::pair<unsigned, unsigned> Seeds(unsigned last) {
    const QStringList range = qEnvironmentVariable("ARVENT_DECODED_SEEDS").split('-');
    if (range.size() == 2) return {range[0].toUInt(), range[1].toUInt()};
    return {1, last};
}

TEST_F(DecodedTest, GeneratedMacrosEndAsInTheByteInterpreter) {
    SetFixedNow(EncodeDate(2024, 3, 1) + 0.5);
    int compared = 0;
    const auto [first, last] = Seeds(2000);
    for (unsigned seed = first; seed <= last; ++seed) {
        const QStringList lines = MacroGenerator(seed).Macro();
        if (!compiles(lines)) continue;
        const QStringList bytes = runBothTimes(lines, false);
        const QStringList decoded = runBothTimes(lines, true);
        ASSERT_EQ(decoded, bytes) << "seed " << seed << ":\n" << lines.join('\n').toStdString();
        ++compared;
    }
    EXPECT_GT(compared, static_cast<int>(last - first) / 2);
}

// Arithmetic the compiler never writes, as damaged code has it: operators and parentheses
// replaced by others or by a byte the arithmetic steps over, so that parentheses stay open or
// close at the outer level, operators follow one another and an operand overwrites the one
// before.
TEST_F(DecodedTest, DamagedArithmeticEndsAsInTheByteInterpreter) {
    SetFixedNow(EncodeDate(2024, 3, 1) + 0.5);
    int compared = 0;
    const auto [first, last] = Seeds(1500);
    for (unsigned seed = first; seed <= last; ++seed) {
        const QStringList lines = MacroGenerator(seed).Macro();
        if (!lines.join(' ').contains(":=") || !compiles(lines)) continue;
        afterCompile = [this, seed] {
            std::mt19937 rng(seed);
            QByteArray& code = gen->Code;
            for (int p = 0; p + 1 < code.size(); ++p) {
                if (code[p] != '|' || code[p + 1] != Tok::Expression) continue;
                for (int q = p + 2; q < code.size() && code[q] != Tok::Statement;) {
                    if (code[q] == '&') {
                        q += 3;
                        continue;
                    }
                    if (QByteArrayView("*/+-()").contains(code[q]) && rng() % 3 == 0)
                        code[q] = "*/+-()x"[rng() % 7];
                    ++q;
                }
            }
        };
        const QStringList bytes = runBothTimes(lines, false);
        const QStringList decoded = runBothTimes(lines, true);
        ASSERT_EQ(decoded, bytes) << "seed " << seed << ":\n" << lines.join('\n').toStdString();
        ++compared;
    }
    EXPECT_GT(compared, static_cast<int>(last - first) / 2);
}

// The decoded form is kept while the code and the table stay; a symbol that meanwhile holds
// another class of value is read as the byte interpreter reads it now, not as it was decoded.
TEST_F(DecodedTest, SymbolsOfAnotherClassEndAsInTheByteInterpreter) {
    SetFixedNow(EncodeDate(2024, 3, 1) + 0.5);
    int compared = 0;
    const auto [first, last] = Seeds(1000);
    for (unsigned seed = first; seed <= last; ++seed) {
        const QStringList lines = MacroGenerator(seed).Macro();
        if (!compiles(lines)) continue;
        betweenRuns = [this, seed] {
            std::mt19937 rng(seed);
            for (const char* name : {"GEN.A", "GEN.B", "GEN.C", "GEN.N", "GEN.R", "GEN.G", "GEN.K",
                                     "GEN.Z", "GEN.S", "GEN.U"}) {
                if (rng() % 2) continue;
                TVariable& var = SymbolTable.Objects(sym(name));
                double r = 0;
                int32_t i = 0;
                engine->Macros->GetVarValue(sym(name), r, i);
                switch (rng() % 5) {
                    case 0:
                        var = TVarInt{.Value = i, .ObjIdx = -1};
                        break;
                    case 1:
                        var = TVarReal{.Value = r + 0.5, .Decimals = 1, .ObjIdx = -1};
                        break;
                    case 2:
                        var = TVarUser{
                            .TypeName = "Licht", .MaxState = 1, .State = i & 1, .ObjIdx = -1};
                        break;
                    case 3:
                        var = TVarStr{.TypeName = "Z", .Value = "7", .ObjIdx = -1};
                        break;
                    default:
                        var = TVarTime{.TypeName = "Uhr", .Value = 0.25};
                        break;
                }
            }
        };
        const QStringList bytes = runBothTimes(lines, false);
        const QStringList decoded = runBothTimes(lines, true);
        ASSERT_EQ(decoded, bytes) << "seed " << seed << ":\n" << lines.join('\n').toStdString();
        ++compared;
    }
    EXPECT_GT(compared, static_cast<int>(last - first) / 2);
}

// A state switched in a declared variable takes a short way in the decoded form: it ends as in
// the byte interpreter at the edges of the type and next to an object's state, and a change
// notifier hears the same changes in the same order, whether it watches or not.
TEST_F(DecodedTest, DeclaredStatesEndAsInTheByteInterpreter) {
    struct Watcher : TChangeNotifier {
        using TChangeNotifier::TChangeNotifier;
        QStringList heard;
        void NoteVariableChange(int s) override { heard << "var " + SymbolTable.Strings(s); }
        void NoteObjectChange(int o) override { heard << QString("obj %1").arg(o); }
    };
    gen->VarDef << Var("y", "Licht", "an") << Var("w", "Rolllade", "auf");
    add("Nachbar", "Makro", ' ', {"Gen.z:=an"});
    SetFixedNow(EncodeDate(2024, 3, 1) + 0.5);
    const QStringList cases[] = {
        {"z:=an", "z:=aus", "z:=an"},
        {"z:=aus", "z:=aus"},
        {"z:=an", "y:=aus", "y:=z", "z:=y"},
        {"z:=2", "y:=-1", "z:=-10"},
        {"z:=1", "z:=0", "z:=1"},
        {"Lampe:=an", "z:=Lampe", "Lampe:=aus", "z:=aus"},
        {"z:=an", "Lampe:=z", "Lampe:=an"},
        {"z:=Rollo", "w:=z", "z:=an"},
        {"z:=an", "Makro ausführen Nachbar", "z:=aus"},
        {"Lampe einschalten", "z:=Lampe", "Lampe ausschalten"},
        {"WENN z=an DANN", "z:=aus", "SONST", "z:=an", "ENDEWENN"},
    };
    int compared = 0, heard = 0;
    for (const bool watching : {false, true}) {
        Watcher watcher(&watching);
        afterCompile = [&] {
            engine->Notifier = &watcher;
            watcher.heard.clear();
        };
        for (const QStringList& lines : cases) {
            if (!compiles(lines)) continue;
            QStringList bytes = runBothTimes(lines, false) << "heard:" << watcher.heard;
            QStringList decoded = runBothTimes(lines, true) << "heard:" << watcher.heard;
            ASSERT_EQ(decoded, bytes) << lines.join('\n').toStdString();
            ++compared;
            heard += watcher.heard.size();
        }
        afterCompile = {};
        if (!watching) EXPECT_EQ(heard, 0);
    }
    EXPECT_GE(compared, 14);
    EXPECT_GT(heard, 0);
}

// Sums and differences of integers into an integer add up in 64 bits in the decoded form: they
// end as the byte interpreter's doubles do where a sum leaves the 32-bit range on the way or at
// the end, where the value stays, and where a macro that sends every assignment assigns an
// object its own value.
TEST_F(DecodedTest, IntegerSumsEndAsInTheByteInterpreter) {
    SetFixedNow(EncodeDate(2024, 3, 1) + 0.5);
    const QStringList cases[] = {
        {"Zaehler:=Zaehler+1", "Zaehler:=Zaehler+1", "n:=Zaehler-c"},
        {"n:=k+k"},                  // beyond 32 bits: 0
        {"n:=k+k-k", "a:=c-k-k+k"},  // beyond on the way only
        {"k:=k+k", "n:=0-k-k"},
        {"n:=a-a", "Zaehler:=Zaehler+0"},  // unchanged
        {"n:=(a+b)-(c+a)", "Zaehler:=Zaehler-a+b-c"},
        {"Zaehler:=Zaehler+1", "Makro ausführen Helfer", "n:=Zaehler+n"},
    };
    for (const bool sendsAll : {false, true}) {
        gen->SndZuw = sendsAll;
        for (const QStringList& lines : cases) {
            ASSERT_TRUE(compiles(lines)) << lines.join('\n').toStdString();
            const QStringList bytes = runBothTimes(lines, false);
            const QStringList decoded = runBothTimes(lines, true);
            ASSERT_EQ(decoded, bytes) << sendsAll << "\n" << lines.join('\n').toStdString();
        }
    }
}

// A sum or difference of two integers ("n:=n+1") is decoded with both operands in the
// instruction: at the edges of the 32-bit range, in either order and into an object's value, it
// ends as the byte interpreter's doubles do.
TEST_F(DecodedTest, IntegerPairsAtTheLimitsEndAsInTheByteInterpreter) {
    SetFixedNow(EncodeDate(2024, 3, 1) + 0.5);
    gen->VarDef << Var("m", "Zahl", "2147483647") << Var("l", "Zahl", "-2147483648")
                << Var("e", "Zahl", "1");
    const QStringList cases[] = {
        {"n:=m+e", "a:=e+m", "b:=l-e", "c:=e-l"},                      // beyond the range: 0
        {"n:=m-l", "a:=l+l", "b:=m+l"},                                // beyond, and back in
        {"n:=m-e", "n:=n+e", "a:=l+e", "a:=a-e", "m:=m+e", "l:=l-e"},  // to the edge, beyond
        {"Zaehler:=m+Zaehler", "Zaehler:=Zaehler+e", "Zaehler:=Zaehler-l"},
        // Constants as the second operand, and 0 minus the edges (0 - l leaves the range).
        {"n:=m+1", "a:=l-1", "b:=0-l", "c:=l-0", "Zaehler:=0-m"},
        {"n:=0-m", "n:=n-1", "a:=n-1", "b:=n+m", "c:=m-m"},
        // An overflow to 0 of a variable that holds 0 changes nothing; of an object it is sent.
        {"n:=0", "n:=m+m", "Zaehler:=0", "Zaehler:=l+l"},
        // A real in the sum takes the arithmetic's rounding at the edges.
        {"n:=m+r", "a:=l-r", "b:=(m-r)", "c:=l+r"},
    };
    for (const QStringList& lines : cases) {
        ASSERT_TRUE(compiles(lines)) << lines.join('\n').toStdString();
        ASSERT_EQ(SymbolTable.As<TVarInt>(sym("GEN.L"))->Value, INT32_MIN);
        const QStringList bytes = runBothTimes(lines, false);
        const QStringList decoded = runBothTimes(lines, true);
        ASSERT_EQ(decoded, bytes) << lines.join('\n').toStdString();
    }
}

// A counter of two operands reads each of them as it is now: an operand or a target that holds
// another class of value since the decode (a real, a state, a text, a time) ends as in the byte
// interpreter, in either order and into an object's value.
TEST_F(DecodedTest, IntegerPairsOfAnotherClassEndAsInTheByteInterpreter) {
    SetFixedNow(EncodeDate(2024, 3, 1) + 0.5);
    const QStringList lines{"n:=n+a", "b:=a-b", "c:=(c-c)", "Zaehler:=Zaehler+a", "a:=b+a"};
    ASSERT_TRUE(compiles(lines));
    const std::function<TVariable(int32_t)> classes[] = {
        [](int32_t i) -> TVariable {
            return TVarReal{.Value = i + 0.5, .Decimals = 1, .ObjIdx = -1};
        },
        [](int32_t i) -> TVariable {
            return TVarUser{.TypeName = "Licht", .MaxState = 1, .State = i & 1, .ObjIdx = -1};
        },
        [](int32_t) -> TVariable { return TVarStr{.TypeName = "Z", .Value = "7", .ObjIdx = -1}; },
        [](int32_t) -> TVariable { return TVarTime{.TypeName = "Uhr", .Value = 0.25}; },
    };
    for (const char* name : {"GEN.N", "GEN.A", "GEN.B", "GEN.C"}) {
        for (const auto& make : classes) {
            betweenRuns = [&] {
                double r = 0;
                int32_t i = 0;
                engine->Macros->GetVarValue(sym(name), r, i);
                SymbolTable.Objects(sym(name)) = make(i);
            };
            const QStringList bytes = runBothTimes(lines, false);
            const QStringList decoded = runBothTimes(lines, true);
            ASSERT_EQ(decoded, bytes) << name << " as " << SymbolTable.Objects(sym(name)).index();
        }
    }
}

// The decoded changes share a stamp while the macro clock reads the same, but not across window
// messages: a change after them, within the same run of statements between two clock readings,
// is stamped anew. Both loops, with the wall clock and the macro clock as they are.
TEST_F(DecodedTest, ChangesAfterWindowMessagesAreStampedAnew) {
    ResetClock();
    SetMacroClock({});
    gen->VarDef << Var("w", "Zahl", "0");
    gen->Pgm = QStringList{"-Zaehler:=Zaehler+1", "-Start:",       "-n:=n+1",
                           "-WENN w=0 DANN",      "-GEHEZU Start", "-ENDEWENN",
                           "-Zaehler:=Zaehler+1"};
    compile();
    TPSObj* zaehler = obj("Zaehler");
    const auto stamp = [&] { return engine->Macros->GetVarAsTime(zaehler->Run.CtSym); };
    for (const bool decodedRun : {false, true}) {
        engine->Macros->UseDecodedCode = decodedRun;
        engine->Macros->ProcessEventsBetweenStatements = true;
        engine->Macros->SetVarValue(sym("ZAEHLER.ZAEHLER"), 0, 0, kNoQueueNoSend);
        engine->Macros->SetVarValue(sym("GEN.W"), 0, 0, kNoQueueNoSend);
        services = RecordingServices();
        // Posted again until the macro's first change is made; then it waits for the coarse clock's
        // next tick and lets the macro go on.
        TDateTime first = 0, later = 0;
        std::function<void()> post = [&] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&] {
                    if (engine->Macros->GetVarInt(sym("ZAEHLER.ZAEHLER")) == 0) return post();
                    first = stamp();
                    while ((later = CoarseNow()) <= first) QThread::usleep(100);
                    engine->Macros->SetVarValue(sym("GEN.W"), 1, 1, kNoQueueNoSend);
                },
                Qt::QueuedConnection);
        };
        post();
        run("Gen");
        EXPECT_EQ(services.statusTexts, QStringList{}) << decodedRun;  // no time-out
        EXPECT_EQ(engine->Macros->GetVarInt(sym("ZAEHLER.ZAEHLER")), 2) << decodedRun;
        EXPECT_GT(first, 0) << decodedRun;
        EXPECT_GE(stamp(), later) << decodedRun;
        EXPECT_LE(stamp(), Now()) << decodedRun;
    }
}

// A chain starts with a stamp of its own: a clock replaced between two chains (as a test or the
// run's own clock does) stamps the next chain's first change, also within the same reading of
// the macro clock as the last change of the chain before.
TEST_F(DecodedTest, AChainStartsWithAStampOfItsOwn) {
    ResetClock();
    SetMacroClock({});
    gen->Pgm = QStringList{"-Zaehler:=Zaehler+1"};
    compile();
    engine->Macros->UseDecodedCode = true;
    engine->Macros->ProcessEventsBetweenStatements = false;
    TPSObj* zaehler = obj("Zaehler");
    const auto stamp = [&] { return engine->Macros->GetVarAsTime(zaehler->Run.CtSym); };
    const TDateTime fixed = EncodeDate(2024, 3, 1) + 0.5;
    for (int round = 0; round < 20; ++round) {
        ResetClock();
        run("Gen");
        EXPECT_GT(stamp(), fixed) << round;  // the wall clock's
        SetFixedNow(fixed);
        run("Gen");
        EXPECT_EQ(stamp(), fixed) << round;
    }
    ResetClock();
    EXPECT_EQ(engine->Macros->GetVarInt(sym("ZAEHLER.ZAEHLER")), 40);
}

// The table grows under a running decoded macro (the message processing compiles and adds
// constants): its rows move, and the counters after it read and write the symbols the decoder
// found at their new place.
TEST_F(DecodedTest, TableGrownUnderARunningMacroIsReadWhereItIsNow) {
    SetMacroClock({});
    gen->VarDef << Var("w", "Zahl", "0");
    gen->Pgm = QStringList{"-Start:",   "-n:=n+1", "-WENN w=0 DANN",      "-GEHEZU Start",
                           "-ENDEWENN", "-a:=a+b", "-Zaehler:=Zaehler-c", "-b:=(w+b)",
                           "-c:=a-c"};
    compile();
    const int before = SymbolTable.Count();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            for (int i = 0; i < 4 * before + 64; ++i) SymbolTable.AddIntConst(1000000 + i);
            engine->Macros->SetVarValue(sym("GEN.W"), 1, 1, kNoQueueNoSend);
        },
        Qt::QueuedConnection);
    run("Gen");
    EXPECT_EQ(services.statusTexts, QStringList{});  // no time-out
    EXPECT_GT(SymbolTable.Count(), 4 * before);
    EXPECT_EQ(engine->Macros->GetVarInt(sym("GEN.A")), 3);
    EXPECT_EQ(engine->Macros->GetVarInt(sym("ZAEHLER.ZAEHLER")), 3);
    EXPECT_EQ(engine->Macros->GetVarInt(sym("GEN.B")), 3);
    EXPECT_EQ(engine->Macros->GetVarInt(sym("GEN.C")), 6);
}

// The decoded form is made once and made again when the code changes under it.
TEST_F(DecodedTest, ChangedCodeIsDecodedAgain) {
    const QStringList lines{"n:=n+1", "a:=n"};
    gen->Pgm.clear();
    for (const QString& l : lines) gen->Pgm << "-" + l;
    compile();
    run("Gen");
    EXPECT_EQ(engine->Macros->GetVarInt(sym("GEN.A")), 1);
    // The first statement's arithmetic becomes "n:=n-1" in place.
    const int minus = static_cast<int>(gen->Code.indexOf("+&"));
    ASSERT_GT(minus, 0);
    gen->Code[minus] = '-';
    run("Gen");
    EXPECT_EQ(engine->Macros->GetVarInt(sym("GEN.A")), 0);
}

}  // namespace
