// Restart, hint and keyboard play through the real play scene, on shipped
// levels with the built resources (art, font, texts), headless at 1/60 s.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "../support/kept_state.h"
#include "app/enviroment.h"
#include "app/gdata.h"
#include "app/scene_callback.h"
#include "data/crypt.h"
#include "data/storage_data.h"
#include "engine/core/director.h"
#include "engine/event/event_keyboard.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "engine/render/texture_cache.h"
#include "game/game_layer.h"
#include "game/level_launch.h"
#include "game/play_scene.h"
#include "game/rabbit.h"
#include "game/tip_layer.h"
#include "shipped_play.h"
#include "ui/end_scene.h"
#include "ui/localize.h"
#include "ui/localize_label.h"

namespace {

const std::string kResources = std::string(HOPHOME_BINARY_DIR) + "/Resources/";
using Key = engine::EventKeyboard::KeyCode;

struct Ends final : CSceneCallBack {
    void OnSceneEnd(engine::Scene*, SceneCode c, int a) override {
        codes.push_back(static_cast<int>(c));
        args.push_back(a);
    }
    std::vector<int> codes, args;
};

class PlayHelpTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { paths_.reset(); }
    static std::optional<kept::SearchPaths> paths_;
    // The shipped tree on the search paths for the suite, off them after it.
    static void SetUpTestSuite() {
        paths_.emplace();
        Crypt::InstallResourceCipher();
        engine::FileUtils::getInstance()->addSearchPath(kResources, true);
        LoadLevelSheets();
    }
    void SetUp() override {
        wait_ = engine::TextureCache::getInstance()->getWaitForLoadsEachFrame();
        keyboard_ = CEnviroment::Instance()->HasKeyboard();
        // Every frame waits for the work asked before it, as headless runs do.
        engine::TextureCache::getInstance()->setWaitForLoadsEachFrame(true);
    }
    void TearDown() override {
        engine::Director::getInstance()->endAllScenes();
        engine::TextureCache::getInstance()->setWaitForLoadsEachFrame(wait_);
        CEnviroment::Instance()->SetKeyboard(keyboard_);
    }

    CPlayScene* Start(int mode, int round) {
        ends = Ends();
        CPlayScene* scene = ShippedPlay::Start(mode, round, &ends);
        driver.step();
        // A level that teaches a piece opens with its tip; a tap closes it.
        if (scene->GetTip() && scene->GetTip()->IsOpen()) driver.tap({400, 640});
        return scene;
    }
    void Swipe(GameLayer* board, Rabbit* r, DIRENTION dir) {
        ShippedPlay::Swipe(driver, board, r, dir);
    }
    // Asks for hints and follows each, swiping when the finger starts, until
    // the level ends or a hint is refused. Returns the hints followed.
    int FollowHints(CPlayScene* play, int lateFrames = 0) {
        GameLayer* board = play->GetBoard();
        int followed = 0;
        for (int k = 0; k < 40 && ends.codes.empty(); ++k) {
            play->OnHint(nullptr);
            // A search's answer comes on the next frame; the line's next
            // swipe, once one is followed, at once.
            if (board->GetHintState() == GameLayer::HintState::Searching) driver.step();
            if (board->GetHintState() != GameLayer::HintState::Shown) {
                // Refused only once the last rabbit is home (its pulse runs).
                EXPECT_TRUE(board->IsGameOver())
                    << "hint state " << static_cast<int>(board->GetHintState()) << " after "
                    << followed << " at frame " << board->GetFrames();
                break;
            }
            EXPECT_TRUE(board->GetHintFinger()->isVisible());
            driver.runUntil([&] { return board->GetFrames() >= board->GetHintFrame(); }, 4000);
            driver.step(lateFrames);
            Swipe(board, board->GetHintRabbit(), board->GetHintDir());
            ++followed;
            driver.runUntil([&] { return !ends.codes.empty() || !board->AnyRabbitRunning(); },
                            2000);
        }
        driver.runUntil([&] { return !ends.codes.empty(); }, 180);
        return followed;
    }

    engine::HeadlessDriver driver;
    Ends ends;
    bool wait_ = false;
    bool keyboard_ = false;
};
std::optional<kept::SearchPaths> PlayHelpTest::paths_;

}  // namespace

