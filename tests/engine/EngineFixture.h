// A small project compiled from macro text and run by the engine without a window: objects are
// added with their macro lines and variables, compiled, linked as a run start links them, and
// their macros run through `TIntRun`.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "engine/Compile.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "engine/IntRunEngine.h"
#include "model/Catalogue.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/Text1252.h"

// Records what the engine's services were asked to do.
struct RecordingServices : TEngineServices {
    QStringList messages;
    QStringList statusTexts;
    int beeps = 0;
    void ShowMessage(const QString& text, int) override { messages << text; }
    void ShowStatusText(const QString& text) override { statusTexts << text; }
    void Beep(unsigned) override { ++beeps; }
    // Sunrise and sunset at fixed times of day, whatever the date.
    TDateTime sunrise = 0, sunset = 0;
    TDateTime SunTime(int kind, TDateTime) override {
        return kind == kSunKindRise ? sunrise : sunset;
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        ResetEngineGlobals();
        BuildModuleCatalog();
        FillBaseTypeList();
        InitStatementWords();
        TestPort().AnswerBox = [this](const TBoxRequest& r) {
            boxes << r.text;
            return boxAnswer;
        };
    }
    void TearDown() override {
        engine.reset();
        TestPort().Reset();
        ResetEngineGlobals();
        ResetModelGlobals();
    }

    static QString Var(const QString& name, const QString& type, const QString& initial) {
        return name.leftJustified(20) + type.leftJustified(20) + initial.leftJustified(20);
    }
    TPSObj* add(const QString& name, const QString& type = "Makro", char kind = ' ',
                QStringList lines = {}) {
        PPSObj h = CreateObject(name);
        h->Typ = type;
        h->OArt = kind;
        for (QString& l : lines) l = "-" + l;
        h->Pgm = lines;
        return h.Get();
    }

    // Compiles the project and prepares the engine as a run start does.
    void compile() {
        TMacroCompiler compiler;
        compiler.CompileMacros(1);
        ASSERT_EQ(compiler.ErrorCode, 0)
            << "object " << compiler.ErrorObject << " line " << compiler.ErrorLine;
        engine = std::make_unique<TIntRun>(SymbolTable);
        engine->Services = &services;
        for (int i = 0; i < ObjectList.Count(); ++i) {
            PPSObj h = ObjectList.Objects(i);
            engine->RunObjectList.AddObject(ObjectList.Strings(i), h);
            h->Run.RunActiv = h->Activ;
            h->Run.RunVisi = h->Visi;
            h->Run.RedrawReq = 1;
            if (h->Run.OwnSym >= 0) {  // the run start links each own value to its object
                std::visit(
                    [i](auto& v) {
                        if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, TVarSpz> &&
                                      requires { v.ObjIdx; })
                            v.ObjIdx = static_cast<int16_t>(i);
                    },
                    SymbolTable.Objects(h->Run.OwnSym));
            }
        }
        engine->Macros->PrepareRunState();
    }
    void run(const QString& name) {
        engine->Macros->RunMacro(ObjectList.Objects(ObjectList.IndexOf(name)));
    }
    int sym(const QString& name) const { return SymbolTable.IndexOf(name); }
    QString text(const QString& name) { return engine->Macros->GetVarText(sym(name)); }
    TPSObj* obj(const QString& name) { return ObjectList.Objects(ObjectList.IndexOf(name)).Get(); }

    std::unique_ptr<TIntRun> engine;
    RecordingServices services;
    QStringList boxes;
    int boxAnswer = IdOk;
};
