// Headless games on small fixture levels, stepped at 1/60 s with injected swipes.
#include <gtest/gtest.h>

#include "app/gdata.h"
#include "engine/core/director.h"
#include "game/game_layer.h"
#include "game/play_scene.h"
#include "game/rabbit.h"
#include "game/wolf.h"
#include "game_fixture.h"

namespace {
constexpr int kCell = 48;  // frames per cell at 1/60 s (0.8 s)
}

class BoardPlayTest : public HeadlessGame {};

TEST_F(BoardPlayTest, OneCellPerFortyEightFramesUntilTheTree) {
    Start(0, 3, "x = 2, y = 1, type = rabbit");
    driver.step();
    Rabbit* r = RabbitAt(0);
    SwipeDir(2, 1, DIR_RIGHT);
    EXPECT_TRUE(r->IsRunning());
    EXPECT_EQ(Board()->GetMoveStep(), 1);
    for (int cell = 2; cell <= 4; ++cell) {
        driver.step(kCell - 1);
        EXPECT_NE(r->getPosition(), CellCentre(2, cell)) << cell;
        EXPECT_EQ(r->GetCol(), cell - 1);
        driver.step();
        EXPECT_EQ(r->getPosition(), CellCentre(2, cell)) << cell;
        EXPECT_EQ(r->GetCol(), cell);
        EXPECT_EQ(Code(2, cell), BoardGrid::Rabbit);
        EXPECT_EQ(Code(2, cell - 1), BoardGrid::Empty);
    }
    // The tree at column 5 stopped it in column 4.
    EXPECT_FALSE(r->IsRunning());
    driver.step(kCell * 2);
    EXPECT_EQ(r->getPosition(), CellCentre(2, 4));
    EXPECT_EQ(r->GetHistorySize(), 2u);
}

TEST_F(BoardPlayTest, RoadblocksAndOtherRabbitsStopTheRun) {
    struct Case {
        const char* what;
        std::string records;
        DIRENTION dir;
        BoardCell end;
        int cells;
    } cases[] = {
        {"roadblock", "x=2,y=1,type=rabbit\nx=2,y=4,type=roadblock", DIR_RIGHT, {2, 3}, 2},
        {"other rabbit", "x=1,y=2,type=rabbit\nx=4,y=2,type=rabbit", DIR_DOWN, {3, 2}, 2},
        {"tree above", "x=3,y=3,type=rabbit", DIR_UP, {1, 3}, 2},
        {"blocked at once", "x=2,y=2,type=rabbit\nx=2,y=1,type=roadblock", DIR_LEFT, {2, 2}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(0, 4, c.records);
        driver.step();
        Rabbit* r = RabbitAt(0);
        BoardCell from = CellOf(r);
        SwipeDir(from.row, from.col, c.dir);
        EXPECT_EQ(Board()->GetMoveStep(), 1);
        EXPECT_EQ(Board()->GetUndoListSize(), 1);
        driver.step(kCell * c.cells);
        EXPECT_FALSE(r->IsRunning());
        EXPECT_EQ(CellOf(r), c.end);
        EXPECT_EQ(r->getPosition(), CellCentre(c.end.row, c.end.col));
        // A swipe that could not move still leaves a resting place behind.
        EXPECT_EQ(r->GetHistorySize(), 2u);
        GameFixture::EndScenes();
    }
}

TEST_F(BoardPlayTest, RealSwipesFollowTheThresholdAndTheSectors) {
    struct Case {
        engine::Vec2 delta;  // board units
        bool moves;
        DIRENTION dir;
    } cases[] = {
        {{49, 0}, false, DIR_LEFT},
        {{0, -49}, false, DIR_LEFT},
        {{51, 0}, true, DIR_RIGHT},
        {{100, 99}, true, DIR_RIGHT},
        {{99, 100}, true, DIR_UP},
        {{-100, 99}, true, DIR_LEFT},
        {{-99, -100}, true, DIR_DOWN},
        {{60, -59}, true, DIR_RIGHT},
        // Ending far outside the board still counts: only the start must hit.
        {{-2000, 0}, true, DIR_LEFT},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta.x << "," << c.delta.y);
        Start(0, 4, "x=2,y=2,type=rabbit");
        driver.step();
        Rabbit* r = RabbitAt(0);
        Swipe(2, 2, c.delta);
        EXPECT_EQ(r->IsRunning(), c.moves);
        EXPECT_EQ(Board()->GetMoveStep(), c.moves ? 1 : 0);
        if (c.moves) {
            EXPECT_EQ(r->GetDirention(), c.dir);
        }
        GameFixture::EndScenes();
    }
}

