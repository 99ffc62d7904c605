/*
 * Drives one Scheduler directly with chosen time steps and compares what its callbacks did with
 * what was expected. Callbacks made by record append a name to a shared log, so the order of calls
 * can be read as a list of strings; the others count or note a frame number. Addresses of the
 * targets elements are the identities under which callbacks are scheduled, paused and removed.
 * Time moves only through scheduler.update, so no result depends on the real clock.
 */
#include "engine/core/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace engine;

namespace {

// A scheduler of its own: these cases need no director.
class SchedulerTest : public ::testing::Test {
protected:
    std::function<void(float)> record(const std::string& name) {
        return [this, name](float) { log.push_back(name); };
    }
    Scheduler scheduler;
    std::vector<std::string> log;
    // Only the addresses matter; the tests never read the values.
    int targets[8] = {};
};

TEST_F(SchedulerTest, UpdatesRunByPriorityThenSchedulingOrder) {
    scheduler.scheduleUpdate(&targets[0], 1, false, record("p1 first"));
    scheduler.scheduleUpdate(&targets[1], -5, false, record("p-5"));
    scheduler.scheduleUpdate(&targets[2], 1, false, record("p1 second"));
    scheduler.scheduleUpdate(&targets[3], 0, false, record("p0"));
    // An interval of 0 is due on the very first tick, yet the timer is logged last, after even the
    // priority 1 updates.
    scheduler.schedule(record("timer"), &targets[4], 0.0f, false, "t");
    scheduler.update(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"p-5", "p0", "p1 first", "p1 second", "timer"}));
}

TEST_F(SchedulerTest, RemovalDuringATickTakesEffectAtOnce) {
    // The first update removes itself and the third; the third never runs.
    scheduler.scheduleUpdate(&targets[0], 0, false, [this](float) {
        log.push_back("a");
        scheduler.unscheduleUpdate(&targets[0]);
        scheduler.unscheduleUpdate(&targets[2]);
        // Timers run after the updates, so this one is removed before its turn and never reaches
        // the log.
        scheduler.unschedule("t", &targets[3]);
    });
    scheduler.scheduleUpdate(&targets[1], 0, false, record("b"));
    scheduler.scheduleUpdate(&targets[2], 0, false, record("c"));
    scheduler.schedule(record("timer"), &targets[3], 0.0f, false, "t");
    scheduler.update(0.016f);
    scheduler.update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));
    EXPECT_FALSE(scheduler.hasUpdate(&targets[2]));
}

TEST_F(SchedulerTest, AdditionDuringATickRunsFromTheNextTick) {
    scheduler.scheduleUpdate(&targets[0], 5, false, [this](float) {
        log.push_back("a");
        // The newcomer's priority of -1 puts it ahead of 5, so on the next tick "new" comes before
        // "a again".
        if (!scheduler.hasUpdate(&targets[1]))
            scheduler.scheduleUpdate(&targets[1], -1, false, record("new"));
        // Rescheduling yourself mid-tick keeps the running function alive.
        scheduler.scheduleUpdate(&targets[0], 5, false, record("a again"));
    });
    scheduler.update(0.016f);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    scheduler.update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "new", "a again"}));
}

TEST_F(SchedulerTest, IntervalsCarryTimeAndFireOncePerFrame) {
    std::vector<int> fired;
    int frame = 0;
    scheduler.schedule(
        [&](float dt) {
            fired.push_back(frame);
            EXPECT_FLOAT_EQ(dt, 0.3f);
        },
        &targets[0], 0.3f, false, "clock");
    // 0.3 s is 18 frames of 1/60 s, hence calls at 18, 36 and 54. dt is the interval, not the
    // frame time.
    for (frame = 1; frame <= 54; ++frame) scheduler.update(1.0f / 60);
    EXPECT_EQ(fired, (std::vector<int>{18, 36, 54}));

    // One long frame: fired once, then caught up on the next frames.
    fired.clear();
    // One call per update: 1.0 s leaves 0.7, then 0.71 leaves 0.41, then 0.42 leaves 0.12. The
    // fourth update reaches only about 0.13 and fires nothing, so three calls in all.
    scheduler.update(1.0f);
    scheduler.update(0.01f);
    scheduler.update(0.01f);
    scheduler.update(0.01f);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(SchedulerTest, DelayedOneShotAndRepeatCount) {
    int once = 0, thrice = 0;
    scheduler.schedule([&](float) { ++once; }, &targets[0], 0.0f, 0, 0.5f, false, "once");
    // A repeat count of 2 means two runs after the first, three in total; the 0 above means a
    // single run, after its 0.5 s delay.
    scheduler.schedule([&](float) { ++thrice; }, &targets[1], 0.1f, 2, 0.0f, false, "thrice");
    for (int i = 0; i < 120; ++i) scheduler.update(1.0f / 60);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(thrice, 3);
    EXPECT_FALSE(scheduler.isScheduled("once", &targets[0]));
}

TEST_F(SchedulerTest, PausedTargetsStandStill) {
    int ticks = 0;
    scheduler.schedule([&](float) { ++ticks; }, &targets[0], 0.1f, false, "k");
    scheduler.scheduleUpdate(&targets[0], 0, false, [&](float) { ++ticks; });
    scheduler.pauseTarget(&targets[0]);
    EXPECT_TRUE(scheduler.isTargetPaused(&targets[0]));
    for (int i = 0; i < 30; ++i) scheduler.update(1.0f / 60);
    EXPECT_EQ(ticks, 0);
    scheduler.resumeTarget(&targets[0]);
    for (int i = 0; i < 6; ++i) scheduler.update(1.0f / 60);
    EXPECT_EQ(ticks, 6 + 1);  // six updates and the interval, which did not run ahead
    // Drops the timer and the update together; the 1.0 s step below would otherwise set off both.
    scheduler.unscheduleAllForTarget(&targets[0]);
    scheduler.update(1.0f);
    EXPECT_EQ(ticks, 7);
}

}  // namespace
