// Random macros over the variables and objects of the differential test's project (object
// "Gen" with a, b, c, n, r, s, z, u, v, d, g, k; Zaehler, Lampe, Spur, Rollo, Helfer): the decoded
// form's differential test runs them, the compiler's output test compiles them.
#pragma once

#include <QString>
#include <QStringList>
#include <random>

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
