// The play scene: clock, HUD, undo button, back, the end of the game and the tutorial.
#include "game/play_scene.h"

#include <gtest/gtest.h>

#include "app/gdata.h"
#include "app/timer_mgr.h"
#include "data/storage_data.h"
#include "engine/core/director.h"
#include "engine/nodes/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "game/rabbit.h"
#include "game/wolf.h"
#include "game_fixture.h"
#include "ui/label.h"
#include "ui/menu_item_frame.h"

namespace {
constexpr int kCell = 48;
constexpr int kTick = 18;  // 0.3 s at 1/60 s
using End = SceneEnds::End;
}  // namespace

class PlaySceneTest : public HeadlessGame {};

TEST_F(PlaySceneTest, ClockStartsAtTheFirstDragOnARabbit) {
    Start(0, 4, "x=2,y=1,type=rabbit\nx=4,y=4,type=rabbit");
    driver.step();
    // A tap on a rabbit and a drag over grass start nothing.
    driver.touchDown(World(CellCentre(2, 1)));
    driver.step();
    driver.touchUp(World(CellCentre(2, 1)));
    driver.touchDown(World(CellCentre(3, 3)));
    driver.touchMove(World(CellCentre(3, 2)));
    driver.touchUp(World(CellCentre(3, 1)));
    // Three ticks are 0.9 s, which a running clock would still show as 0. The drag and timer
    // counts are therefore the real proof that nothing started.
    driver.step(kTick * 3);
    EXPECT_EQ(Play()->GetDragEvents(), 0);
    EXPECT_EQ(CTimerMgr::Instance()->timerCount(Play()), 0);
    EXPECT_EQ(Play()->GetTimeLabel()->getString(), "0");
    ASSERT_NE(Play()->GetUndoButton(), nullptr);
    EXPECT_FALSE(Play()->GetUndoButton()->isEnabled());

    SwipeDir(2, 1, DIR_RIGHT);  // one moved event
    EXPECT_EQ(Play()->GetDragEvents(), 1);
    EXPECT_EQ(CTimerMgr::Instance()->timerCount(Play()), 1);
    // SwipeDir steps no frame, so this stops at frame 17 of the 18 that make the first tick.
    driver.step(kTick - 1);
    EXPECT_FALSE(Play()->GetUndoButton()->isEnabled());
    driver.step();  // the first tick refreshes the HUD
    EXPECT_TRUE(Play()->GetUndoButton()->isEnabled());
    EXPECT_EQ(Play()->GetMovesLabel()->getString(), "1");
    driver.step(kTick * 3);  // 1.2 s
    EXPECT_EQ(Play()->GetTime(), 1);
    EXPECT_EQ(Play()->GetTimeLabel()->getString(), "1");

    // Undo shows the count at once; the button follows at the next tick.
    driver.step(kCell * 3);
    // By now 216 frames have passed since the swipe, time enough for 4.5 cells.
    Play()->OnUndo(nullptr);
    EXPECT_EQ(Play()->GetMovesLabel()->getString(), "0");
    EXPECT_TRUE(Play()->GetUndoButton()->isEnabled());
    driver.step(kTick);
    EXPECT_FALSE(Play()->GetUndoButton()->isEnabled());
}

