// The decoded form of macros against the byte interpreter, its reference: generated macros run
// both ways from the same start end with the same values, flags, errors, log lines, status texts
// and boxes. (The whole engine test program also runs once more through the byte interpreter.)
#include <functional>
#include <random>

#include "EngineFixture.h"

namespace {

class DecodedTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gen = add("Gen");
        gen->VarDef << Var("a", "Zahl", "1") << Var("b", "Zahl", "2") << Var("c", "Zahl", "-3")
                    << Var("n", "Zahl", "0") << Var("r", "Zahl", "0,50") << Var("s", "Zeichen", "")
                    << Var("z", "Licht", "aus") << Var("u", "Uhr", "01:00:00")
                    << Var("v", "Uhr", "22:00:00") << Var("d", "Datum", "01.03.24")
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
                        return QString("R %1 %2").arg(x.Value, 0, 'g', 17).arg(x.OldValue, 0, 'g', 17);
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
                       .arg(o->SendReq)
                       .arg(o->Changed)
                       .arg(o->ChangedNoSend)
                       .arg(o->Switched)
                       .arg(o->Resume)
                       .arg(o->ResumePos)
                       .arg(o->Waiting);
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
            o->SendReq = o->Changed = o->ChangedNoSend = o->Switched = 0;
            o->Resume = o->Waiting = 0;
            o->ResumePos = 0;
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

// Random macros over integer, real, state, text and time values: arithmetic with nesting (now and
// then too deep), copies, conditions with UND, ODER, NICHT and mixed operand kinds, blocks with
// SONST, jumps forward and back, calls, VERLASSEN and texts.
class MacroGenerator {
public:
    explicit MacroGenerator(unsigned seed) : rng_(seed) {}

    QStringList Macro() {
        QStringList lines;
        const int labels = pick(0, 3);
        const int count = pick(1, 14);
        int open = 0;
        for (int i = 0; i < count; ++i) {
            if (labels > 0 && pick(0, 4) == 0) lines << QString("L%1:").arg(pick(0, labels - 1));
            const int what = pick(0, 19);
            if (what < 7) {
                lines << target() + ":=" + expression(pick(0, 3));
            } else if (what < 9) {
                lines << target() + ":=" + operand();
            } else if (what < 12 && open < 3) {
                lines << "WENN " + condition() + " DANN";
                ++open;
            } else if (what < 13 && open > 0) {
                lines << (pick(0, 1) ? "SONST" : "ENDEWENN");
                if (lines.last() == "ENDEWENN") --open;
            } else if (what < 15 && labels > 0) {
                lines << QString("GEHEZU L%1").arg(pick(0, labels - 1));
            } else if (what < 16) {
                lines << QString("Spur:=Spur+\"%1\"").arg(QChar('a' + pick(0, 25)));
            } else if (what < 17) {
                // Each return from a call restarts the caller's time-out: no calls in loops.
                lines << (pick(0, 3) && labels == 0 ? "Makro ausführen Helfer" : "VERLASSEN");
            } else if (what < 18) {
                // Texts joined and copied, times copied, states set by name.
                static const char* other[] = {"s:=s+\"x\"", "u:=v",          "z:=aus",
                                              "z:=an",      "s:=Spur+\"y\"", "Spur:=s"};
                lines << other[pick(0, 5)];
            } else {
                lines << QString(pick(0, 1) ? "Lampe einschalten" : "Lampe ausschalten");
            }
        }
        while (open-- > 0) lines << "ENDEWENN";
        for (int l = 0; l < labels; ++l)
            if (!lines.contains(QString("L%1:").arg(l)))
                lines.insert(pick(0, static_cast<int>(lines.size())), QString("L%1:").arg(l));
        return lines;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    QString target() {
        static const char* targets[] = {"a", "b", "n", "r", "z", "Zaehler", "Lampe", "g", "k"};
        return targets[pick(0, 8)];
    }
    QString operand() {
        // Numbers, states, a text, a time and a system value, which the arithmetic reads through
        // the general getter.
        static const char* operands[] = {"a",     "b", "c",     "n", "r", "z", "Zaehler",
                                         "Lampe", "s", "Rollo", "g", "k", "u", "MONAT"};
        if (pick(0, 3) == 0) return QString::number(pick(0, 9));
        if (pick(0, 9) == 0) return QString("0,%1").arg(pick(1, 9));  // a real constant
        return operands[pick(0, 13)];
    }
    QString expression(int depth) {
        QString e = term(depth);
        for (int i = pick(0, 3); i > 0; --i) e += QString("+-*/")[pick(0, 3)] + term(depth);
        return e;
    }
    QString term(int depth) {
        if (depth > 0 && pick(0, 2) == 0) return "(" + expression(depth - 1) + ")";
        if (pick(0, 40) == 0) return QString(17, '(') + "a" + QString(17, ')');  // too deep
        return operand();
    }
    // Mostly numbers and states, now and then times, times and dates written as text, or texts.
    QString comparand() {
        static const char* times[] = {"u", "v", "d", "UHRZEIT", "DATUM", "ZEIT", "UHRZEIT5"};
        static const char* texts[] = {"\"08:00:00\"", "\"01.03.24\"", "\"\"", "s", "Spur"};
        if (pick(0, 3) != 0) return operand();
        return pick(0, 2) ? QString(times[pick(0, 6)]) : QString(texts[pick(0, 4)]);
    }
    QString condition() {
        static const char* ops[] = {"=", "<", ">", "<>", "<=", ">=", "=#", "=+"};
        QString c;
        for (int i = pick(0, 2); i >= 0; --i) {
            if (!c.isEmpty()) c += pick(0, 1) ? " UND " : " ODER ";
            if (pick(0, 4) == 0) c += "NICHT ";
            if (pick(0, 5) == 0)
                c += comparand() + " ZWISCHEN " + comparand() + " UND " + comparand();
            else
                c += comparand() + ops[pick(0, 7)] + comparand();
        }
        return c;
    }
    std::mt19937 rng_;
};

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
