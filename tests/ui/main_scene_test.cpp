// The main menu: modes, tutorial lock, switches, the record report.
#include "ui/main_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/host_recorder.h"
#include "app/audio.h"
#include "app/gdata.h"
#include "data/la_id_mgr.h"
#include "data/options.h"
#include "data/storage_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/nodes/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "scene_world.h"
#include "ui/mode_scene.h"
#include "ui/switch_menu_item.h"

namespace {

// Each read moves the time on by 2000, so the first read gives 2000 and the second 4000. Two reads
// never fall on the same moment, however few frames run between them.
uint32_t g_ms = 0;
uint32_t SteppingClock() {
    return g_ms += 2000;
}

// Counts over everything the backend has recorded so far. The list is not cleared here, so a test
// takes the count before a press and compares it with the count after. This needs the recording
// backend that Launch installs, because with any other one the cast gives null.
int Clicks() {
    auto* audio = dynamic_cast<engine::RecordingAudioBackend*>(
        engine::AudioEngine::getInstance()->getBackend());
    int n = 0;
    for (const auto& call : audio->calls())
        n += call.op == "playEffect" && call.path.find("ButtonClick.mp3") != std::string::npos;
    return n;
}

class MainMenu : public sceneworld::SceneTest {
protected:
    void SetUp() override {
        // The base class goes first because it launches the game and sets the environment. The
        // empty progress and the file name in the temporary folder are then laid over that.
        SceneTest::SetUp();
        CGStorageData::Instance()->Reset();
        CGStorageData::Instance()->SetFileName((sceneworld::Dir() + "menu.dat").c_str());
        options_testing::StartNewRun();  // both switches on
        CGOptions::Instance()->SetFileName("menus-options.dat");
        CAudio::Instance()->SetClock(SteppingClock);
    }
    void TearDown() override {
        // The scenes end before the audio and option state starts anew, so no menu of this test is
        // running when that state changes.
        engine::Director::getInstance()->endAllScenes();
        audio_testing::StartNewRun();
        options_testing::StartNewRun();
    }
    CGameData& Progress() { return CGStorageData::Instance()->GameData_; }

    // Goes through the scene manager as if some scene had just ended, then runs one frame so that
    // the director can bring the new scene in. The result is null when another type of scene is
    // running, which is why callers assert on it.
    CMainScene* Open() {
        sceneworld::Launch()->OnSceneEnd(nullptr, SceneCode::MainMenu, 0);
        driver.step();
        return sceneworld::RunningAs<CMainScene>();
    }

    engine::HeadlessDriver driver;
};

TEST(FormatPlayTime, HoursMinutesSeconds) {
    // Hours are padded to two places with a space, minutes and seconds with a zero: 725 is 12 * 60
    // + 5, giving " 0:12:05". Hours are not split into days and may grow wider: 90061 is 25 * 3600
    // + 61, giving 25 hours, and 360000 gives 100.
    struct Case {
        int seconds;
        char separator;
        const char* text;
    } cases[] = {{725, ':', " 0:12:05"},   {0, ':', " 0:00:00"},       {3599, '-', " 0-59-59"},
                 {36000, ':', "10:00:00"}, {360000, ':', "100:00:00"}, {90061, '.', "25.01.01"}};
    for (const Case& c : cases)
        EXPECT_STREQ(CMainScene::FormatPlayTime(c.seconds, c.separator), c.text) << c.seconds;
}

TEST_F(MainMenu, BeforeTheTipsOnlyEasyOpensAndTheFingerPointsAtIt) {
    Progress().SetShowTips(false);
    CMainScene* scene = Open();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->GetFinger(), nullptr);
    EXPECT_EQ(scene->GetFinger()->getPosition(), engine::Vec2(400, 525));
    EXPECT_EQ(scene->GetFinger()->getLocalZOrder(), 1001);
    struct Press {
        engine::Vec2 at;
        int mode;
    } locked[] = {{{400, 452}, 1}, {{400, 319}, 2}, {{400, 187}, 3}};
    // A locked press still makes the click sound and still stores its mode, but the running scene
    // stays the same object. The stored mode is therefore 3 when Easy is pressed afterwards, and
    // the picker must nevertheless open with mode 0.
    for (const Press& p : locked) {
        const int clicks = Clicks();
        driver.tap(p.at);
        driver.step();
        EXPECT_EQ(Clicks(), clicks + 1) << p.mode;
        EXPECT_EQ(sceneworld::Running(), scene) << p.mode;
        EXPECT_EQ(CGData::Instance()->GetMode(), p.mode);  // held until the next press
    }
    driver.tap({400, 585});  // "E"
    driver.step();
    CModeScene* picker = sceneworld::RunningAs<CModeScene>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetMode(), 0);
}

