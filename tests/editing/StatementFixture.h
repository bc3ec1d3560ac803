// A small project of every object kind the statement dialogs know, and the macro compiler run
// over menu lines: a statement line is put into the macro of "Flur" as a "-&" line and the whole
// project compiled.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>

#include "ModalDriver.h"
#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "editing/EditingGlobals.h"
#include "editing/EditingReset.h"
#include "engine/Compile.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "model/Catalogue.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"

class StatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        ResetEngineGlobals();
        ResetEditingGlobals();
        BuildModuleCatalog();
        FillBaseTypeList();
        InitStatementWords();
        flur = add("Flur", "Makro", ' ', 0, 0);
        add("Taster", "Makro", ' ', 0, 0);
        add("Lampe", "Licht", 'U', 1, 1)->OTypInfo = QStringLiteral("Licht;1Z:aus;2Z:an");
        add("Licht_Flur", "Licht", 'U', 1, 1)->OTypInfo = QStringLiteral("Licht;1Z:aus;2Z:an");
        add("Kanal", "Licht", 'U', 2, 1)->OTypInfo = QStringLiteral("Licht;1Z:aus;2Z:an");
        add("Kanal2", "Licht", 'U', 2, 1)->OTypInfo = QStringLiteral("Licht;1Z:aus;2Z:an");
        add("Schalter", "ASchalter", 'U', 9, 0)->OTypInfo = QStringLiteral("x;1Z:aus;2Z:an");
        add("Rollo", "Rollo", 'U', 20, 1)->OTypInfo =
            QStringLiteral("Rollo;1Z:offen;2Z:zu;3Z:halb");
        add("Markise", "Rollo", 'U', 20, 1)->OTypInfo =
            QStringLiteral("Rollo;1Z:offen;2Z:zu;3Z:halb");
        add("Anzeige", "Zeichen", 'S', 30, 0);
        add("Dimmer", "Dimmer", 'Z', 51, 1);
        add("Dimmer_Bad", "Dimmer", 'Z', 51, 1);
        add("Heizung", "TQW25k-Raumregler", 'Z', 52, 1);
        add("Heizung2", "TQW25k-Raumregler", 'Z', 52, 1);
        add("Aussen", "TempSensor", 'Z', 53, 2);
        add("Innen", "TempSensor", 'Z', 53, 2);
        add("Melder", "Zahl", 'Z', 711, 1);
        add("Kontakt", "ASensor", 'U', 4, 2)->OTypInfo = QStringLiteral("x;1Z:aus;2Z:an");
        add("Zahl1", "Zahl", 'Z', 0, 0);
    }
    void TearDown() override {
        TestPort().Reset();
        ResetEditingGlobals();
        ResetEngineGlobals();
        ResetModelGlobals();
        ResetSettings();
    }

    TPSObj* add(const QString& name, const QString& type, char kind, int16_t code, int16_t hdwTyp) {
        PPSObj h = CreateObject(name);
        h->Typ = type;
        h->OArt = kind;
        h->ObjTypO = code;
        h->HdwTyp = hdwTyp;
        return h.Get();
    }
    static PPSObj obj(const QString& name) {
        const int i = ObjectList.IndexOf(name);
        return i >= 0 ? ObjectList.Objects(i) : PPSObj();
    }
    // The macro of Flur as these program lines, compiled with the project: the error code (0
    // when it compiles) and, on an error, the line it names.
    int compile(const QStringList& pgm, int* errorLine = nullptr) {
        flur->Pgm = pgm;
        ResetEngineGlobals();
        TMacroCompiler compiler;
        compiler.CompileMacros(1);
        if (errorLine) *errorLine = compiler.ErrorLine;
        return compiler.ErrorCode;
    }
    int compileStatement(const QString& statement) {
        return compile({QStringLiteral("-&") + statement});
    }

    TPSObj* flur = nullptr;
};