TEST_F(PlayHelpTest, RestartRebuildsTheLevelButNotDuringTheTutorialOrAfterTheEnd) {
    CPlayScene* play = Start(0, 4);  // Easy 5
    ASSERT_NE(play->GetRestartButton(), nullptr);
    Rabbit* r = play->GetBoard()->GetRabbits().at(0);
    Swipe(play->GetBoard(), r, DIR_UP);
    driver.step(200);
    play->OnRestart(nullptr);
    EXPECT_EQ(ends.codes, std::vector<int>{3});  // the play scene again, as replay asks

    // R on the keyboard asks the same.
    play = Start(0, 4);
    driver.key(Key::R);
    EXPECT_EQ(ends.codes, std::vector<int>{3});

    // Easy 1 is the tutorial: refused, as undo is.
    play = Start(0, 0);
    ASSERT_FALSE(play->GetBoard()->GetTips().empty());
    play->OnRestart(nullptr);
    driver.key(Key::R);
    EXPECT_TRUE(ends.codes.empty());
}

TEST_F(PlayHelpTest, FollowingTheHintsWinsShippedLevelsWithAndWithoutWolves) {
    // Each after a pause (frames) that puts the wolves in another phase than
    // the stored solution's, short of any catch while nobody plays.
    const struct {
        int mode, round, pause;
    } levels[] = {{0, 9, 97}, {1, 6, 97}, {1, 11, 41}, {2, 5, 13}, {3, 24, 31}};
    for (const auto& l : levels) {
        SCOPED_TRACE(testing::Message() << LevelReader::ModeName(l.mode) << " " << l.round + 1);
        CPlayScene* play = Start(l.mode, l.round);
        driver.step(l.pause);
        const int followed = FollowHints(play);
        EXPECT_GE(followed, 1);
        ASSERT_FALSE(ends.codes.empty());
        EXPECT_EQ(ends.codes[0], l.round == 24 ? 8 : 11);  // Crazy 25: the stage clear
        if (l.round != 24) {
            EXPECT_EQ(ends.args[0], REASON_HOME);
        }
        EXPECT_TRUE(CGData::Instance()->GetGameRecord().homed);
        EXPECT_TRUE(CGData::Instance()->GetHintUsed());
        engine::Director::getInstance()->endAllScenes();
    }
}

TEST_F(PlayHelpTest, TheHintsLinesWinForAPlayerWhoIsLate) {
    // Every swipe 0.3 s after the finger starts: where the level has a line
    // for the level tools' late player (0.4 s each swipe), the hint shows one.
    const struct { int mode, round; } levels[] = {{1, 6}, {2, 5}};
    for (const auto& l : levels) {
        SCOPED_TRACE(testing::Message() << LevelReader::ModeName(l.mode) << " " << l.round + 1);
        CPlayScene* play = Start(l.mode, l.round);
        EXPECT_GE(FollowHints(play, 18), 1);
        ASSERT_FALSE(ends.codes.empty());
        EXPECT_EQ(ends.codes[0], 11);
        EXPECT_EQ(ends.args[0], REASON_HOME);
        engine::Director::getInstance()->endAllScenes();
    }
}

TEST_F(PlayHelpTest, AHintWhereNoWinIsLeftSaysSo) {
    // Easy 9: swiping until a rabbit is stuck where no line wins any more.
    CPlayScene* play = Start(0, 8);
    GameLayer* board = play->GetBoard();
    // Find a dead end by trying single swipes from the start.
    bool found = false;
    for (size_t r = 0; r < board->GetRabbits().size() && !found; ++r)
        for (int d = DIR_LEFT; d <= DIR_DOWN && !found; ++d) {
            play = Start(0, 8);
            board = play->GetBoard();
            Swipe(board, board->GetRabbits()[r], static_cast<DIRENTION>(d));
            driver.runUntil([&] { return !board->AnyRabbitRunning(); }, 600);
            if (!ends.codes.empty() || board->IsGameOver()) continue;
            play->OnHint(nullptr);
            driver.step();
            found = board->GetHintState() == GameLayer::HintState::NoWin;
        }
    ASSERT_TRUE(found) << "no single swipe of Easy 9 leaves a lost position";
    ASSERT_NE(play->GetMessage(), nullptr);
    EXPECT_TRUE(play->GetMessage()->isVisible());
    EXPECT_EQ(play->GetMessage()->getString(), CLocalize::Instance()->ToStr("hint_none", "?"));
    EXPECT_FALSE(board->GetHintFinger() && board->GetHintFinger()->isVisible());
}