TEST_F(BoardPlayTest, TouchesThatAreNotTaken) {
    Start(0, 4, "x=2,y=1,type=rabbit\nx=3,y=1,type=rabbit");
    driver.step();
    // Begun on grass, ended on a rabbit: nothing.
    engine::Vec2 grass = CellCentre(2, 3);
    driver.touchDown(World(grass));
    driver.touchUp(World(CellCentre(2, 1)));
    EXPECT_EQ(Board()->GetMoveStep(), 0);
    // While one runs, a touch on the other is not claimed, and stays lost even
    // if the run ends before the finger lifts.
    SwipeDir(2, 1, DIR_RIGHT);
    driver.touchDown(World(CellCentre(3, 1)));
    driver.step(kCell * 3 + 1);
    EXPECT_FALSE(RabbitAt(0)->IsRunning());
    driver.touchUp(World(CellCentre(3, 1) + engine::Vec2(100, 0)));
    EXPECT_FALSE(RabbitAt(1)->IsRunning());
    EXPECT_EQ(Board()->GetMoveStep(), 1);
}

TEST_F(BoardPlayTest, HouseTurnsBlockedAndStopsTheNextRabbit) {
    Start(0, 4, "x=1,y=1,type=rabbit\nx=1,y=4,type=home\nx=3,y=4,type=rabbit");
    driver.step();
    Rabbit* a = RabbitAt(0);
    Rabbit* b = RabbitAt(1);
    SwipeDir(1, 1, DIR_RIGHT);
    driver.step(kCell * 3);
    EXPECT_EQ(CellOf(a), BoardCell(1, 4));
    EXPECT_EQ(Code(1, 4), BoardGrid::Blocked);
    EXPECT_EQ(Board()->GetHomeCount(), 1);
    EXPECT_FALSE(a->IsRunning());
    EXPECT_EQ(Board()->GetGameOverCount(), 0);  // one of two: only the pulse
    // The rabbit in the house cannot be picked up.
    SwipeDir(1, 4, DIR_LEFT);
    EXPECT_EQ(Board()->GetMoveStep(), 1);
    SwipeDir(3, 4, DIR_UP);
    driver.step(kCell * 2);
    EXPECT_EQ(CellOf(b), BoardCell(2, 4));
    EXPECT_EQ(Board()->GetHomeCount(), 1);
    driver.step(120);
    EXPECT_EQ(Board()->GetGameOverCount(), 0);
}

TEST_F(BoardPlayTest, TwoRabbitsWinFourTenthsAfterTheSecondArrives) {
    Start(0, 4, "x=1,y=1,type=rabbit\nx=1,y=4,type=home\nx=4,y=1,type=rabbit\nx=4,y=4,type=home");
    driver.step();
    SwipeDir(1, 1, DIR_RIGHT);
    driver.step(kCell * 3);
    SwipeDir(4, 1, DIR_RIGHT);
    driver.step(kCell * 3);
    EXPECT_EQ(Board()->GetHomeCount(), 2);
    EXPECT_EQ(Board()->GetUndoListSize(), 0);  // the game has ended
    driver.step(23);
    EXPECT_EQ(Board()->GetGameOverCount(), 0);
    driver.step();
    EXPECT_EQ(Board()->GetGameOverCount(), 1);
    EXPECT_EQ(Board()->GetLastReason(), 2);
}

TEST_F(BoardPlayTest, TrapEndsTheGameWithReasonOne) {
    Start(0, 4, "x=2,y=1,type=rabbit\nx=2,y=3,type=trap");
    driver.step();
    Rabbit* r = RabbitAt(0);
    SwipeDir(2, 1, DIR_RIGHT);
    driver.step(kCell * 2);
    EXPECT_EQ(CellOf(r), BoardCell(2, 3));
    EXPECT_FLOAT_EQ(r->getPositionY(), CellCentre(2, 3).y + 45);
    EXPECT_TRUE(r->IsRunning());  // no swipe or undo is taken any more
    Board()->Undo();
    EXPECT_EQ(Board()->GetMoveStep(), 1);
    driver.step(23);  // two "trapH" frames of 0.2 s
    EXPECT_EQ(Board()->GetGameOverCount(), 0);
    driver.step();
    EXPECT_EQ(Board()->GetGameOverCount(), 1);
    EXPECT_EQ(Board()->GetLastReason(), 1);
}

