// The automation back end on a small running project: descriptions by position and name, setting
// values and starting macros as a client would, the special names, and the change list with its
// signal.
#include "engine/Automation.h"

#include <functional>

#include "RunFixture.h"
#include "engine/ObjValues.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"

namespace {
struct RecordingPort : TAutomationPort {
    QList<std::pair<int, int>> signals_;
    bool modal = false;
    void ChangeSignal(int index, int kind) override { signals_.append({index, kind}); }
    bool ModalWindowOpen() override { return modal; }
};

// The lists that show the project hear of a client's request through the model's observers.
struct ClientEditCount : TProjectObserver {
    int refills = 0;
    ClientEditCount() { AddProjectObserver(this); }
    ~ClientEditCount() override { RemoveProjectObserver(this); }
    void ProjectEdited(TProjectEdit edit, const QString&) override {
        if (edit == TProjectEdit::ClientEdit) ++refills;
    }
};

class AutomationTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        TPSObj* lampe = add("Lampe", "Licht", 'U');
        lampe->OTypInfo = "Licht;1Z:aus;1V:B0;2Z:an;2V:B1";
        lampe->OBez = "Flurlampe";
        TPSObj* stufe = add("Stufe", "Stufen", 'U');
        QString info = "Stufen;";
        for (int n = 1; n <= 11; ++n) info += QString("%1Z:s%1;").arg(n);
        stufe->OTypInfo = info;
        add("Zaehler", "Zahl", 'Z');
        TPSObj* alt = add("Alt", "Licht", 'U');
        alt->OTypInfo = lampe->OTypInfo;
        alt->Used = false;
        TPSObj* vars = add("Vars", "Undefiniert", ' ');
        vars->VarDef << Var("a", "Zahl", "1,50") << Var("b", "Zahl", "7")
                     << Var("e", "Uhr", "10:30");
        macro("Knopf", "k", kACodeEventsOnly);
        auto_ = std::make_unique<TAutomation>(engine->AutomationParts());
        auto_->Port = &port;
    }
    void TearDown() override {
        auto_.reset();
        RunTest::TearDown();
    }
    int index(const QString& name) { return ObjectList.IndexOf(name); }
    QString value(const QString& name) {
        QString v;
        auto_->GetObjVal(name, v);
        return v;
    }
    // Descriptions as a client passes them: every field holds something of its own.
    static TObjDescription passed(const QString& name = "x") {
        return {name, "typ", "bez", "val", "ausw", 99, 98, 97};
    }

    RecordingPort port;
    std::unique_ptr<TAutomation> auto_;
};

TEST_F(AutomationTest, DescriptionsByPositionAndNameOutsideAndDuringARun) {
    TObjDescription d = passed();
    EXPECT_EQ(auto_->GetObjValIdx(-1, d), 0);
    EXPECT_EQ(d.ObjNam, "");  // only the name is emptied
    EXPECT_EQ(d.ObjTyp, "typ");
    EXPECT_EQ(d.HdwTyp, 98);
    EXPECT_EQ(auto_->GetObjValIdx(ObjectList.Count(), d), 0);

    d = passed();
    ASSERT_EQ(auto_->GetObjValIdx(index("Lampe"), d), 1);
    EXPECT_EQ(d.ObjNam, "Lampe");
    EXPECT_EQ(d.ObjTyp, "Licht");
    EXPECT_EQ(d.ObjBez, "Flurlampe");
    EXPECT_EQ(d.ObjAusw, "aus;an;");
    EXPECT_EQ(d.ObjArt, 'U');
    EXPECT_EQ(d.HdwTyp, 0);
    EXPECT_EQ(d.ObjTypO, 0);
    EXPECT_EQ(d.ObjVal, "");  // no value outside a run

    d = passed("ALT");  // names are found without regard to case, and come back as stored
    EXPECT_EQ(auto_->GetObjValName(d), 1);
    EXPECT_EQ(d.ObjNam, "Alt");
    EXPECT_EQ(d.ObjTyp, "*NU");

    d = passed("Fehlt");
    EXPECT_EQ(auto_->GetObjValName(d), -1);
    EXPECT_EQ(d.ObjVal, "###");
    EXPECT_EQ(d.ObjTyp, "");
    EXPECT_EQ(d.ObjArt, 0);

    d = passed("*SERVER");  // a "*" name changes nothing
    EXPECT_EQ(auto_->GetObjValName(d), 0);
    EXPECT_EQ(d.ObjTyp, "typ");

    d = passed("Vars.a");  // a sub-value outside a run
    EXPECT_EQ(auto_->GetObjValName(d), 0);
    EXPECT_EQ(d.ObjVal, "");
    EXPECT_EQ(d.HdwTyp, 0);

    // An object created outside a run is found at its position at once.
    CreateObject("Neu");
    d = passed();
    EXPECT_EQ(auto_->GetObjValIdx(index("Neu"), d), 1);
    EXPECT_EQ(d.ObjNam, "Neu");

    ASSERT_EQ(start(), kStartRunning);
    engine->Macros->SetVarValue(obj("Lampe")->Run.OwnSym, 1, 1, kNoQueueNoSend);
    d = passed("lampe");
    EXPECT_EQ(auto_->GetObjValName(d), 1);
    EXPECT_EQ(d.ObjVal, "an");
    d = passed("Vars.a");
    EXPECT_EQ(auto_->GetObjValName(d), 1);
    EXPECT_EQ(d.ObjVal, "1,5");
    EXPECT_EQ(auto_->GetObjValName(d = passed("Vars.fehlt")), -1);
    EXPECT_EQ(d.ObjVal, "###");
}

