// What a player keeps, played through the launched game: levels opened by the
// scene manager, swipes on the real board, the result and stage-clear scenes
// and their buttons, the host commands they send and the save file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../app/host_recorder.h"
#include "app/gdata.h"
#include "app/scene_code.h"
#include "data/ini.h"
#include "data/la_id_mgr.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/headless_driver.h"
#include "engine/platform/script_runner.h"
#include "flow_game.h"
#include "game/game_layer.h"
#include "game/level_check.h"
#include "game/level_launch.h"
#include "game/play_scene.h"
#include "game/tip_layer.h"
#include "game/rabbit.h"
#include "game/wolf.h"
#include "ui/end_scene.h"
#include "ui/label.h"
#include "ui/stage_clear_scene.h"

namespace {

[[maybe_unused]] const flowgame::Game* const kGame = flowgame::TheGame();

const std::string kSolutions = std::string(HOPHOME_SOURCE_DIR) + "/assets/levels/solutions/";
constexpr float kSwipeUnits = 100.0f;  // board units, well over the threshold

template <class T>
T* Running() {
    return dynamic_cast<T*>(engine::Director::getInstance()->getRunningScene());
}

std::vector<LevelSwipe> Solution(int mode, int level) {
    CIni doc;
    LevelCheck::ReadDocument(kSolutions + LevelReader::FileName(mode), doc);
    return LevelCheck::ReadSolution(doc, level);
}

class ProgressRun : public flowgame::FreshPlayer {
protected:
    void SetUp() override {
        FreshPlayer::SetUp();
        static const int sheets = LoadLevelSheets();
        ASSERT_GT(sheets, 0);
    }

    CGameData& Progress() { return CGStorageData::Instance()->GameData_; }

    // The level as the picker opens it: through the scene manager.
    void Open(int mode, int round) {
        CGData::Instance()->SetMode(mode);
        CGData::Instance()->SetRound(round);
        CSceneMgr::Instance()->OnSceneEnd(nullptr, SceneCode::Play, 0);
        driver.step();
        ASSERT_NE(Running<CPlayScene>(), nullptr);
    }

    // One swipe on rabbit `index` of the running board, as a finger makes it.
    void Swipe(int index, DIRENTION dir) {
        GameLayer* board = Running<CPlayScene>()->GetBoard();
        const engine::Vec2 from = board->GetRabbits().at(static_cast<size_t>(index))->getPosition();
        const engine::Vec2 d = dir == DIR_LEFT    ? engine::Vec2(-kSwipeUnits, 0)
                               : dir == DIR_RIGHT ? engine::Vec2(kSwipeUnits, 0)
                               : dir == DIR_UP    ? engine::Vec2(0, kSwipeUnits)
                                                  : engine::Vec2(0, -kSwipeUnits);
        driver.touchDown(board->convertToWorldSpace(from));
        driver.touchMove(board->convertToWorldSpace(from + d * 0.5f));
        driver.touchUp(board->convertToWorldSpace(from + d));
    }

    // Plays swipes as the stored solutions time them (each wait counted from
    // the end of the previous run), then waits for the play scene to end.
    void Play(const std::vector<LevelSwipe>& swipes) {
        // A level that teaches a piece opens with its tip; a tap closes it
        // and the level starts there.
        if (CPlayScene* play = Running<CPlayScene>())
            if (play->GetTip() && play->GetTip()->IsOpen()) driver.tap({400, 640});
        for (const LevelSwipe& s : swipes) {
            driver.step(s.waitFrames);
            ASSERT_NE(Running<CPlayScene>(), nullptr);
            Swipe(s.rabbit, s.dir);
            WaitForRest();
        }
        ASSERT_TRUE(driver.runUntil([] { return !Running<CPlayScene>(); }, 600));
        driver.step();
    }

    void WaitForRest() {
        CPlayScene* play = Running<CPlayScene>();
        driver.runUntil(
            [&] { return Running<CPlayScene>() != play || !play->GetBoard()->AnyRabbitRunning(); },
            2000);
    }

    static std::string Score(int value) {
        return "submit_score\x01\x02" + CLAIdMgr::Instance()->GetLeaderboardId(1) + "," +
               std::to_string(value);
    }
    static std::string Shot(const std::string& name) {
        return std::string(HOPHOME_BINARY_DIR) + "/flow-shots/" + name;
    }

