// The result and stage-clear scenes, built by the real scene manager.
#include "ui/end_scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "../app/host_recorder.h"
#include "app/audio.h"
#include "app/gdata.h"
#include "data/la_id_mgr.h"
#include "data/storage_data.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "game/play_scene.h"
#include "scene_world.h"
#include "ui/menu_item_frame.h"
#include "ui/mode_scene.h"
#include "ui/stage_clear_scene.h"

namespace {

using Calls = std::vector<std::pair<std::string, std::string>>;

// Not reset between tests: a test carries on from the time the one before it reached.
uint32_t g_ms = 0;
uint32_t SteppingClock() {
    return g_ms += 2000;  // every click is heard: no throttling between them
}

// Plays the end of a level through the real scene manager and looks at the scene it builds, the
// progress in memory, the save file and the calls to the host. Modes and rounds count from 0, so
// round 4 is level 5 and round 24 the last of a mode.
class ResultScenes : public sceneworld::SceneTest {
protected:
    // Tests with a table of cases call this again for each case, so it has to bring back the same
    // start however often it runs: no progress, cleared statistics, and a save file that agrees
    // with memory.
    void SetUp() override {
        SceneTest::SetUp();
        for (int mode = 0; mode < 4; ++mode) sceneworld::WriteLevelFile(mode);
        CAudio::Instance()->SetClock(SteppingClock);
        // Set before the Save below, so that the saves of a test go to the temporary folder.
        CGStorageData::Instance()->SetFileName((sceneworld::Dir() + "save.dat").c_str());
        CGStorageData::Instance()->Reset();
        CGStorageData::Instance()->Statistics_.Clear();  // no review prompt due
        ASSERT_TRUE(CGStorageData::Instance()->Save());
    }
    void TearDown() override {
        // The scenes end before the audio hook runs, so none of them can still play a sound after
        // it.
        engine::Director::getInstance()->endAllScenes();
        audio_testing::StartNewRun();
    }

    // A reference into the live storage object: after a Load it shows what came from the file.
    CGameData& Progress() { return CGStorageData::Instance()->GameData_; }

    // Plays the end of (mode, round) with result cur through the manager:
    // the end (or stage-clear) code with the reason, and one frame to show
    // the scene.
    void End(int mode, int round, const GameRecord& cur, SceneCode code, int reason) {
        // The manager is handed just a code and a reason, so the mode, round and result have to be
        // in CGData before the call.
        CGData::Instance()->SetMode(mode);
        CGData::Instance()->SetRound(round);
        CGData::Instance()->SetGameRecord(cur);
        sceneworld::Launch()->OnSceneEnd(nullptr, code, reason);
        driver.step();
    }

    // The sprite at a design position, and whether it shows frame name.
    engine::Sprite* SpriteAt(float x, float y) const {
        // Looks at direct children only and takes the first exact match. Positions are whole
        // design units, so comparing floats for equality works here. Null when no sprite stands
        // there.
        for (engine::Node* child : sceneworld::Running()->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(child))
                if (s->getPosition() == engine::Vec2(x, y)) return s;
        return nullptr;
    }
    // A missing sprite or an unknown frame counts as not shown, so SpriteAt's null can be passed
    // straight in and fails the expectation instead of crashing.
    bool Shows(engine::Sprite* sprite, const std::string& frame) const {
        auto* f = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        return sprite && f && sprite->isFrameDisplayed(f);
    }
    // In the order of the menu's children; the tests compare the whole list, so a button added,
    // dropped or moved to another place in that order fails them.
    std::vector<engine::Vec2> ButtonPlaces() const {
        std::vector<engine::Vec2> out;
        auto* base = dynamic_cast<CBaseScene*>(sceneworld::Running());
        for (engine::Node* child : base->GetMenu()->getChildren())
            out.push_back(child->getPosition());
        return out;
    }
    // The bytes 1 and 2 stand between the command and its argument. n is the achievement's index,
    // for example 3 for ten radishes and 0 for ten escapes.
    static std::string Ach(int n) {
        return "enable_achievement\x01\x02" + CLAIdMgr::Instance()->GetAchievementId(n);
    }
    // The value is the radish total after the win: 6 held plus 3 earned sends 9.
    static std::string Score(int value) {
        return "submit_score\x01\x02" + CLAIdMgr::Instance()->GetLeaderboardId(1) + "," +
               std::to_string(value);
    }