TEST_F(AutomationTest, SettingValuesByPositionAndNameDuringARun) {
    EXPECT_EQ(auto_->SetObjValName("Lampe", "an"), 0);  // only during a run
    ASSERT_EQ(start(), kStartRunning);
    obj("Stufe")->GgeFrom = 0;
    obj("Stufe")->GgeTo = 100;
    struct Case {
        const char* name;
        const char* text;
        int result;
        const char* after;  // the value text read back
    };
    const Case cases[] = {
        {"Lampe", "an", 1, "an"},
        {"LAMPE", "halb", 0, "an"},  // no such state, no number
        {"Stufe", "s11", 1, "s11"},  // state numbers of two digits
        {"Stufe", "s2", 1, "s2"},
        {"Stufe", "55", 1, nullptr},  // a whole number within GgeFrom..GgeTo
        {"Stufe", "101", 0, nullptr},
        {"Zaehler", "12", 1, "12"},
        {"Vars.b", "8.0", 1, "8"},  // a variable takes a "." as decimal separator too
        {"Vars.e", "11:15", 1, "11:15:00"},
        {"Vars.e", "kein", -2, "11:15:00"},
        {"Vars.fehlt", "1", 0, nullptr},
        {"Fehlt", "1", -1, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(auto_->SetObjValName(c.name, c.text), c.result) << c.name << " " << c.text;
        if (c.after) {
            EXPECT_EQ(value(c.name), c.after) << c.name << " " << c.text;
        }
    }
    EXPECT_EQ(auto_->SetObjValIdx(index("Lampe"), "aus"), 1);
    EXPECT_EQ(value("Lampe"), "aus");
    EXPECT_EQ(auto_->SetObjValIdx(-5, "aus"), 0);
    EXPECT_EQ(auto_->SetObjValIdx(1 << 30, "aus"), 0);
    // A value set by a client is to be sent.
    EXPECT_TRUE(obj("Lampe")->Run.SendReq);
}

TEST_F(AutomationTest, StartingAMacroAndReadingItsResult) {
    EXPECT_EQ(auto_->RunMakro("Knopf"), -2);
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(auto_->RunMakro("Fehlt"), -1);
    EXPECT_EQ(auto_->RunMakro("knopf"), 1);
    tick();
    EXPECT_EQ(value("Spur"), "k");
}

// A client's name finds the object that has it now, through the edits of the object list, in a
// project large enough for lookups to answer from an index of the names. Each step's names are
// asked twice: once after the edit, once more when the index is sure to have been built.
TEST_F(AutomationTest, NamesFindTheirObjectThroughRenamesDeletionsAndReorders) {
    for (int i = 0; i < 100; ++i) add(QString("Wert%1").arg(i), "Zahl", 'Z');
    const auto renamed = [](const char* from, const char* to) {
        return [=] { RenameObject(*ObjectList.Objects(ObjectList.IndexOf(from)), to); };
    };
    const auto deleted = [](const char* name) {
        // A handle of its own: the list's row goes before the object is freed.
        return [=] { DeleteObject(PPSObj(ObjectList.Objects(ObjectList.IndexOf(name)))); };
    };
    struct Step {
        const char* edit;
        std::function<void()> apply;
        // a client's name -> the name of the object found ("" none)
        std::vector<std::pair<const char*, const char*>> names;
    };
    const Step steps[] = {
        {"as built", [] {}, {{"wert42", "Wert42"}, {"LAMPE", "Lampe"}, {"Leuchte", ""}}},
        {"renamed", renamed("Lampe", "Leuchte"), {{"lampe", ""}, {"LEUCHTE", "Leuchte"}}},
        {"renamed beyond ASCII",
         renamed("Wert42", "Küche"),
         {{"KÜCHE", "Küche"}, {"wert42", ""}, {"Wert43", "Wert43"}}},
        {"deleted", deleted("Wert7"), {{"wert7", ""}, {"Wert8", "Wert8"}, {"wert99", "Wert99"}}},
        {"sorted",
         [] { ObjectList.Sort(); },
         {{"wert99", "Wert99"}, {"Zaehler", "Zaehler"}, {"alt", "Alt"}, {"Wert0", "Wert0"}}},
        {"created again in another case",
         [] { CreateObject("WERT7"); },
         {{"wert7", "WERT7"}, {"wert8", "Wert8"}}},
        {"deleted the first", deleted("Alt"), {{"Alt", ""}, {"Stufe", "Stufe"}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.edit);
        step.apply();
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& [name, found] : step.names) {
                TObjDescription d = passed(name);
                EXPECT_EQ(auto_->GetObjValName(d), *found ? 1 : -1) << name;
                EXPECT_EQ(d.ObjNam, *found ? found : name) << name;
            }
        }
    }
    // During a run the names are those of the run's copy of the list.
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(auto_->RunMakro("KNOPF"), 1);
    EXPECT_EQ(auto_->RunMakro("Lampe"), -1);
    TObjDescription d = passed("leuchte");
    EXPECT_EQ(auto_->GetObjValName(d), 1);
    EXPECT_EQ(d.ObjNam, "Leuchte");
    EXPECT_EQ(d.ObjVal, "aus");
}