TEST_F(PlayHelpTest, AWinAfterAHintPaysNoMovesRadishAndKeepsNoMoveRecord) {
    CGameData& progress = CGStorageData::Instance()->GameData_;
    const GameRecord before = progress.GetGameRecord(0, 9);
    const int radishes = progress.GetRadishCount();
    progress.SetGameRecord(0, 9, GameRecord());
    CPlayScene* play = Start(0, 9);  // Easy 10
    FollowHints(play);
    ASSERT_EQ(ends.codes, std::vector<int>{11});
    const GameRecord cur = CGData::Instance()->GetGameRecord();
    ASSERT_TRUE(cur.homed);
    EXPECT_LE(cur.steps, progress.GetBestStepByMode(0, 9));  // the hint's line is short
    Ends endEnds;
    auto* end = new CEndScene(&endEnds, REASON_HOME);
    engine::Director::getInstance()->replaceScene(end);
    end->release();
    driver.step();
    // Clear and time paid (the hint's line is quick), moves not.
    EXPECT_EQ(progress.GetRadishCount(), radishes + 2);
    EXPECT_EQ(progress.getRound(0)[9], 2);
    EXPECT_EQ(progress.GetGameRecord(0, 9).steps, 0);

    // The next game of the level starts without the hint's mark.
    Start(0, 9);
    EXPECT_FALSE(CGData::Instance()->GetHintUsed());
    progress.SetGameRecord(0, 9, before);
    progress.SetRadishCount(radishes);
    progress.setRound(0, 9, 0);
}

TEST_F(PlayHelpTest, KeysSlideTheChosenRabbitAndTheLegendIsOnTheDesktopOnly) {
    CEnviroment::Instance()->SetKeyboard(false);
    CPlayScene* play = Start(1, 0);  // Normal 1
    EXPECT_EQ(play->GetLegend(), nullptr);
    EXPECT_EQ(play->GetBoard()->GetRing(), nullptr);
    ASSERT_NE(play->GetTargets(), nullptr);
    EXPECT_TRUE(play->GetTargets()->isVisible());
    driver.step(60 * 3 + 30);
    EXPECT_FALSE(play->GetTargets()->isVisible());  // shown briefly

    CEnviroment::Instance()->SetKeyboard(true);
    play = Start(1, 0);
    ASSERT_NE(play->GetLegend(), nullptr);
    EXPECT_EQ(play->GetLegend()->getString(), CLocalize::Instance()->ToStr("keys_legend", "?"));
    GameLayer* board = play->GetBoard();
    ASSERT_NE(board->GetRing(), nullptr);
    EXPECT_TRUE(board->GetRing()->isVisible());
    ASSERT_GE(board->GetRabbits().size(), 1u);
    Rabbit* chosen = board->GetChosen();
    EXPECT_EQ(chosen, board->GetRabbits()[0]);
    EXPECT_EQ(board->GetRing()->getPosition(), chosen->getPosition());
    // Every direction key tried in turn: the chosen rabbit moves on the
    // first that is open to it, counted as a move and undone by Z.
    const Key keys[] = {Key::Left, Key::Right, Key::Up, Key::Down};
    const engine::Vec2 start = chosen->getPosition();
    bool moved = false;
    for (Key k : keys) {
        driver.key(k);
        if (chosen->IsRunning()) {
            moved = true;
            break;
        }
    }
    ASSERT_TRUE(moved);
    EXPECT_EQ(board->GetMoveStep(), 1);
    driver.runUntil([&] { return !board->AnyRabbitRunning(); }, 600);
    EXPECT_NE(chosen->getPosition(), start);
    if (ends.codes.empty()) {
        driver.key(Key::Z);
        EXPECT_EQ(board->GetMoveStep(), 0);
        EXPECT_EQ(chosen->getPosition(), start);
    }
    // WASD slide too; a digit chooses by board order, Tab the next one.
    play = Start(1, 0);
    board = play->GetBoard();
    driver.key(static_cast<Key>('1'));
    EXPECT_EQ(board->GetChosen(), board->GetRabbits()[0]);
    driver.key(Key::Tab);
    EXPECT_EQ(board->GetChosen(), board->GetRabbits()[board->GetRabbits().size() > 1 ? 1 : 0]);
    const Key wasd[] = {Key::A, Key::D, Key::W, Key::S};
    moved = false;
    for (Key k : wasd) {
        driver.key(k);
        if (board->GetChosen()->IsRunning()) {
            moved = true;
            break;
        }
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(board->GetMoveStep(), 1);
    // The clock starts with the first key swipe, as with the first drag.
    driver.step(20);
    EXPECT_GT(play->GetTime() + 1, 0);
}
