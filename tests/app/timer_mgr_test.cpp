#include "app/timer_mgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/director.h"

namespace {

struct Listener : TimeCallback {
    std::vector<int> frames;  // frame number of each firing
    std::vector<int> ids;
    int frame = 0;
    std::function<void(int)> onCall;
    void onTime(int id) override {
        frames.push_back(frame);
        ids.push_back(id);
        if (onCall) onCall(id);
    }
};

// Ticks the manager directly, counting frames for the listeners.
void Tick(std::vector<Listener*> listeners, float dt) {
    for (auto* l : listeners) ++l->frame;
    CTimerMgr::Instance()->tick(dt);
}

TEST(CTimerMgr, ThreeTenthsAtOneSixtiethFiresEveryEighteenthFrame) {
    Listener l;
    CTimerMgr::Instance()->addTimer(&l, 1, 0.3f);
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 18 * 5; ++i) Tick({&l}, dt);
    EXPECT_EQ(l.frames, (std::vector<int>{18, 36, 54, 72, 90}));
}

TEST(CTimerMgr, LongFrameIsCaughtUpOneFiringPerFrame) {
    Listener l;
    CTimerMgr::Instance()->addTimer(&l, 1, 0.3f);
    Tick({&l}, 1.0f);  // elapsed 1.0 -> 0.7
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 20; ++i) Tick({&l}, dt);
    // Frames 2 and 3 catch up (0.7 + dt -> 0.4 + dt, then 0.1 + 2dt). Ten
    // more frames make 0.3 in exact arithmetic; in single precision the sum
    // stays a hair below it, so the next firing is the eleventh.
    EXPECT_EQ(l.frames, (std::vector<int>{1, 2, 3, 14}));
}

TEST(CTimerMgr, DuplicateIdsAreIndependentAndRemovedFirstAddedFirst) {
    Listener l;
    CTimerMgr* mgr = CTimerMgr::Instance();
    mgr->addTimer(&l, 1, 0.1f);
    mgr->addTimer(&l, 1, 0.5f);
    mgr->addTimer(&l, 2, 0.1f);
    mgr->delTimer(&l, 1);  // the 0.1 s one
    Tick({&l}, 0.1f);
    EXPECT_EQ(l.ids, (std::vector<int>{2}));
    Tick({&l}, 0.4f);
    EXPECT_EQ(l.ids, (std::vector<int>{2, 1, 2}));
    mgr->delTimer(&l, 9);  // unknown id: nothing
    EXPECT_EQ(mgr->timerCount(&l), 2);
}

TEST(CTimerMgr, ChangesFromOnTimeApplyFromTheNextFrame) {
    Listener self, other;
    CTimerMgr* mgr = CTimerMgr::Instance();
    mgr->addTimer(&self, 1, 0.1f);
    mgr->addTimer(&other, 1, 0.1f);
    // self removes its own timer and the other's, and adds a new one.
    self.onCall = [&](int id) {
        if (id != 1) return;
        mgr->delTimer(&self, 1);
        mgr->delTimer(&other, 1);
        mgr->addTimer(&self, 2, 0.0f);
    };
    Tick({&self, &other}, 0.1f);
    EXPECT_EQ(self.ids, (std::vector<int>{1}));
    EXPECT_EQ(other.ids, (std::vector<int>{1})) << "collected before the removal";
    Tick({&self, &other}, 0.1f);
    EXPECT_EQ(self.ids, (std::vector<int>{1, 2}));
    EXPECT_EQ(self.frames, (std::vector<int>{1, 2})) << "the added timer waits for the next frame";
    EXPECT_EQ(other.ids.size(), 1u);
    mgr->delTimer(&self);
}

TEST(CTimerMgr, DestroyedListenerLeavesNoTimerAndGetsNoPendingCall) {
    CTimerMgr* mgr = CTimerMgr::Instance();
    auto victim = std::make_unique<Listener>();
    TimeCallback* address = victim.get();
    Listener killer;
    mgr->addTimer(victim.get(), 1, 0.1f);
    mgr->addTimer(&killer, 1, 0.1f);
    // Whichever address comes first, the victim is destroyed during the
    // calls of a frame in which it is due; it must not be called afterwards.
    killer.onCall = [&](int) { victim.reset(); };
    Tick({&killer}, 0.1f);
    EXPECT_EQ(mgr->timerCount(address), 0);
    mgr->delTimer(address);  // nothing left: no effect
    mgr->delTimer(&killer);
}

TEST(CTimerMgr, TicksWithTheEngineFrames) {
    Listener l;
    CTimerMgr::Instance()->addTimer(&l, 4, 0.05f);
    for (int i = 0; i < 6; ++i) engine::Director::getInstance()->drawScene(1.0f / 60.0f);
    EXPECT_EQ(l.ids, (std::vector<int>{4, 4}));
}

}  // namespace