    engine::HeadlessDriver driver;
};

// A win has three criteria: getting home, the target time and the target moves. Each pays one
// radish the first time it is met, judged against the stored record. With (s, t + 9) stored, home
// and moves are already paid, so a win in (s + 2, t - 1) pays 1, for the time. The panel shows
// what this win met, paid or not, and the record keeps the better of each number: (s, t - 1).
TEST_F(ResultScenes, RadishesArePaidOncePerCriterion) {
    // Level 5 of "Normal": target time 24 s, target moves 10.
    const int t = sceneworld::TargetTime(4), s = sceneworld::TargetStep(4);
    // The records read as home, moves, time. A stored win may have time 0, so it is the first
    // field, not a zero, that tells a win from an unplayed level.
    struct Case {
        const char* what;
        GameRecord stored, cur;
        int paid;
        const char* radishes[3];  // the panel's three radishes, top to bottom
        GameRecord kept;
    } cases[] = {
        {"first win within both targets",
         {false, 0, 0},
         {true, s, t - 4},
         3,
         {"radish_tt1", "radish_tt1", "radish_tt1"},
         {true, s, t - 4}},
        {"the same win again",
         {true, s, t - 4},
         {true, s, t - 4},
         0,
         {"radish_tt1", "radish_tt1", "radish_tt1"},
         {true, s, t - 4}},
        {"beating the target time later",
         {true, s, t + 9},
         {true, s + 2, t - 1},
         1,
         {"radish_tt1", "radish_tt1", "radish_tt2"},
         {true, s, t - 1}},
        {"equal time meets the target",
         {false, 0, 0},
         {true, s + 1, t},
         2,
         {"radish_tt1", "radish_tt1", "radish_tt2"},
         {true, s + 1, t}},
        {"first win missing both",
         {false, 0, 0},
         {true, s + 5, t + 5},
         1,
         {"radish_tt1", "radish_tt2", "radish_tt2"},
         {true, s + 5, t + 5}},
        {"a one-cell win, stored with time 0, won the same way again",
         {true, 1, 0},
         {true, 1, 0},
         0,
         {"radish_tt1", "radish_tt1", "radish_tt1"},
         {true, 1, 0}},
        {"slower and longer than the record",
         {true, s, t - 4},
         {true, s + 3, t + 3},
         0,
         {"radish_tt1", "radish_tt2", "radish_tt2"},
         {true, s, t - 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from no radishes, so the total after the win is what this case paid.
        SetUp();
        Progress().SetGameRecord(1, 4, c.stored);
        if (c.stored.homed) Progress().setRound(1, 4, 1);
        End(1, 4, c.cur, SceneCode::End, REASON_HOME);
        ASSERT_NE(sceneworld::RunningAs<CEndScene>(), nullptr);
        EXPECT_EQ(Progress().GetRadishCount(), c.paid);
        EXPECT_EQ(Progress().GetGameRecord(1, 4), c.kept);
        // The three places are y 730, 605 and 480: home, time, moves.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Shows(SpriteAt(225, 730 - 125 * i), std::string(c.radishes[i]) + ".png"))
                << i;
        int stars = 0;
        for (const char* r : c.radishes) stars += std::string(r) == "radish_tt1";
        // The level keeps its best star count. A stored win was entered with 1 star, so the slow
        // win in the last case, worth 1, leaves it at 1, while the repeated full win raises it to
        // 3.
        EXPECT_EQ(Progress().getRound(1)[4], std::max(stars, c.stored.homed ? 1 : 0));
        EXPECT_EQ(Progress().getRound(1)[5], 0);  // the next level is open
        EXPECT_EQ(Progress().GetNextRound(1), 5);
        // Saved: a fresh load finds the same record.
        CGameData inMemory = Progress();
        // Load overwrites the object behind Progress(), so the values from before it are compared
        // through the copy.
        ASSERT_TRUE(CGStorageData::Instance()->Load());
        EXPECT_EQ(Progress().GetRadishCount(), inMemory.GetRadishCount());
        EXPECT_EQ(Progress().GetGameRecord(1, 4), c.kept);
    }
}

// The win in each case meets all three criteria and adds 3 radishes before the thresholds are
// looked at: 6 becomes 9 and reaches nothing, 7 becomes 10, 47 becomes 50. Only the highest
// threshold reached is sent, and nothing when its flag is already set, as with 23 radishes and 30
// escapes.
TEST_F(ResultScenes, AchievementThresholdsAndTheirLabelsByteForByte) {
    const int t = sceneworld::TargetTime(2), s = sceneworld::TargetStep(2);
    struct Case {
        const char* what;
        int radishBefore;
        bool radish10Set;
        int escaped;
        bool escaped10Set;
        // The full list in order, so an extra, missing or swapped call fails the case.
        // Achievements come before the win event, the score last.
        Calls sent;
    } cases[] = {
        {"nothing reached",
         6,
         false,
         9,
         false,
         {{"@analytics_page@", "end"},
          {"@cmd@", "hide_ad"},
          {"@analytics_event@", "Play,Win,mode=2|round=2|homed=true|movestep=8|time=22"},
          {"@cmd@", Score(9)}}},
        {"ten radishes, ten escapes",
         7,
         false,
         10,
         false,
         {{"@analytics_page@", "end"},
          {"@cmd@", "hide_ad"},
          {"@cmd@", Ach(3)},
          {"@analytics_event@",
           "Achievement,info,achievement name=Got more than 10 radish|complete=true"},
          {"@cmd@", Ach(0)},
          {"@analytics_event@",
           "Achievement,info,achievement name=Uncatched by wolf 10 times|complete=true"},
          {"@analytics_event@", "Play,Win,mode=2|round=2|homed=true|movestep=8|time=22"},
          {"@cmd@", Score(10)}}},
        {"fifty: only the higher ones, though the lower were never set",
         47,
         false,
         50,
         false,
         {{"@analytics_page@", "end"},
          {"@cmd@", "hide_ad"},
          {"@cmd@", Ach(4)},
          {"@analytics_event@",
           "Achievement,info,achievement name=Got more than 50 radish|complete=true"},
          {"@cmd@", Ach(1)},
          {"@analytics_event@",
           "Achievement,info,achievement name=Uncatched by wolf 50 times|complete=true"},
          {"@analytics_event@", "Play,Win,mode=2|round=2|homed=true|movestep=8|time=22"},
          {"@cmd@", Score(50)}}},
        {"already set: nothing again",
         20,
         true,
         30,
         true,
         {{"@analytics_page@", "end"},
          {"@cmd@", "hide_ad"},
          {"@analytics_event@", "Play,Win,mode=2|round=2|homed=true|movestep=8|time=22"},
          {"@cmd@", Score(23)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Progress().SetRadishCount(c.radishBefore);
        Progress().SetAchievementByType(Globaldef::ACH_RADISH_10, c.radish10Set);
        Progress().AddUncatchByWolf(c.escaped);
        Progress().SetAchievementByType(Globaldef::ACH_UNCATCHED_10, c.escaped10Set);
        // Made after the progress is set up, so it records just what the end of the level sends.
        HostRecorder host;
        End(2, 2, GameRecord(true, s, t), SceneCode::End, REASON_HOME);
        EXPECT_EQ(host.calls, c.sent);
    }
}

TEST_F(ResultScenes, ALossKeepsTheRecordAndSavesOnlyWhatTheReviewPromptSaves) {
    const std::string file = sceneworld::Dir() + "save.dat";
    const GameRecord stored(true, 7, 30);
    for (bool promptDue : {false, true}) {
        SCOPED_TRACE(promptDue ? "review prompt due" : "no prompt due");
        SetUp();
        Progress().SetGameRecord(0, 6, stored);
        Progress().setRound(0, 6, 2);
        // Differs from the lost level, 6, so that the change in memory can be told from the value
        // in the file.
        Progress().SetNextRound(0, 9);
        if (promptDue) {
            // Enough play time for the prompt to be due; it has to be set before the Save below,
            // which makes it part of the bytes compared later.
            CGStorageData::Instance()->Statistics_.PlayTime_ = 4000;
            storage_data_testing::StartNewRun();
        }
        ASSERT_TRUE(CGStorageData::Instance()->Save());
        const std::string before = ReadWholeFile(file);
        // Both losses run on the same state, without a SetUp between them, so the second one shows
        // what the first left behind.
        for (int reason : {REASON_WOLF, REASON_TRAP}) {
            HostRecorder host;
            End(0, 6, GameRecord(false, 3, 11), SceneCode::End, reason);
            auto* scene = sceneworld::RunningAs<CEndScene>();
            ASSERT_NE(scene, nullptr);
            EXPECT_TRUE(SpriteAt(400, 935) != nullptr);  // "GAMEOVER"
            EXPECT_TRUE(Shows(SpriteAt(400, 625),
                              reason == REASON_WOLF ? "rabbit_wolf-1.png" : "trap_rabbit-1.png"));
            EXPECT_EQ(ButtonPlaces(), (std::vector<engine::Vec2>{{280, 285}, {520, 285}}));
            EXPECT_EQ(Progress().GetGameRecord(0, 6), stored);
            EXPECT_EQ(Progress().getRound(0)[6], 2);
            EXPECT_EQ(Progress().GetNextRound(0), 6);  // the lost level, in memory
            EXPECT_EQ(Progress().GetRadishCount(), 0);
            Calls sent = {{"@analytics_page@", "end"}, {"@cmd@", "hide_ad"}};
            // The prompt goes out with the first loss and is not repeated for the second.
            if (promptDue && reason == REASON_WOLF) sent.push_back({"@cmd@", "review"});
            EXPECT_EQ(host.calls, sent);
        }
        // The file still holds 9 as the next level while memory says 6, so equal progress bytes
        // prove that a loss does not write the progress.
        const std::string after = ReadWholeFile(file);
        ASSERT_EQ(after.size(), before.size());
        // The progress part is what it was before the game; only the prompt
        // statistics (after the version and progress blocks) may differ.
        const size_t progressEnd = CVersion::kBlockSize + CGameData::kBlockSize;
        EXPECT_EQ(after.substr(0, progressEnd), before.substr(0, progressEnd));
        EXPECT_EQ(after != before, promptDue);
    }
}

// The next button after round 24 leads to round 0 of the following mode. Mode 3 has none after it,
// so there it opens the picker and the mode stays 3.
TEST_F(ResultScenes, NextFromTheLastLevelOfEachMode) {
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        SetUp();
        Progress().SetStageClear(mode, true);  // so the result scene handles it
        const GameRecord win(true, sceneworld::TargetStep(24), sceneworld::TargetTime(24));
        HostRecorder host;
        End(mode, 24, win, SceneCode::End, REASON_HOME);
        auto* scene = sceneworld::RunningAs<CEndScene>();
        ASSERT_NE(scene, nullptr);
        // The mode's achievement (7 to 10), with its event.
        EXPECT_TRUE(Progress().GetAchievementByType(
            static_cast<Globaldef::ACHIEVEMENT>(Globaldef::ACH_CLEAN_EASY + mode)));
        const std::string names[] = {"easy", "normal", "hard", "crazy"};
        // The achievement is the first event, ahead of the one for the win. at() throws on an
        // empty list, which fails the test rather than reading past the end.
        EXPECT_EQ(host.On("@analytics_event@").at(0),
                  "Achievement,info,achievement name=Clean " + names[mode] + " mode|complete=true");
        // A win has three buttons, a loss two: there is no next level to offer after a loss.
        EXPECT_EQ(ButtonPlaces(), (std::vector<engine::Vec2>{{220, 285}, {400, 285}, {560, 285}}));
        scene->OnNext(nullptr);
        driver.step();
        if (mode < 3) {
            EXPECT_NE(sceneworld::RunningAs<CPlayScene>(), nullptr);
            EXPECT_EQ(CGData::Instance()->GetMode(), mode + 1);
            EXPECT_EQ(CGData::Instance()->GetRound(), 0);
        } else {
            EXPECT_NE(sceneworld::RunningAs<CModeScene>(), nullptr);
            EXPECT_EQ(CGData::Instance()->GetMode(), 3);
        }
    }
}

// Here the stage-clear flag is not set beforehand, as it is in the test above; showing the scene
// has to set it, do the bookkeeping of a win and save both.
TEST_F(ResultScenes, StageClearOffersTheNextModeAndSetsTheFlag) {
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        SetUp();
        // One move over the target and exactly on time: home and time count, moves do not, hence
        // the 2 stars and 2 radishes below.
        const GameRecord win(true, sceneworld::TargetStep(24) + 1, sceneworld::TargetTime(24));
        HostRecorder host;
        End(mode, 24, win, SceneCode::StageClear, 0);
        auto* scene = sceneworld::RunningAs<StageClearScene>();
        ASSERT_NE(scene, nullptr);
        if (mode < 3) {
            EXPECT_EQ(ButtonPlaces(), (std::vector<engine::Vec2>{{245, 370}, {525, 370}}));
        } else {
            EXPECT_EQ(ButtonPlaces(), (std::vector<engine::Vec2>{{380, 160}}));
        }
        // The first clear does a win's bookkeeping: completed and in time,
        // too many moves.
        EXPECT_EQ(Progress().getRound(mode)[24], 2);
        EXPECT_EQ(Progress().GetRadishCount(), 2);
        EXPECT_EQ(Progress().GetGameRecord(mode, 24), win);
        // One past the last index, 24: the mode has no level left to open.
        EXPECT_EQ(Progress().GetNextRound(mode), 25);
        EXPECT_TRUE(Progress().GetStageClear(mode));
        const std::string names[] = {"easy", "normal", "hard", "crazy"};
        EXPECT_EQ(
            host.calls,
            (Calls{{"@analytics_page@", "stageclear"},
                   {"@cmd@", "hide_ad"},
                   {"@cmd@", Ach(Globaldef::ACH_CLEAN_EASY + mode)},
                   {"@analytics_event@", "Achievement,info,achievement name=Clean " + names[mode] +
                                             " mode|complete=true"},
                   {"@analytics_event@",
                    "Play,Win,mode=" + std::to_string(mode) + "|round=24|homed=true|movestep=" +
                        std::to_string(win.steps) + "|time=" + std::to_string(win.time)},
                   {"@cmd@", Score(2)}}));
        ASSERT_TRUE(CGStorageData::Instance()->Load());  // it was saved
        EXPECT_TRUE(Progress().GetStageClear(mode));
        EXPECT_EQ(Progress().GetGameRecord(mode, 24), win);
        EXPECT_EQ(Progress().GetRadishCount(), 2);
        if (mode < 3) {
            scene->OnNext(nullptr);
            driver.step();
            EXPECT_NE(sceneworld::RunningAs<CPlayScene>(), nullptr);
            EXPECT_EQ(CGData::Instance()->GetMode(), mode + 1);
            EXPECT_EQ(CGData::Instance()->GetRound(), 0);
        } else {
            // Returning plays the last level again, which gives the test a real play scene to win
            // from.
            scene->OnReturn(nullptr);
            driver.step();
            CPlayScene* play = sceneworld::RunningAs<CPlayScene>();
            ASSERT_NE(play, nullptr);
            EXPECT_EQ(CGData::Instance()->GetRound(), 24);
            // The flag now set, winning the last level again is an ordinary result.
            play->GameOver(REASON_HOME);
            driver.step();
            EXPECT_NE(sceneworld::RunningAs<CEndScene>(), nullptr);
        }
    }
}

// A save and a load bring each value back into its range: 1000 stars become 3, negative moves,
// time and prompt count become 0. A large but possible play time is left alone. Later additions
// stop at INT_MAX, where a plain signed addition would overflow.
TEST_F(ResultScenes, TotalsFromAFileNearTheLimitNeverOverflow) {
    // A damaged or edited save file: totals just below the int limit, and
    // out-of-range level values.
    Progress().SetRadishCount(INT_MAX - 1);
    Progress().AddUncatchByWolf(INT_MAX - 1);
    Progress().setRound(0, 7, 1000);
    Progress().SetGameRecord(0, 8, GameRecord(true, -4, -9));
    // A reference into the storage object, so the checks after Load read the loaded values through
    // it.
    CStatistics& stats = CGStorageData::Instance()->Statistics_;
    stats.PlayTime_ = INT_MAX - 1;
    stats.PromptCount_ = -3;
    ASSERT_TRUE(CGStorageData::Instance()->Save());
    ASSERT_TRUE(CGStorageData::Instance()->Load());
    // 4 modes of 25 levels with 3 radishes each make 300.
    EXPECT_EQ(Progress().GetRadishCount(), 300) << "three radishes a level at most";
    EXPECT_EQ(Progress().getRound(0)[7], 3);
    EXPECT_EQ(Progress().GetGameRecord(0, 8), GameRecord(true, 0, 0));
    EXPECT_EQ(stats.PromptCount_, 0);
    EXPECT_EQ(stats.PlayTime_, INT_MAX - 1);

    // A win through the scene manager adds play time and radishes.
    sceneworld::Now() += 100;
    End(0, 2, GameRecord(true, sceneworld::TargetStep(2), sceneworld::TargetTime(2)),
        SceneCode::End, REASON_HOME);
    ASSERT_NE(sceneworld::RunningAs<CEndScene>(), nullptr);
    // The limit of 300 applies to what is loaded, not to what is earned afterwards: 300 + 3.
    EXPECT_EQ(Progress().GetRadishCount(), 303);
    EXPECT_EQ(stats.PlayTime_, INT_MAX) << "held at the limit";
    Progress().AddUncatchByWolf(10);
    EXPECT_EQ(Progress().GetUncatchByWolf(), INT_MAX);
}

TEST_F(ResultScenes, ButtonsAndTheBackKeyLeadOn) {
    struct Case {
        const char* what;
        int reason;
        // Taps use the places that ButtonPlaces lists for a win or a loss, so a moved button has
        // to be changed here too.
        engine::Vec2 tap;  // a button, or (0, 0) for the back key
        bool wantPicker, wantPlay;
    } cases[] = {
        {"exit opens the picker", REASON_HOME, {220, 285}, true, false},
        {"replay", REASON_HOME, {560, 285}, false, true},
        {"next", REASON_HOME, {400, 285}, false, true},
        {"homepage", REASON_TRAP, {280, 285}, false, false},
        {"back key", REASON_WOLF, {0, 0}, false, false},
        {"a reason of no panel: back key", 7, {0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        End(0, 3, GameRecord(c.reason == REASON_HOME, 4, 9), SceneCode::End, c.reason);
        ASSERT_NE(sceneworld::RunningAs<CEndScene>(), nullptr);
        // A default vector is (0, 0), where no button stands, so it can serve as the mark for the
        // back key.
        if (c.tap == engine::Vec2()) {
            driver.key(engine::EventKeyboard::KeyCode::Back);
        } else {
            driver.tap(c.tap);
        }
        // The input only asks for the change; this frame brings the new scene in.
        driver.step();
        EXPECT_EQ(sceneworld::RunningAs<CModeScene>() != nullptr, c.wantPicker);
        EXPECT_EQ(sceneworld::RunningAs<CPlayScene>() != nullptr, c.wantPlay);
        // The main menu is not checked by its type: neither picker nor level is running, and the
        // result scene must be gone.
        if (!c.wantPicker && !c.wantPlay) {
            EXPECT_EQ(sceneworld::RunningAs<CEndScene>(), nullptr);  // the main menu
        }
        // Replay also ends in a play scene, so the round tells them apart: next moves from 3 to 4.
        if (std::string(c.what) == "next") {
            EXPECT_EQ(CGData::Instance()->GetRound(), 4);
        }
    }
}

}  // namespace