    engine::HeadlessDriver driver;
};

TEST_F(ProgressRun, NormalSevenCaughtThenSwipedHomeIsOneLoss) {
    // The upper rabbit goes home by the stored route; the lower one then runs
    // right, stops beside the occupied house in the wolf's column and is
    // caught there. While the catch plays, a swipe left and one down would
    // bring it into the other house.
    HostRecorder host;
    Open(1, 6);
    for (const LevelSwipe& s : std::vector<LevelSwipe>{{0, DIR_LEFT, 282},
                                                       {0, DIR_UP, 0},
                                                       {0, DIR_RIGHT, 0},
                                                       {0, DIR_DOWN, 0},
                                                       {1, DIR_RIGHT, 0}}) {
        driver.step(s.waitFrames);
        Swipe(s.rabbit, s.dir);
        WaitForRest();
    }
    CPlayScene* play = Running<CPlayScene>();
    ASSERT_NE(play, nullptr);
    GameLayer* board = play->GetBoard();
    ASSERT_EQ(board->GetHomeCount(), 1);
    Wolf* wolf = board->GetWolves().at(0);
    ASSERT_TRUE(driver.runUntil([&] { return wolf->getNumberOfRunningActions() == 0; }, 600))
        << "the wolf catches the resting rabbit";
    const int moves = board->GetMoveStep();
    driver.step();
    Swipe(1, DIR_LEFT);
    WaitForRest();
    Swipe(1, DIR_DOWN);
    WaitForRest();
    engine::ScriptRunner::run(driver, "shot " + Shot("normal7-caught.png"), nullptr);
    EXPECT_EQ(board->GetMoveStep(), moves) << "no swipe after the catch";
    EXPECT_EQ(board->GetHomeCount(), 1);
    ASSERT_TRUE(driver.runUntil([] { return !Running<CPlayScene>(); }, 600));
    driver.step();

    ASSERT_NE(Running<CEndScene>(), nullptr);
    EXPECT_EQ(host.On("@analytics_page@"), (std::vector<std::string>{"play", "end"}));
    for (const std::string& event : host.On("@analytics_event@"))
        EXPECT_EQ(event.find("Play,Win"), std::string::npos) << event;
    EXPECT_TRUE(host.On("@cmd@").size() == 2u) << "only the two banner switches";
    EXPECT_FALSE(CGData::Instance()->GetGameRecord().homed);
    EXPECT_FALSE(Progress().GetGameRecord(1, 6).homed);
    EXPECT_EQ(Progress().GetRadishCount(), 0);
    EXPECT_EQ(Progress().GetNextRound(1), 6);
    engine::ScriptRunner::run(driver, "shot " + Shot("normal7-result.png"), nullptr);
}

TEST_F(ProgressRun, EasyOneWonThreeTimesPaysItsRadishesOnce) {
    // Easy 1 is one cell: the clock shows 0 s at the arrival, and the record
    // keeps time 0.
    const std::vector<LevelSwipe> solution = Solution(0, 1);
    ASSERT_FALSE(solution.empty());
    Open(0, 0);
    for (int win = 1; win <= 3; ++win) {
        SCOPED_TRACE(testing::Message() << "win " << win);
        HostRecorder host;
        Play(solution);
        ASSERT_NE(Running<CEndScene>(), nullptr);
        EXPECT_EQ(Progress().GetGameRecord(0, 0), GameRecord(true, 1, 0));
        EXPECT_EQ(Progress().GetRadishCount(), 3);
        EXPECT_EQ(host.On("@cmd@").back(), Score(3));
        ASSERT_TRUE(CGStorageData::Instance()->Load());
        EXPECT_EQ(Progress().GetRadishCount(), 3) << "as saved";
        driver.tap({560, 285});  // "replay_again"
        driver.step();
        ASSERT_NE(Running<CPlayScene>(), nullptr);
    }
}

TEST_F(ProgressRun, ClearingEasyOnAFreshStorageKeepsTheLastLevel) {
    // Every level from its stored solution, each next one through the result
    // scene's "next"; the 25th shows the stage clear.
    HostRecorder host;
    Open(0, 0);
    int solutionSteps = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(testing::Message() << "Easy " << round + 1);
        const std::vector<LevelSwipe> solution = Solution(0, round + 1);
        ASSERT_FALSE(solution.empty());
        ASSERT_EQ(CGData::Instance()->GetRound(), round);
        Play(solution);
        if (round < 24) {
            ASSERT_NE(Running<CEndScene>(), nullptr);
            driver.tap({400, 285});  // "next"
            driver.step();
            ASSERT_NE(Running<CPlayScene>(), nullptr);
        } else {
            solutionSteps = static_cast<int>(solution.size());
        }
    }
    ASSERT_NE(Running<StageClearScene>(), nullptr);
    engine::ScriptRunner::run(driver, "shot " + Shot("easy-cleared.png"), nullptr);
    const GameRecord last = Progress().GetGameRecord(0, 24);
    EXPECT_TRUE(last.homed);
    EXPECT_EQ(last.steps, solutionSteps);
    EXPECT_EQ(Progress().getRound(0)[24], 3);
    EXPECT_EQ(Progress().GetRadishCount(), 75) << "every stored solution meets both targets";
    EXPECT_EQ(host.On("@cmd@").back(), Score(75));
    EXPECT_TRUE(Progress().GetAchievementByType(Globaldef::ACH_CLEAN_EASY));
    const std::string clean = "enable_achievement\x01\x02" +
                              CLAIdMgr::Instance()->GetAchievementId(Globaldef::ACH_CLEAN_EASY);
    const std::vector<std::string> commands = host.On("@cmd@");
    EXPECT_EQ(std::count(commands.begin(), commands.end(), clean), 1);
    // Saved as it stands.
    ASSERT_TRUE(CGStorageData::Instance()->Load());
    EXPECT_TRUE(Progress().GetGameRecord(0, 24).homed);
    EXPECT_EQ(Progress().GetRadishCount(), 75);
    EXPECT_TRUE(Progress().GetStageClear(0));