TEST_F(PlaySceneTest, EndsOfTheGameAndTheStageClearBranch) {
    // Round 24 is a mode's 25th and last level. Winning it reports code 8 while the mode's
    // stage-clear flag is unset; every other end here reports code 11 with the reason: 0 for a
    // wolf, 1 for a trap, 2 for home.
    struct Case {
        const char* what;
        int mode, round;
        bool stageClear;
        Reason reason;
        End end;
    } cases[] = {
        {"last level won, flag unset", 1, 24, false, REASON_HOME, {8, 0}},
        {"last level won, flag set", 1, 24, true, REASON_HOME, {11, 2}},
        {"last level lost", 1, 24, false, REASON_TRAP, {11, 1}},
        {"level 24 won", 1, 23, false, REASON_HOME, {11, 2}},
        {"caught", 0, 3, false, REASON_WOLF, {11, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGStorageData::Instance()->GameData_.SetStageClear(c.mode, c.stageClear);
        Start(c.mode, c.round, "x=2,y=1,type=rabbit");
        driver.step();
        // The swipe starts the clock. Without it the timer count would be 0 anyway and would not
        // show that GameOver stops it.
        SwipeDir(2, 1, DIR_RIGHT);
        Play()->GameOver(c.reason);
        Play()->GameOver(c.reason);  // a second end is not reported
        EXPECT_EQ(CTimerMgr::Instance()->timerCount(Play()), 0);
        ASSERT_EQ(ends.ends.size(), 1u);
        EXPECT_EQ(ends.ends[0], c.end);
        // The recorder outlives the scene, so it is emptied to let the next case count from zero.
        ends.ends.clear();
        GameFixture::EndScenes();
    }
    // Only mode 1 was given a set flag, so only that one is put back for later tests.
    CGStorageData::Instance()->GameData_.SetStageClear(1, false);
}

TEST_F(PlaySceneTest, WinningTheLastLevelPlayedToTheEnd) {
    // With the flag set, the same win would report {11, 2}.
    CGStorageData::Instance()->GameData_.SetStageClear(2, false);
    Start(2, 24, "x=3,y=1,type=rabbit\nx=3,y=6,type=home");
    driver.step();
    SwipeDir(3, 1, DIR_RIGHT);
    // Column 1 to column 6 is five cells, 240 frames; the other 24 give the end time to be
    // reported. The clock has made 13 full ticks (234 frames) when the rabbit arrives, and the
    // next one would come at frame 252.
    driver.step(kCell * 5 + 24);
    ASSERT_EQ(ends.ends.size(), 1u);
    EXPECT_EQ(ends.ends[0], (End{8, 0}));
    GameRecord record = CGData::Instance()->GetGameRecord();
    EXPECT_TRUE(record.homed);
    EXPECT_EQ(record.steps, 1);
    EXPECT_EQ(record.time, 3);  // 3.9 s of clock when the rabbit arrived (4 s)
}

TEST_F(PlaySceneTest, TwoWolvesInOneFrameMakeOneSceneChange) {
    // Both wolves start two cells from the rabbit, on opposite sides, and so reach it in the same
    // frame. The board counts two ends, but the scene must pass on one.
    Start(0, 4, "x=2,y=2,type=rabbit\nx=2,y=4,type=wolf,dir=left\nx=2,y=0,type=wolf,dir=right");
    // Two cells are 280 units and hit boxes are 120 wide, so they meet after 160 units: one cell
    // and a little more, hence kCell + 8. The last 60 frames leave room for a wrong second report
    // to show up.
    driver.step(kCell + 8 + 60);
    EXPECT_EQ(Board()->GetGameOverCount(), 2);
    ASSERT_EQ(ends.ends.size(), 1u);
    EXPECT_EQ(ends.ends[0], (End{11, 0}));
    EXPECT_FALSE(CGData::Instance()->GetGameRecord().homed);
}

TEST_F(PlaySceneTest, TrapAndBackKeyReachTheSceneManager) {
    Start(0, 4, "x=2,y=1,type=rabbit\nx=2,y=3,type=trap");
    driver.step();
    SwipeDir(2, 1, DIR_RIGHT);
    // The trap is two cells away; the extra 24 frames let the end be reported.
    driver.step(kCell * 2 + 24);
    ASSERT_EQ(ends.ends.size(), 1u);
    EXPECT_EQ(ends.ends[0], (End{11, 1}));
    ends.ends.clear();
    GameFixture::EndScenes();

    Start(0, 4, "x=2,y=1,type=rabbit");
    driver.step();
    SwipeDir(2, 1, DIR_RIGHT);
    EXPECT_EQ(CTimerMgr::Instance()->timerCount(Play()), 1);
    // The key acts at once: the clock is stopped and the end reported with no frame stepped in
    // between.
    driver.key(engine::EventKeyboard::KeyCode::Back);
    EXPECT_EQ(CTimerMgr::Instance()->timerCount(Play()), 0);
    ASSERT_EQ(ends.ends.size(), 1u);
    EXPECT_EQ(ends.ends[0], (End{4, 0}));
}

TEST_F(PlaySceneTest, BestRadishesAndLevelNumber) {
    CGStorageData::Instance()->GameData_.setRound(1, 6, 2);
    Start(1, 6, "x=2,y=1,type=rabbit");
    driver.step();
    auto* cache = engine::SpriteFrameCache::getInstance();
    std::vector<std::string> icons;
    for (engine::Node* child : Play()->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        // Keeps the sprites of the radish row, told apart by their place alone. Moving the row in
        // the layout means changing these numbers too.
        if (!sprite || sprite->getPositionY() != 1060 || sprite->getPositionX() < 600) continue;
        EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.8f);
        icons.push_back(sprite->isFrameDisplayed(cache->getSpriteFrameByName("radish1.png"))
                            ? "radish1"
                            : "radish2");
    }
    // Two radishes saved for the level give two of the first picture and then one of the other, in
    // the order of the scene's children.
    EXPECT_EQ(icons, (std::vector<std::string>{"radish1", "radish1", "radish2"}));
    // Round 6 is shown as level 7. The position is compared as well, so another label that happens
    // to read 7 does not count.
    bool levelShown = false;
    for (engine::Node* child : Play()->getChildren())
        if (auto* label = dynamic_cast<CLabel*>(child))
            levelShown = levelShown || (label->getString() == "7" &&
                                        label->getPosition() == engine::Vec2(470, 1170));
    EXPECT_TRUE(levelShown);
    CGStorageData::Instance()->GameData_.setRound(1, 6, 0);
}

TEST_F(PlaySceneTest, TutorialStepsRefusedSwipesAndTheFinger) {
    // Cleared first, so that the check after Start shows the tutorial itself setting the flag.
    CGStorageData::Instance()->GameData_.SetShowTips(false);
    // Rabbit 0 at (1, 1): right to the roadblock, then down into the house.
    // Rabbit 1 at (3, 1) is not part of the steps.
    Start(0, 0,
          "x=1,y=1,type=rabbit\nx=1,y=4,type=roadblock\nx=4,y=3,type=home\nx=3,y=1,type=rabbit",
          "help {\nindex = 0, dir = 1\nindex = 0, dir = 3\n}\n");
    driver.step();
    EXPECT_TRUE(CGStorageData::Instance()->GameData_.HasShowTips());
    engine::Sprite* finger = Board()->GetFinger();
    ASSERT_NE(finger, nullptr);
    EXPECT_TRUE(finger->isVisible());
    EXPECT_EQ(finger->getLocalZOrder(), RabbitAt(0)->getLocalZOrder() + 1);
    // The finger's path lies 50 units below the cell's centre. Only y is compared at first,
    // because one frame has already moved the finger sideways.
    engine::Vec2 start = CellCentre(1, 1) - engine::Vec2(0, 50);
    EXPECT_EQ(finger->getPosition().y, start.y);
    // With the frame above this makes 60 frames, the full second; two cells of 140 units give the
    // 280.
    driver.step(59);  // it swipes two cells right in 1 s
    EXPECT_EQ(finger->getPosition(), start + engine::Vec2(280, 0));

    // Refused: the wrong rabbit, the wrong direction.
    SwipeDir(3, 1, DIR_RIGHT);
    SwipeDir(1, 1, DIR_DOWN);
    EXPECT_FALSE(RabbitAt(0)->IsRunning());
    EXPECT_FALSE(RabbitAt(1)->IsRunning());
    // A refused swipe must leave no trace: a counted move or an undo entry would put the tutorial
    // out of step with the board.
    EXPECT_EQ(Board()->GetMoveStep(), 0);
    EXPECT_EQ(Board()->GetUndoListSize(), 0);

    SwipeDir(1, 1, DIR_RIGHT);
    EXPECT_TRUE(RabbitAt(0)->IsRunning());
    EXPECT_FALSE(finger->isVisible());
    driver.step(kCell * 2);
    EXPECT_EQ(CellOf(RabbitAt(0)), BoardCell(1, 3));
    // Within 0.1 s the finger shows the next step.
    EXPECT_TRUE(driver.runUntil([&] { return finger->isVisible(); }, 6));
    EXPECT_EQ(finger->getPosition(), CellCentre(1, 3) - engine::Vec2(0, 50));
    // The step just made has left the list, so the front entry is the one the finger now shows.
    ASSERT_EQ(Board()->GetTips().size(), 1u);
    // Undo is refused while steps remain, though the button is enabled.
    driver.step(kTick);
    EXPECT_TRUE(Play()->GetUndoButton()->isEnabled());
    Play()->OnUndo(nullptr);
    EXPECT_EQ(Board()->GetMoveStep(), 1);
    EXPECT_EQ(CellOf(RabbitAt(0)), BoardCell(1, 3));

    SwipeDir(1, 3, DIR_DOWN);
    // Row 1 to row 4 is three cells, 144 frames; 6 more are the 0.1 s after which the tips timer
    // looks at the board again.
    driver.step(kCell * 3 + 6);
    EXPECT_EQ(Board()->GetHomeCount(), 1);
    // The steps ran out with rabbit 1 still out: the tips timer stops and the
    // level is played freely from here.
    EXPECT_EQ(CTimerMgr::Instance()->timerCount(Board()), 0);
    EXPECT_TRUE(Board()->GetTips().empty());
    SwipeDir(3, 1, DIR_RIGHT);
    EXPECT_TRUE(RabbitAt(1)->IsRunning());
}

TEST_F(PlaySceneTest, TutorialWonOnItsLastStepKeepsThatStep) {
    Start(0, 0, "x=1,y=1,type=rabbit\nx=1,y=4,type=roadblock\nx=4,y=3,type=home",
          "help {\nindex = 0, dir = 1\nindex = 0, dir = 3\n}\n");
    driver.step();
    SwipeDir(1, 1, DIR_RIGHT);
    driver.step(kCell * 2 + 6);
    SwipeDir(1, 3, DIR_DOWN);
    driver.step(kCell * 3);
    // The rabbit is home, but the tips timer has not come round since, so it is still counted.
    EXPECT_EQ(CTimerMgr::Instance()->timerCount(Board()), 1);
    driver.step(6);
    EXPECT_EQ(CTimerMgr::Instance()->timerCount(Board()), 0);
    // The win stops the timer before the last step is taken off. In the test above the list ran
    // empty because another rabbit was still out.
    EXPECT_EQ(Board()->GetTips().size(), 1u);
    driver.step(24);
    ASSERT_EQ(ends.ends.size(), 1u);
    EXPECT_EQ(ends.ends[0], (End{11, 2}));
}

TEST_F(PlaySceneTest, OtherLevelsHaveNoTutorial) {
    CGStorageData::Instance()->GameData_.SetShowTips(false);
    // The help section is sound, but round 1 is the second level, so it is ignored and the flag
    // stays false.
    Start(0, 1, "x=1,y=1,type=rabbit", "help {\nindex = 0, dir = 1\n}\n");
    driver.step();
    EXPECT_EQ(Board()->GetFinger(), nullptr);
    EXPECT_TRUE(Board()->GetTips().empty());
    EXPECT_FALSE(CGStorageData::Instance()->GameData_.HasShowTips());
    // A help section naming a rabbit the level lacks is no tutorial at all.
    GameFixture::EndScenes();
    Start(0, 0, "x=1,y=1,type=rabbit", "help {\nindex = 3, dir = 1\n}\n");
    driver.step();
    EXPECT_EQ(Board()->GetFinger(), nullptr);
    // The flag is set although no step could be used, so it does not prove that a tutorial was
    // played.
    EXPECT_TRUE(CGStorageData::Instance()->GameData_.HasShowTips());
}

TEST_F(PlaySceneTest, FromTheFirstCatchOrTrapTheLevelHasOneOutcome) {
    // Each board ends by a catch or a trap; a swipe made while the end plays
    // would otherwise bring a rabbit into the last house.
    struct Case {
        const char* what;
        // The last two boards differ only in the trap's distance. One cell away, the rabbit is
        // trapped before the wolf reaches the other one, giving {11, 1}; two cells away, the catch
        // comes first, giving {11, 0}.
        std::string board;
        int firstSwipe[3];  // row, col, dir made at frame 1 (dir -1: none)
        int lateSwipe[3];   // made one frame after the first end began
        End end;
    } cases[] = {
        {"a caught rabbit swiped into the house",
         "x=2,y=1,type=rabbit\nx=2,y=3,type=wolf,dir=left\nx=3,y=1,type=home",
         {0, 0, -1},
         {2, 1, DIR_DOWN},
         {11, 0}},
        {"two wolves catch two rabbits in the same frames, then one is swiped home",
         "x=2,y=1,type=rabbit\nx=2,y=3,type=wolf,dir=left\nx=3,y=1,type=home\n"
         "x=4,y=1,type=rabbit\nx=4,y=3,type=wolf,dir=left\nx=4,y=2,type=home",
         {0, 0, -1},
         {2, 1, DIR_DOWN},
         {11, 0}},
        {"a trapped rabbit, then a catch of the other one",
         "x=1,y=1,type=rabbit\nx=1,y=2,type=trap\n"
         "x=3,y=1,type=rabbit\nx=3,y=3,type=wolf,dir=left,speed=1.3\nx=4,y=1,type=home",
         {1, 1, DIR_RIGHT},
         {3, 1, DIR_DOWN},
         {11, 1}},
        {"a catch while the other rabbit runs on into a trap",
         "x=1,y=1,type=rabbit\nx=1,y=3,type=trap\n"
         "x=3,y=1,type=rabbit\nx=3,y=3,type=wolf,dir=left,speed=1.3\nx=4,y=1,type=home",
         {1, 1, DIR_RIGHT},
         {3, 1, DIR_DOWN},
         {11, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ends.ends.clear();
        // Clears the record of the case before, which could otherwise pass for this one's.
        CGData::Instance()->SetGameRecord(GameRecord());
        Start(0, 4, c.board);
        driver.step();
        if (c.firstSwipe[2] >= 0)
            SwipeDir(c.firstSwipe[0], c.firstSwipe[1], static_cast<DIRENTION>(c.firstSwipe[2]));
        Rabbit* late = nullptr;
        // The late rabbit is found by its cell while everything still stands where the board put
        // it, and is held by pointer from then on.
        for (Rabbit* r : Board()->GetRabbits())
            if (CellOf(r) == BoardCell{c.lateSwipe[0], c.lateSwipe[1]}) late = r;
        ASSERT_NE(late, nullptr);
        // Taken after the first swipe, so it is 1 where that swipe was made and 0 elsewhere.
        const int movesBefore = Board()->GetMoveStep();
        // The first end: a wolf stopped by its catch, or a rabbit in a trap.
        int frames = 0;
        // Looks for the end on the board itself, because the scene reports it some frames later
        // and the late swipe has to fall in between.
        auto ended = [&] {
            for (Wolf* w : Board()->GetWolves())
                if (w->getNumberOfRunningActions() == 0) return true;
            for (Rabbit* r : Board()->GetRabbits())
                if (Code(CellOf(r).row, CellOf(r).col) == BoardGrid::Trap) return true;
            return false;
        };
        // The limit of 600 frames, 10 s, turns a board that never ends into a failure instead of a
        // hang.
        while (!ended() && frames < 600) {
            driver.step();
            ++frames;
        }
        ASSERT_LT(frames, 600);
        // The record is already written in the frame in which the end begins, before any scene
        // change is reported.
        const GameRecord decided = CGData::Instance()->GetGameRecord();
        EXPECT_FALSE(decided.homed);
        driver.step();
        SwipeDir(c.lateSwipe[0], c.lateSwipe[1], static_cast<DIRENTION>(c.lateSwipe[2]));
        Play()->OnUndo(nullptr);
        // The late rabbit's house is one cell away, so 192 frames would be ample for a swipe
        // wrongly accepted to bring it home, and for a second end to be reported.
        driver.step(kCell * 4);
        EXPECT_EQ(CellOf(late), (BoardCell{c.lateSwipe[0], c.lateSwipe[1]})) << "no swipe taken";
        EXPECT_EQ(Board()->GetMoveStep(), movesBefore) << "no swipe, no undo";
        ASSERT_EQ(ends.ends.size(), 1u);
        EXPECT_EQ(ends.ends[0], c.end);
        const GameRecord kept = CGData::Instance()->GetGameRecord();
        EXPECT_FALSE(kept.homed);
        EXPECT_EQ(kept.time, decided.time) << "the first end's record stays";
        GameFixture::EndScenes();
    }
}
