// A small project for the compiler tests and a readable notation for token and code bytes.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <memory>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "engine/Compile.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/Text1252.h"

// "BD B4 &6 B9 ( %2 ) x": two hex digits are a byte, "&n" and "%n" an operand, anything else
// its own characters. Token strings carry operands as five digits, code as 16-bit LE.
inline QByteArray Bytes(const char* notation, bool code) {
    QByteArray out;
    for (const QString& word : QString::fromLatin1(notation).split(' ', Qt::SkipEmptyParts)) {
        if ((word[0] == '&' || word[0] == '%') && word.size() > 1) {
            const int n = word.mid(1).toInt();
            out.append(word[0].toLatin1());
            if (code) {
                out.append(static_cast<char>(n & 0xFF));
                out.append(static_cast<char>(n >> 8));
            } else {
                out.append(QByteArray::number(n).rightJustified(5, '0'));
            }
            continue;
        }
        bool ok = false;
        const int b = word.toInt(&ok, 16);
        if (word.size() == 2 && ok)
            out.append(static_cast<char>(b));
        else
            out.append(word.toLatin1());
    }
    return out;
}
inline QByteArray Tokens(const char* n) {
    return Bytes(n, false);
}
inline QByteArray Code(const char* n) {
    return Bytes(n, true);
}

// Objects, in this order, and their symbols:
//   0 Flur   (Makro)          CT 0, FLUR 1, # 2, FLUR.ZEITTABELLE 3, FLUR.TEXT 4
//   1 Lampe  (Licht, U)       5, 6, 7
//   2 Licht  (Licht, U)       8, 9, 10
//   3 Zahl1  (Zahl, Z)        11, 12, 13
//   4 Rollo  (Licht, U)       14, 15, 16
// Constants made from macro text start at 17.
class CompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        ResetEngineGlobals();
        BuildModuleCatalog();
        FillBaseTypeList();
        InitStatementWords();
        flur = add("Flur", "Makro", ' ');
        flur->VarDef << Var("Zeittabelle", "Schalter", "") << Var("Text", "Zeichen", "");
        add("Lampe", "Licht", 'U');
        add("Licht", "Licht", 'U');
        add("Zahl1", "Zahl", 'Z');
        add("Rollo", "Licht", 'U')->ObjTypO = 20;
    }
    void TearDown() override {
        TestPort().Reset();
        ResetEngineGlobals();
        ResetModelGlobals();
    }

    static QString Var(const QString& name, const QString& type, const QString& initial) {
        return name.leftJustified(20) + type.leftJustified(20) + initial.leftJustified(20);
    }
    TPSObj* add(const QString& name, const QString& type, char kind) {
        PPSObj h = CreateObject(name);
        h->Typ = type;
        h->OArt = kind;
        return h.Get();
    }
    // Number objects N0, N1 ... put straight into the list: the name check of CreateObject is
    // quadratic, and these tests need thousands of them.
    static void addNumberObjects(int count) {
        for (int i = 0; i < count; ++i) {
            auto obj = std::make_unique<TPSObj>();
            obj->ObjName = QString("N%1").arg(i);
            obj->Typ = "Zahl";
            obj->OArt = 'Z';
            PPSObj h = PPSObj::Make(std::move(obj));
            h->Handle = h;
            ObjectList.AddObject(h->ObjName, h);
        }
    }
    static QStringList Pgm(std::initializer_list<const char*> lines) {
        QStringList out;
        for (const char* l : lines) out << FromAnsi(QByteArray("-") + l);
        return out;
    }

    // Declares the project's symbols (an empty compile) and makes Flur current.
    void declare() {
        compiler.CompileMacros(1);
        ASSERT_EQ(compiler.ErrorCode, 0);
        compiler.IndexObjects();
        compiler.SetCurrentObject(flur, 0);
    }
    // One line of Flur translated in mode 1; the token string or the negative result.
    int translate(const char* line, QByteArray& out, int mode = 1) {
        out = line;
        int pos = 0;
        return compiler.TranslateStatement(mode, 0, pos, out);
    }
    int compileFlur(std::initializer_list<const char*> lines) {
        flur->Pgm = Pgm(lines);
        compiler.CompileMacros(1);
        return compiler.ErrorCode;
    }
    QString constant(int index) {
        const auto* s = SymbolTable.As<TVarStr>(index);
        return s ? s->Value : QStringLiteral("<none>");
    }

    TMacroCompiler compiler;
    TPSObj* flur = nullptr;
};

// Readable failure messages for Qt strings.
inline void PrintTo(const QByteArray& s, std::ostream* os) {
    *os << '"' << s.toHex(' ').toStdString() << '"';
}