TEST_F(MainMenu, AfterTheTipsEveryModeOpensItsPicker) {
    Progress().SetShowTips(true);
    // Each round opens the menu again, since the tap of the round before has left a picker
    // running. The heights below are indexed by mode, from the top button down.
    for (int mode = 0; mode < 4; ++mode) {
        CMainScene* scene = Open();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->GetFinger(), nullptr);
        const float ys[] = {585, 452, 319, 187};
        driver.tap({400, ys[mode]});
        driver.step();
        CModeScene* picker = sceneworld::RunningAs<CModeScene>();
        ASSERT_NE(picker, nullptr) << mode;
        EXPECT_EQ(picker->GetMode(), mode);
    }
}

TEST_F(MainMenu, SwitchesFollowTheOptionsToggleAndFoldAway) {
    CGOptions* options = CGOptions::Instance();
    // The options can only be flipped here, so each is read first. Toggling without looking would
    // give a result that depends on what was set before.
    if (options->GetMusic()) options->ToggleMusic();  // music off, effects on
    if (!options->GetSoundFx()) options->ToggleSoundFx();
    CMainScene* scene = Open();
    ASSERT_NE(scene, nullptr);
    CSwitchMenuItem* music = scene->GetMusicSwitch();
    CSwitchMenuItem* sound = scene->GetSoundSwitch();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sound, nullptr);
    // Index 0 is the picture for on and 1 the one for off. The indices already match the options
    // while the switches are still hidden, before the setting button is pressed.
    EXPECT_FALSE(music->isVisible());
    EXPECT_EQ(music->GetIndex(), 1);
    EXPECT_EQ(sound->GetIndex(), 0);

    driver.tap({710, 90});  // setting: the switches pop out to their places
    driver.stepSeconds(0.7);
    EXPECT_TRUE(music->isVisible());
    EXPECT_TRUE(sound->isVisible());
    // Both stand above the setting button in the same column, 140 apart: 90 + 140 = 230 and 230 +
    // 140 = 370.
    EXPECT_EQ(music->getPosition(), engine::Vec2(710, 230));
    EXPECT_EQ(sound->getPosition(), engine::Vec2(710, 370));
    EXPECT_FLOAT_EQ(music->getScaleX(), 1.0f);

    driver.tap({710, 230});  // music on
    driver.step();
    EXPECT_EQ(music->GetIndex(), 0);
    EXPECT_TRUE(options->GetMusic());
    CGOptions::Instance()->Load();  // it was saved
    EXPECT_TRUE(options->GetMusic());
    driver.tap({710, 370});  // effects off
    driver.step();
    EXPECT_EQ(sound->GetIndex(), 1);
    EXPECT_FALSE(options->GetSoundFx());
    options->ToggleSoundFx();
    options->Save();

    // A second press folds them away; while they fold they are still shown,
    // so a press then folds them again from the start, never shrinking them.
    driver.tap({710, 90});
    // After 0.3 seconds the fold is still under way, so the next press meets a switch that is
    // visible but no longer at rest. Once hidden, its scale must be 1 again; a fold that took the
    // shrunken scale as its base would leave it smaller after every such press.
    driver.stepSeconds(0.3);
    EXPECT_TRUE(music->isVisible());
    driver.tap({710, 90});
    driver.stepSeconds(0.7);
    EXPECT_FALSE(music->isVisible());
    EXPECT_FLOAT_EQ(music->getScaleX(), 1.0f);
    // A touch anywhere else folds them too.
    driver.tap({710, 90});
    // The touch comes 0.1 seconds after the press, much sooner than the 0.7 allowed elsewhere for
    // settling. The fold must end hidden and at full scale even from there.
    driver.stepSeconds(0.1);
    EXPECT_TRUE(music->isVisible());
    driver.tap({300, 1000});
    driver.stepSeconds(0.7);
    EXPECT_FALSE(music->isVisible());
    EXPECT_FALSE(sound->isVisible());
    EXPECT_FLOAT_EQ(music->getScaleX(), 1.0f);
    EXPECT_EQ(sceneworld::Running(), scene);
}