TEST_F(BoardPlayTest, WolfBoxCatchesRestingAndRunningRabbits) {
    // Resting: the wolf walks from the first frame, reaches the next cell on
    // frame 48 and touches the rabbit 20 units (7 frames) into its second step.
    Start(0, 4, "x=2,y=1,type=rabbit\nx=2,y=3,type=wolf,dir=left");
    driver.step();
    Wolf* w = WolfAt(0);
    driver.step(kCell + 5);
    EXPECT_GT(w->getNumberOfRunningActions(), 0u);
    driver.step();                                  // frame 55
    EXPECT_EQ(w->getNumberOfRunningActions(), 0u);  // stopped for good
    driver.step(59);                                // two "beat" frames of 0.5 s
    EXPECT_EQ(Board()->GetGameOverCount(), 0);
    driver.step();
    EXPECT_EQ(Board()->GetGameOverCount(), 1);
    EXPECT_EQ(Board()->GetLastReason(), 0);
    GameFixture::EndScenes();

    // Running: rabbit and wolf (one frame ahead) close in at 2 x 140 units per
    // 48 frames and touch at 120 apart on the rabbit's 51st frame, when it has
    // already walked into the cell the wolf had reached.
    Start(0, 4, "x=2,y=1,type=rabbit\nx=2,y=4,type=wolf,dir=left");
    driver.step();
    SwipeDir(2, 1, DIR_RIGHT);
    driver.step(50);
    EXPECT_TRUE(RabbitAt(0)->IsRunning());
    EXPECT_GT(RabbitAt(0)->getNumberOfRunningActions(), 0u);
    driver.step();
    EXPECT_EQ(RabbitAt(0)->getNumberOfRunningActions(), 0u);
    driver.step(60);
    EXPECT_EQ(Board()->GetLastReason(), 0);
    EXPECT_EQ(Board()->GetGameOverCount(), 1);
}

