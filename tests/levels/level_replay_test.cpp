// Every shipped level, played from its stored solution through the real play
// scene with the built resources, headless at 1/60 s.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../support/kept_state.h"
#include "app/gdata.h"
#include "app/scene_callback.h"
#include "data/crypt.h"
#include "data/ini.h"
#include "data/storage_data.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "game/game_layer.h"
#include "game/level_check.h"
#include "game/level_launch.h"
#include "game/play_scene.h"
#include "game/rabbit.h"
#include "game/tip_layer.h"
#include "shipped_play.h"

namespace {

const std::string kLevels = std::string(HOPHOME_SOURCE_DIR) + "/assets/levels";
const std::string kResources = std::string(HOPHOME_BINARY_DIR) + "/Resources/";

struct Ends final : CSceneCallBack {
    void OnSceneEnd(engine::Scene*, SceneCode c, int a) override {
        if (code < 0) {
            code = static_cast<int>(c);
            arg = a;
        }
        ++count;
    }
    int code = -1, arg = -1, count = 0;
};

// How one replay went.
struct Replay {
    int code = -1, arg = -1;  // the first scene end reported, if any
    GameRecord record;        // the shared state's record of the game
    int homeCount = 0;
    int rabbits = 0;
    int radishes = 0;  // what the result scene pays for the record on a first win
    bool tipClosed = false;
};

class LevelReplayTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { paths_.reset(); }
    static std::optional<kept::SearchPaths> paths_;
    // The shipped tree on the search paths for the suite, off them after it.
    static void SetUpTestSuite() {
        paths_.emplace();
        Crypt::InstallResourceCipher();
        engine::FileUtils::getInstance()->addSearchPath(kResources, true);
        sheets_ = LoadLevelSheets();
    }
    void TearDown() override { engine::Director::getInstance()->endAllScenes(); }

    // Plays swipes on level round (0-based) of mode: each after its wait,
    // counted from the end of the previous run (the first from the scene's
    // start), by touching the rabbit and dragging 100 board units.
    Replay Play(int mode, int round, const std::vector<LevelSwipe>& swipes) {
        Replay out;
        Ends ends;
        CPlayScene* scene = ShippedPlay::Start(mode, round, &ends);
        GameLayer* board = scene->GetBoard();
        out.rabbits = static_cast<int>(board->GetRabbits().size());
        // A level that teaches a piece opens with its tip; the level starts
        // when a tap closes it.
        if (TipLayer* tip = scene->GetTip()) {
            driver_.touchDown({400, 640});
            driver_.touchUp({400, 640});
            out.tipClosed = !tip->IsOpen();
        }
        for (const LevelSwipe& s : swipes) {
            driver_.step(s.waitFrames);
            if (ends.count > 0) break;
            if (s.rabbit < 0 || s.rabbit >= out.rabbits) break;
            Rabbit* r = board->GetRabbits()[static_cast<size_t>(s.rabbit)];
            ShippedPlay::Swipe(driver_, board, r, s.dir);
            driver_.runUntil([&] { return ends.count > 0 || !board->AnyRabbitRunning(); }, 2000);
        }
        // The win is reported when the last rabbit's pulse ends; a loss after
        // its animation.
        driver_.runUntil([&] { return ends.count > 0; }, 180);
        out.code = ends.code;
        out.arg = ends.arg;
        out.homeCount = board->GetHomeCount();
        out.record = CGData::Instance()->GetGameRecord();
        CGameData& data = CGStorageData::Instance()->GameData_;
        int t = data.GetBestTimeByMode(mode, round);
        int step = data.GetBestStepByMode(mode, round);
        if (out.record.homed)
            out.radishes = 1 + (out.record.time <= t ? 1 : 0) + (out.record.steps <= step ? 1 : 0);
        engine::Director::getInstance()->endAllScenes();
        return out;
    }

    static std::vector<LevelSwipe> Solution(int mode, int level) {
        CIni doc;
        LevelCheck::ReadDocument(kLevels + "/solutions/" + LevelReader::FileName(mode), doc);
        return LevelCheck::ReadSolution(doc, level);
    }

    static int sheets_;
    engine::HeadlessDriver driver_;
};
std::optional<kept::SearchPaths> LevelReplayTest::paths_;

int LevelReplayTest::sheets_ = 0;

}  // namespace