TEST_F(AutomationTest, ChangeListAndSignal) {
    ASSERT_EQ(start(), kStartRunning);
    QString list = "unberührt";
    EXPECT_EQ(auto_->Changes(), -1);
    EXPECT_EQ(auto_->ChangeList(list), -1);
    EXPECT_EQ(list, "unberührt");

    auto_->SetObjValName("*SERVER", "on");  // only "ON" switches it on
    EXPECT_EQ(auto_->Changes(), -1);
    auto_->SetObjValName("*SERVER ", "ON");  // trimmed of blanks
    EXPECT_EQ(auto_->Changes(), 0);

    auto_->SetObjValName("Lampe", "an");
    auto_->SetObjValName("Lampe", "an");  // the same value again is no change
    auto_->SetObjValName("Vars.b", "3");
    auto_->SetObjValName("!Zaehler", "5");  // silent: changed, but not listed
    EXPECT_EQ(value("Zaehler"), "5");
    auto_->SetObjValName("Lampe", "aus");
    EXPECT_EQ(auto_->Changes(), 2);
    EXPECT_TRUE(port.signals_.isEmpty());  // the signal is off until "*HANDLE"
    EXPECT_EQ(auto_->ChangeList(list), 2);
    EXPECT_EQ(list, "Lampe=\"aus\";VARS.B=\"3\";");
    EXPECT_EQ(auto_->ChangeList(list), 0);
    EXPECT_EQ(list, "");

    auto_->SetObjValName("*HANDLE", "5");
    auto_->SetObjValName("Zaehler", "6");
    auto_->SetObjValName("Vars.b", "4");
    auto_->SetObjValName("!Lampe", "an");
    const QList<std::pair<int, int>> expected = {{index("Zaehler"), 0},
                                                 {SymbolTable.IndexOf("VARS.B"), 1}};
    EXPECT_EQ(port.signals_, expected);
    auto_->SetObjValName("*HANDLE", "0");
    auto_->SetObjValName("Zaehler", "7");
    EXPECT_EQ(port.signals_.size(), 2);
    auto_->SetObjValName("*HANDLE", "kein");  // no number leaves the switch
    EXPECT_EQ(auto_->ChangeWindow, 0);
    // Tracking outlives the run; what changed in it does not.
    engine->Control->StopExecution();
    EXPECT_EQ(auto_->Changes(), 0);
}