TEST_F(BoardPlayTest, TwoWolvesTouchingInOneFrameBothCatch) {
    Start(0, 4, "x=2,y=2,type=rabbit\nx=2,y=4,type=wolf,dir=left\nx=2,y=0,type=wolf,dir=right");
    driver.step(kCell + 8);
    EXPECT_EQ(WolfAt(0)->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(WolfAt(1)->getNumberOfRunningActions(), 0u);
    driver.step(60);
    EXPECT_EQ(Board()->GetGameOverCount(), 2);  // the scene takes only the first
}

TEST_F(BoardPlayTest, WolvesShuttleAtTheirSpeedAndStandStillWhenClosedIn) {
    Start(0, 4,
          "x=2,y=1,type=wolf,dir=right,speed=2\n"
          "x=3,y=1,type=roadblock\nx=3,y=3,type=trap\nx=3,y=2,type=wolf,dir=left\n"
          "x=1,y=4,type=wolf,dir=right\n"
          "x=4,y=2,type=wolf,dir=left\nx=4,y=1,type=roadblock");
    driver.step();
    Wolf* slow = WolfAt(0);
    Wolf* boxed = WolfAt(1);
    Wolf* edge = WolfAt(2);
    Wolf* early = WolfAt(3);
    driver.step(kCell - 1);
    // Its first step was chosen before the roadblock record was read: it
    // walked onto the roadblock's cell.
    EXPECT_EQ(early->GetCol(), 1);
    // The tree at the right end turned this one at once.
    EXPECT_EQ(edge->GetDirention(), DIR_LEFT);
    EXPECT_EQ(edge->GetCol(), 3);
    driver.step(kCell - 1);
    EXPECT_EQ(slow->GetCol(), 1);
    driver.step();
    EXPECT_EQ(slow->GetCol(), 2);  // 1.6 s a cell at speed 2
    EXPECT_EQ(Code(2, 2), BoardGrid::Wolf);
    EXPECT_EQ(Code(2, 1), BoardGrid::Empty);
    // Closed in by a roadblock and a trap: no step, no search without end.
    EXPECT_TRUE(boxed->IsStandingStill());
    EXPECT_EQ(boxed->getPosition(), CellCentre(3, 2));
    EXPECT_EQ(boxed->getNumberOfRunningActions(), 0u);
}

TEST_F(BoardPlayTest, UndoAcrossTwoRabbitsAndOutOfTheHouse) {
    Start(0, 4, "x=1,y=1,type=rabbit\nx=1,y=4,type=home\nx=4,y=1,type=rabbit");
    driver.step();
    Rabbit* a = RabbitAt(0);
    Rabbit* b = RabbitAt(1);
    SwipeDir(1, 1, DIR_RIGHT);
    Board()->Undo();  // refused while running
    EXPECT_EQ(Board()->GetMoveStep(), 1);
    driver.step(kCell * 3);
    EXPECT_EQ(Board()->GetHomeCount(), 1);
    SwipeDir(4, 1, DIR_RIGHT);
    driver.step(kCell * 3);
    EXPECT_EQ(CellOf(b), BoardCell(4, 4));
    SwipeDir(4, 4, DIR_LEFT);  // back to column 1
    driver.step(kCell * 3);
    EXPECT_EQ(Board()->GetMoveStep(), 3);
    EXPECT_EQ(Board()->GetUndoListSize(), 3);

    Board()->Undo();  // B's last swipe
    EXPECT_EQ(CellOf(b), BoardCell(4, 4));
    EXPECT_EQ(b->GetDirention(), DIR_RIGHT);
    EXPECT_EQ(Code(4, 4), BoardGrid::Rabbit);
    EXPECT_EQ(Code(4, 1), BoardGrid::Empty);
    Board()->Undo();  // B's first
    EXPECT_EQ(CellOf(b), BoardCell(4, 1));
    EXPECT_EQ(b->GetDirention(), DIR_DOWN);
    EXPECT_EQ(Code(4, 4), BoardGrid::Empty);
    EXPECT_EQ(Code(4, 1), BoardGrid::Rabbit);
    EXPECT_EQ(Board()->GetHomeCount(), 1);
    Board()->Undo();  // A out of the house
    EXPECT_EQ(CellOf(a), BoardCell(1, 1));
    EXPECT_EQ(Code(1, 4), BoardGrid::Home);
    EXPECT_EQ(Code(1, 1), BoardGrid::Rabbit);
    EXPECT_EQ(Board()->GetHomeCount(), 0);
    EXPECT_EQ(Board()->GetMoveStep(), 0);
    EXPECT_EQ(Board()->GetUndoListSize(), 0);
    Board()->Undo();  // nothing left
    EXPECT_EQ(Board()->GetMoveStep(), 0);
}

TEST_F(BoardPlayTest, RabbitUndoneOutOfTheHouseIsCatchableAgain) {
    // The wolf walks up column 1 and stands on (2, 1) when the rabbit, home on
    // frame 97, is taken back there.
    Start(0, 4,
          "x=2,y=1,type=rabbit\nx=2,y=3,type=home\nx=4,y=4,type=rabbit\n"
          "x=4,y=1,type=wolf,dir=up");
    driver.step();
    SwipeDir(2, 1, DIR_RIGHT);
    driver.step(kCell * 2);
    EXPECT_EQ(Board()->GetHomeCount(), 1);
    EXPECT_EQ(Board()->GetGameOverCount(), 0);
    Board()->Undo();
    EXPECT_EQ(CellOf(RabbitAt(0)), BoardCell(2, 1));
    EXPECT_EQ(RabbitAt(0)->getScale(), 1.0f);
    driver.step();
    EXPECT_EQ(WolfAt(0)->getNumberOfRunningActions(), 0u);
    driver.step(60);
    EXPECT_EQ(Board()->GetGameOverCount(), 1);
    EXPECT_EQ(Board()->GetLastReason(), 0);
}

TEST_F(BoardPlayTest, BadLevelFilesGiveASafeBoard) {
    std::string noise(10 * 1024 * 1024, '\0');
    unsigned seed = 12345;
    const char alphabet[] = "level5{}\n=, xytyperabbitwolfhomedirspeed0123456789-\xff";
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = alphabet[(seed >> 16) % (sizeof(alphabet) - 1)];
    }
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"missing section", "level9 {\nx=1,y=1,type=rabbit\n}\n"},
        {"garbage words",
         "level5 {\n\xff\xfe garbage ==,, \nx=a,y=b,type=wolf,dir=??,speed=x\n}\n"},
        {"out of range",
         "level5 {\nx=6,y=2,type=rabbit\nx=2,y=-1,type=wolf\nx=99,y=99,type=home\n}"},
        {"noise", noise},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFixture::WriteLevelFile(0, c.file);
        CGData::Instance()->SetMode(0);
        CGData::Instance()->SetRound(4);
        auto* scene = new CPlayScene(&ends);
        engine::Director::getInstance()->runWithScene(scene);
        scene->release();
        driver.step(100);
        ASSERT_NE(Board(), nullptr);
        for (Wolf* w : Board()->GetWolves()) EXPECT_TRUE(Board()->Grid().Inside(w->GetCell()));
        GameFixture::EndScenes();
    }
}

TEST_F(BoardPlayTest, TouchOnTwoRabbitsPicksTheFirstInBoardOrder) {
    Start(0, 4, "x=2,y=2,type=rabbit\nx=2,y=1,type=rabbit");
    driver.step();
    // The shared edge of the two boxes belongs to both; (2, 1) comes first.
    engine::Vec2 edge = CellCentre(2, 1) + engine::Vec2(70, 0);
    ASSERT_EQ(Board()->convertToNodeSpace(World(edge)).x, 280.0f);
    ASSERT_TRUE(RabbitAt(1)->getBoundingBox().containsPoint(edge));
    driver.touchDown(World(edge));
    driver.touchUp(World(edge + engine::Vec2(0, -100)));
    EXPECT_TRUE(RabbitAt(0)->IsRunning());
    EXPECT_EQ(CellOf(RabbitAt(0)), BoardCell(2, 1));
    EXPECT_FALSE(RabbitAt(1)->IsRunning());
}
