// The teaching tips: where the level file names them, until the level is won,
// holding the wolves and the clock while the player reads.
#include "game/tip_layer.h"

#include <gtest/gtest.h>

#include "app/timer_mgr.h"
#include "data/storage_data.h"
#include "engine/event/event_keyboard.h"
#include "game/game_layer.h"
#include "game/play_scene.h"
#include "game/rabbit.h"
#include "game/wolf.h"
#include "game_fixture.h"

namespace {

// A wolf patrolling row 2 and a rabbit that can run up into the house.
const char* const kLevel = "x=5,y=3,type=rabbit\nx=0,y=3,type=home\nx=2,y=1,type=wolf,dir=right";
const std::string kTips = "tips {\nlevel = 2, tip = wolf\nlevel = 4, tip = flood\n}\n";

}  // namespace

class TipLayerTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        saved_ = progress()[1];
    }
    void TearDown() override {
        progress()[1] = saved_;
        HeadlessGame::TearDown();
    }
    static int* progress() { return CGStorageData::Instance()->GameData_.getRound(1); }
    int saved_ = 0;
};

TEST_F(TipLayerTest, ShownWhereTheLevelFileSaysUntilTheLevelIsWon) {
    struct Case {
        const char* what;
        int round;
        int state;  // the level's progress: 0 open, 1..3 won with radishes
        bool tip;
    } cases[] = {
        {"named, not yet won", 1, 0, true},  {"named, locked (opened directly)", 1, -1, true},
        {"named, won once", 1, 2, false},    {"another level", 2, 0, false},
        {"a tip nobody knows", 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        progress()[c.round] = c.state;
        Start(1, c.round, kLevel, kTips);
        TipLayer* tip = Play()->GetTip();
        EXPECT_EQ(tip != nullptr, c.tip);
        if (tip) {
            EXPECT_EQ(tip->GetTip(), "wolf");
            EXPECT_TRUE(tip->IsOpen());
        }
        progress()[c.round] = 0;
        GameFixture::EndScenes();
    }
    progress()[3] = 0;
}

TEST_F(TipLayerTest, WolvesAndClockWaitUntilATouchClosesIt) {
    // Where a level's wolf stands after 100 frames of play, without a tip.
    progress()[1] = 1;
    Start(1, 1, kLevel, kTips);
    ASSERT_EQ(Play()->GetTip(), nullptr);
    driver.step(100);
    const engine::Vec2 played = WolfAt(0)->getPosition();
    GameFixture::EndScenes();

    progress()[1] = 0;
    Start(1, 1, kLevel, kTips);
    TipLayer* tip = Play()->GetTip();
    ASSERT_NE(tip, nullptr);
    const engine::Vec2 start = WolfAt(0)->getPosition();
    driver.step(300);
    EXPECT_EQ(WolfAt(0)->getPosition(), start);
    EXPECT_TRUE(tip->IsOpen());

    // The first touch is the tip's, swipe or tap: it closes the tip and
    // neither runs the rabbit nor starts the clock. The level starts from
    // there as it would have without the tip.
    SwipeDir(5, 3, DIR_UP);
    EXPECT_FALSE(tip->IsOpen());
    EXPECT_FALSE(tip->isVisible());
    driver.step();
    EXPECT_FALSE(RabbitAt(0)->IsRunning());
    EXPECT_EQ(Board()->GetMoveStep(), 0);
    EXPECT_EQ(Play()->GetDragEvents(), 0);
    EXPECT_EQ(CTimerMgr::Instance()->timerCount(Play()), 0);
    driver.step(99);
    EXPECT_EQ(WolfAt(0)->getPosition(), played);
    SwipeDir(5, 3, DIR_LEFT);
    driver.step();
    EXPECT_TRUE(RabbitAt(0)->IsRunning());
    EXPECT_EQ(Play()->GetDragEvents(), 1);
}

TEST_F(TipLayerTest, AKeyClosesTheTipAndSlidesNothing) {
    progress()[1] = 0;
    Start(1, 1, kLevel, kTips);
    TipLayer* tip = Play()->GetTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(Play()->onKeyDown(static_cast<int>(engine::EventKeyboard::KeyCode::Up)));
    EXPECT_FALSE(tip->IsOpen());
    driver.step();
    EXPECT_FALSE(RabbitAt(0)->IsRunning());
    EXPECT_EQ(Board()->GetMoveStep(), 0);
    // The next key plays.
    EXPECT_TRUE(Play()->onKeyDown(static_cast<int>(engine::EventKeyboard::KeyCode::Left)));
    driver.step();
    EXPECT_TRUE(RabbitAt(0)->IsRunning());
}