TEST_F(LevelReplayTest, EveryStoredSolutionWinsAllThreeRadishesOnTimeAndLate) {
    ASSERT_GT(sheets_, 0) << "no sprite sheets under " << kResources;
    // As recorded, and with every swipe as late as the player model allows
    // (each wait longer by that, so the lateness adds up along the line).
    for (int late : {0, PlayerModel::kLateFrames})
        for (int mode = 0; mode < LevelReader::kModes; ++mode)
            for (int round = 0; round < LevelReader::kLevelsPerMode; ++round) {
                SCOPED_TRACE(testing::Message() << LevelReader::ModeName(mode) << " " << round + 1
                                                << ", every swipe " << late << " frames late");
                std::vector<LevelSwipe> solution = Solution(mode, round + 1);
                ASSERT_FALSE(solution.empty());
                for (LevelSwipe& s : solution) s.waitFrames += late;
                Replay r = Play(mode, round, solution);
                // The last level of a mode opens the stage-clear scene instead
                // of the result scene while the mode is not marked cleared.
                if (round == LevelReader::kLevelsPerMode - 1) {
                    EXPECT_EQ(r.code, 8);
                } else {
                    EXPECT_EQ(r.code, 11);
                    EXPECT_EQ(r.arg, 2);  // every rabbit home
                }
                EXPECT_TRUE(r.record.homed);
                EXPECT_EQ(r.homeCount, r.rabbits);
                EXPECT_EQ(r.record.steps, static_cast<int>(solution.size()));
                EXPECT_EQ(r.radishes, 3) << "time " << r.record.time << " steps " << r.record.steps;
            }
}

TEST_F(LevelReplayTest, BrokenSolutionsDoNotWin) {
    // Without its last swipe a solution leaves a rabbit out: no end at all.
    std::vector<LevelSwipe> easy = Solution(0, 5);
    ASSERT_FALSE(easy.empty());
    easy.pop_back();
    Replay shortened = Play(0, 4, easy);
    EXPECT_EQ(shortened.code, -1);
    EXPECT_FALSE(shortened.record.homed);
    EXPECT_LT(shortened.homeCount, shortened.rabbits);

    // A wolf level's solution played with the first swipe at a moment the
    // timing model calls a catch is caught in the real game too.
    CIni doc;
    ASSERT_TRUE(LevelCheck::ReadDocument(kLevels + "/Normal.txt", doc));
    bool tried = false;
    for (int level = 1; level <= LevelReader::kLevelsPerMode && !tried; ++level) {
        LevelBoard board = LevelBoard::FromSection(doc.GetSection(LevelReader::SectionName(level)),
                                                   BoardGrid::SizeForMode(1));
        std::vector<LevelSwipe> solution = Solution(1, level);
        for (size_t k = 0; k < solution.size() && !tried; ++k)
            for (int wait = 12; wait < 600 && !tried; wait += 6) {
                // Only a catch deep inside a window of catches: the same
                // swipe 12 frames earlier or later is caught too, so the
                // model's safety margin plays no part.
                bool deep = true;
                for (int shift : {-12, 0, 12}) {
                    std::vector<LevelSwipe> b = solution;
                    b[k].waitFrames = wait + shift;
                    LevelClock clock(board, FramesNeeded(board, b));
                    LevelPlay sim = PlaySwipes(board, clock, b);
                    deep = deep && sim.result == LevelPlay::Caught &&
                           sim.failedSwipe == static_cast<int>(k);
                }
                if (!deep) continue;
                std::vector<LevelSwipe> broken = solution;
                broken[k].waitFrames = wait;
                tried = true;
                SCOPED_TRACE(testing::Message() << "Normal " << level << " swipe " << k + 1
                                                << " after " << wait << " frames");
                Replay r = Play(1, level - 1, broken);
                EXPECT_FALSE(r.record.homed);
                EXPECT_EQ(r.code, 11);
                EXPECT_EQ(r.arg, 0);  // caught by a wolf
            }
    }
    EXPECT_TRUE(tried);
}

TEST_F(LevelReplayTest, WhatTheTimingModelCallsSafeIsSafeInTheGame) {
    // Every wait before the first swipe of the first Normal levels, a tenth of
    // a second apart: where the model wins, the real scene must win too (the
    // model may refuse moments the game would allow, never the other way).
    CIni doc;
    ASSERT_TRUE(LevelCheck::ReadDocument(kLevels + "/Normal.txt", doc));
    int compared = 0;
    for (int level = 1; level <= 3; ++level) {
        LevelBoard board = LevelBoard::FromSection(doc.GetSection(LevelReader::SectionName(level)),
                                                   BoardGrid::SizeForMode(1));
        std::vector<LevelSwipe> solution = Solution(1, level);
        ASSERT_FALSE(solution.empty());
        for (int wait = 6; wait <= 240; wait += 6) {
            std::vector<LevelSwipe> s = solution;
            s[0].waitFrames = wait;
            LevelClock clock(board, FramesNeeded(board, s));
            if (PlaySwipes(board, clock, s).result != LevelPlay::Won) continue;
            SCOPED_TRACE(testing::Message() << "Normal " << level << " first wait " << wait);
            Replay r = Play(1, level - 1, s);
            EXPECT_TRUE(r.record.homed);
            EXPECT_EQ(r.arg, 2);
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}