TEST_F(MainMenu, RecordReportOncePerProcessAchievementsEveryTime) {
    // An earlier test in this process may already have opened the menu and used up the single
    // record report, so that memory is cleared first.
    main_scene_testing::StartNewProcess();
    Progress().SetAchievementByType(Globaldef::ACH_RADISH_10, true);
    Progress().SetAchievementByType(Globaldef::ACH_CLEAN_HARD, true);
    Progress().SetToolCountByType(TOOL_RESIN, 3);
    Progress().SetToolCountByType(TOOL_TIMBO, 12);
    CGStorageData::Instance()->Statistics_.PlayTime_ = 725;
    CGStorageData::Instance()->Statistics_.PromptCount_ = 1;
    // Command and argument are joined by the bytes 1 and 2. The literal has to end right after the
    // second escape, since a hex escape swallows any hex digits that follow it. Numbers 3 and 9
    // belong to the two achievements set above.
    const std::string a3 = "enable_achievement\x01\x02" + CLAIdMgr::Instance()->GetAchievementId(3);
    const std::string a9 = "enable_achievement\x01\x02" + CLAIdMgr::Instance()->GetAchievementId(9);
    {
        // This recorder lives only inside the block, so it is gone before the second one is made
        // and each list covers a single opening.
        HostRecorder host;
        ASSERT_NE(Open(), nullptr);
        // The whole list is compared, so the order counts as well. The record line names only the
        // two tools given a count, and its play time keeps the leading space that FormatPlayTime
        // puts before a one-digit hour.
        EXPECT_EQ(host.calls,
                  (std::vector<std::pair<std::string, std::string>>{
                      {"@analytics_page@", "main"},
                      {"@cmd@", "hide_ad"},
                      {"@cmd@", a3},
                      {"@cmd@", a9},
                      {"@analytics_event@", "Record,info,resin=3|timbo=12|playtime= 0:12:05|RPT=1"},
                      {"@analytics_event@",
                       "Achievement,info,achievement name = Got more than 10 radish|complete=true"},
                      {"@analytics_event@",
                       "Achievement,info,achievement name = Clean hard mode|complete=true"}}));
    }
    HostRecorder again;
    CMainScene* scene = Open();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(
        again.calls,
        (std::vector<std::pair<std::string, std::string>>{
            {"@analytics_page@", "main"}, {"@cmd@", "hide_ad"}, {"@cmd@", a3}, {"@cmd@", a9}}));
    // The leaderboard button and the back key only ask the host.
    again.calls.clear();
    driver.tap({90, 90});
    driver.key(engine::EventKeyboard::KeyCode::Back);
    // No frame is run between the input and this check, so both requests must go out while the
    // input itself is being handled.
    EXPECT_EQ(again.calls, (std::vector<std::pair<std::string, std::string>>{
                               {"@cmd@", "show_leaderboard"}, {"@cmd@", "exit"}}));
    EXPECT_EQ(sceneworld::Running(), scene);
}

}  // namespace