// What a macro changes, its declared states included, reaches the change list and the signal
// while a client follows, through the decoded form as through the bytes; before, nothing is kept.
TEST_F(AutomationTest, MacroChangesReachAFollowingClient) {
    TPSObj* m = add("Schalter", "Makro", ' ', {"z:=an", "Lampe:=z", "z:=aus", "Vars.b:=8"});
    m->VarDef << Var("z", "Licht", "aus");
    ASSERT_EQ(start(), kStartRunning);
    QString list;
    run("Schalter");
    EXPECT_EQ(auto_->Changes(), -1);
    EXPECT_TRUE(port.signals_.isEmpty());
    auto_->SetObjValName("*SERVER", "ON");
    auto_->SetObjValName("*HANDLE", "5");
    const int z = SymbolTable.IndexOf("SCHALTER.Z");
    const int b = SymbolTable.IndexOf("VARS.B");
    for (const bool decoded : {true, false}) {
        engine->Macros->UseDecodedCode = decoded;
        auto_->SetObjValName("Lampe", "aus");
        auto_->SetObjValName("Vars.b", "7");
        auto_->ChangeList(list);
        port.signals_.clear();
        run("Schalter");
        EXPECT_EQ(auto_->ChangeList(list), 3) << decoded;
        EXPECT_EQ(list, "SCHALTER.Z=\"aus\";Lampe=\"an\";VARS.B=\"8\";") << decoded;
        const QList<std::pair<int, int>> expected = {{z, 1}, {index("Lampe"), 0}, {z, 1}, {b, 1}};
        EXPECT_EQ(port.signals_, expected) << decoded;
    }
}

TEST_F(AutomationTest, ProjectRequestsOnlyOutsideARunAndWithoutAModalWindow) {
    const int before = ObjectList.Count();
    ClientEditCount told;
    port.modal = true;
    EXPECT_EQ(auto_->SetObjValName("*CREATEOBJECT", "Heizstab;Desc=Stab"), -1);
    port.modal = false;
    EXPECT_EQ(auto_->SetObjValName("*createobject", "Heizstab;Desc=Stab"), 1);
    EXPECT_EQ(ObjectList.Count(), before + 1);
    EXPECT_EQ(told.refills, 1);
    EXPECT_EQ(auto_->GetObjCnt(), before + 1);
    EXPECT_EQ(auto_->SetObjValName("*DELETEOBJECT", "Heizstab"), 1);
    EXPECT_EQ(ObjectList.Count(), before);
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(auto_->SetObjValName("*CREATEOBJECT", "Heizstab;Desc=Stab"), -1);
    EXPECT_EQ(ObjectList.Count(), before);
    EXPECT_EQ(auto_->SetObjValName("*UNBEKANNT", "x"), 0);
}

TEST_F(AutomationTest, VariablesByPositionAndTheirChecks) {
    ASSERT_EQ(start(), kStartRunning);
    struct Case {
        const char* key;
        int kind;
        const char* type;
        const char* value;
    };
    const Case cases[] = {
        {"VARS.A", 3, "FLOAT", "1,50"},
        {"VARS.B", 2, "INT", "7"},
        {"VARS.E", 6, "Uhr", "10:30:00"},
        {"ALT.ALT", 1, "*NU", "vorher"},  // an unused object's own state: value untouched
    };
    for (const Case& c : cases) {
        TVarDescription d{"n", "t", "vorher", "a", 5, 5};
        const int sym = SymbolTable.IndexOf(c.key);
        ASSERT_GE(sym, 0) << c.key;
        EXPECT_EQ(auto_->GetVarValIdx(sym, d), c.kind) << c.key;
        EXPECT_EQ(d.VarNam, c.key);
        EXPECT_EQ(d.VarTyp, c.type) << c.key;
        EXPECT_EQ(d.VarVal, c.value) << c.key;
    }
    TVarDescription d;
    EXPECT_THROW(auto_->GetVarValIdx(-1, d), EAutomationIndex);
    EXPECT_THROW(auto_->GetVarValIdx(auto_->GetVarCnt(), d), EAutomationIndex);
    obj("Lampe")->OSysVars = "A=1;";
    QString sysVars = "vorher";
    EXPECT_EQ(auto_->GetObjSysVars(index("Lampe"), sysVars), 1);
    EXPECT_EQ(sysVars, "A=1;");
    EXPECT_THROW(auto_->GetObjSysVars(ObjectList.Count(), sysVars), EAutomationIndex);
    EXPECT_THROW(auto_->GetObjSysVars(-1, sysVars), EAutomationIndex);
}
}  // namespace
