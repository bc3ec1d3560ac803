// The display step's part of the send decision: which change flags of an object become its send
// request, and the object without display that keeps the request its setter left.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/RunTick.h"

namespace {

class SendDecisionTest : public EngineTest {};

TEST_F(SendDecisionTest, ChangeFlagsBecomeTheSendRequest) {
    struct Case {
        const char* what;
        bool used;
        uint8_t changed, noSend, redraw;
        int16_t hdwTyp;
        uint8_t requestBefore, requestAfter;
    };
    // what, used, Changed, ChangedNoSend, RedrawReq, HdwTyp, SendReq before and after
    const Case cases[] = {
        {"a changed actor is sent", true, 1, 0, 0, 1, 0, 1},
        {"a changed input and output is sent", true, 1, 0, 0, 3, 0, 1},
        {"a change without send withdraws", true, 1, 1, 0, 1, 1, 0},
        {"a changed sensor keeps a request", true, 1, 0, 0, 2, 1, 1},
        {"a changed sensor is not asked to send", true, 1, 0, 0, 2, 0, 0},
        {"a redraw without change keeps the request", true, 0, 0, 1, 1, 1, 1},
        {"a redraw after a value without send withdraws", true, 0, 1, 1, 1, 1, 0},
        {"nothing to show keeps the request", true, 0, 0, 0, 1, 1, 1},
        {"without display the setter's request stays", false, 1, 1, 0, 1, 1, 1},
    };
    add("Licht", "Licht", kArtStates);
    compile();
    TPSObj* o = obj("Licht");
    const int index = ObjectList.IndexOf("Licht");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        o->Used = c.used;
        o->Run.Changed = c.changed;
        o->Run.ChangedNoSend = c.noSend;
        o->Run.RedrawReq = c.redraw;
        o->HdwTyp = c.hdwTyp;
        o->Run.SendReq = c.requestBefore;
        engine->Tick->UpdateObjectDisplay(index);
        EXPECT_EQ(o->Run.SendReq, c.requestAfter);
    }
}

}  // namespace