    // "Return" plays the last level again: now an ordinary result, which
    // neither pays nor sends the mode's achievement again.
    driver.tap({245, 370});
    driver.step();
    ASSERT_NE(Running<CPlayScene>(), nullptr);
    Play(Solution(0, 25));
    ASSERT_NE(Running<CEndScene>(), nullptr);
    EXPECT_EQ(Progress().GetRadishCount(), 75);
    const std::vector<std::string> after = host.On("@cmd@");
    EXPECT_EQ(std::count(after.begin(), after.end(), clean), 1);
}

TEST_F(ProgressRun, TheClockStaysInItsPlaceAfterAThousandSeconds) {
    // A slow player: a drag on a rabbit starts the clock, and the finger
    // rests there for 20 minutes.
    Open(0, 1);
    CPlayScene* play = Running<CPlayScene>();
    GameLayer* board = play->GetBoard();
    const engine::Vec2 rabbit = board->GetRabbits().at(0)->getPosition();
    driver.touchDown(board->convertToWorldSpace(rabbit));
    driver.touchMove(board->convertToWorldSpace(rabbit + engine::Vec2(5, 0)));
    const engine::Sprite* best = nullptr;
    for (engine::Node* child : play->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(child))
            if (s->getPosition() == engine::Vec2(560, 1060)) best = s;
    ASSERT_NE(best, nullptr) << "the BEST caption";
    for (int seconds : {999, 1000, 1200}) {
        driver.runUntil([&] { return play->GetTime() >= seconds; }, 60 * 1300);
        driver.step(20);  // the next tick shows it
        const engine::Rect clock = play->GetTimeLabel()->getBoundingBox();
        SCOPED_TRACE(testing::Message() << seconds << " s: " << play->GetTimeLabel()->getString());
        EXPECT_LE(clock.getMaxX(), best->getBoundingBox().getMinX());
        EXPECT_EQ(play->GetTimeLabel()->getString(), "999");
    }
    engine::ScriptRunner::run(driver, "shot " + Shot("clock-1200s.png"), nullptr);
    driver.touchCancel(board->convertToWorldSpace(rabbit));
}

}  // namespace
