/*
 * Checks in which order listeners hear a released Back key, and what happens when the list changes
 * while the key is being delivered. The tests join small recording listeners to the manager,
 * release the key through the engine's dispatcher and compare the shared log of "name:code"
 * entries. That log outlives a test, so a test that reads it clears it first. The manager is
 * shared too, so counts are compared with one taken earlier in the same test rather than with
 * fixed numbers.
 */
#include "ui/key_mgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/event/event_dispatcher.h"

namespace {

std::vector<std::string> g_heard;

// Logs the call first and then runs the hook, so the entry is there even when the hook changes the
// list or destroys another listener. The return value decides whether older listeners hear the key
// as well.
struct Key : KeyCallback {
    std::string name;
    bool consume;
    std::function<void()> onCall;
    Key(std::string n, bool c) : name(std::move(n)), consume(c) {}
    bool onKeyDown(int code) override {
        g_heard.push_back(name + ":" + std::to_string(code));
        if (onCall) onCall();
        return consume;
    }
};

void Back() {
    engine::Director::getInstance()->getEventDispatcher()->keyReleased(
        engine::EventKeyboard::KeyCode::Back);
}

TEST(CKeyMgr, NewestFirstUntilConsumed) {
    g_heard.clear();
    Key a("a", true), b("b", false);
    a.JoinKeyMgr();
    b.JoinKeyMgr();
    Back();
    // b joined last, so it hears the key first; it returns false, which lets a hear it too. Once b
    // consumes, the second release adds one entry: 2 + 1 = 3.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"b:6", "a:6"}));
    b.consume = true;
    Back();
    EXPECT_EQ(g_heard.back(), "b:6");
    EXPECT_EQ(g_heard.size(), 3u);
}

TEST(CKeyMgr, LeaveAndJoinDuringDeliveryWaitForItsEnd) {
    g_heard.clear();
    Key a("a", false), b("b", false), late("late", false);
    a.JoinKeyMgr();
    b.JoinKeyMgr();
    const int before = CKeyMgr::Instance()->listenerCount();
    b.onCall = [&] {
        b.LeaveKeyMgr();
        EXPECT_FALSE(b.IsJoinedKeyMgr()) << "the flag turns at once";
        EXPECT_EQ(CKeyMgr::Instance()->listenerCount(), before) << "the removal waits";
        late.JoinKeyMgr();
    };
    Back();
    EXPECT_EQ(g_heard, (std::vector<std::string>{"b:6", "a:6"})) << "late joined mid-delivery";
    // One listener left and one joined, so the total is the same although the members differ; the
    // next release proves which ones they are.
    EXPECT_EQ(CKeyMgr::Instance()->listenerCount(), before);  // b out, late in
    Back();
    EXPECT_EQ(g_heard, (std::vector<std::string>{"b:6", "a:6", "late:6", "a:6"}));
}

TEST(CKeyMgr, ListenerDestroyedDuringDeliveryIsNotCalled) {
    g_heard.clear();
    // On the heap, so that the hook can end its life in the middle of a delivery, before its turn
    // comes.
    auto* victim = new Key("victim", false);
    Key killer("killer", false);
    victim->JoinKeyMgr();
    killer.JoinKeyMgr();  // front: called first
    const int before = CKeyMgr::Instance()->listenerCount();
    killer.onCall = [&] {
        delete victim;  // leaves through its destructor
        victim = nullptr;
    };
    Back();
    EXPECT_EQ(g_heard, (std::vector<std::string>{"killer:6"}));
    EXPECT_EQ(CKeyMgr::Instance()->listenerCount(), before - 1);
}

TEST(CKeyMgr, ListenerMadeToLeaveDuringDeliveryIsStillCalled) {
    // It still exists and its removal waits for the end of the delivery, so
    // it hears the key being delivered, and only that one.
    g_heard.clear();
    Key leaver("leaver", false);
    Key first("first", false);
    leaver.JoinKeyMgr();
    first.JoinKeyMgr();
    const int before = CKeyMgr::Instance()->listenerCount();
    first.onCall = [&] { leaver.LeaveKeyMgr(); };
    Back();
    EXPECT_EQ(g_heard, (std::vector<std::string>{"first:6", "leaver:6"}));
    EXPECT_EQ(CKeyMgr::Instance()->listenerCount(), before - 1);
    // The hook would otherwise ask leaver to leave a second time.
    first.onCall = nullptr;
    Back();
    EXPECT_EQ(g_heard, (std::vector<std::string>{"first:6", "leaver:6", "first:6"}));
    first.LeaveKeyMgr();
}

TEST(CKeyMgr, ListenerJoinedAndDestroyedInOneDeliveryIsNotJoined) {
    g_heard.clear();
    Key host("host", false);
    host.JoinKeyMgr();
    const int before = CKeyMgr::Instance()->listenerCount();
    host.onCall = [&] {
        // Lives only as long as the hook runs, so its destructor must also cancel the join that is
        // still waiting. A join left pending would put a dangling pointer in the list.
        Key brief("brief", false);
        brief.JoinKeyMgr();
    };  // destroyed, still joined, before the delivery ends
    Back();
    EXPECT_EQ(CKeyMgr::Instance()->listenerCount(), before);
    host.onCall = nullptr;
    Back();  // would call the destroyed one
    EXPECT_EQ(g_heard, (std::vector<std::string>{"host:6", "host:6"}));
    host.LeaveKeyMgr();
}

TEST(CKeyMgr, LeavingWithoutJoiningChangesNothing) {
    Key a("a", false);
    const int before = CKeyMgr::Instance()->listenerCount();
    // Goes to the manager directly with a listener it has never held.
    CKeyMgr::Instance()->Leave(&a);
    EXPECT_EQ(CKeyMgr::Instance()->listenerCount(), before);
    {
        Key joined("j", false);
        joined.JoinKeyMgr();
        EXPECT_EQ(CKeyMgr::Instance()->listenerCount(), before + 1);
    }
    EXPECT_EQ(CKeyMgr::Instance()->listenerCount(), before) << "destructor leaves";
}

}  // namespace
