// One headless run of the real game, driven by input scripts, from launch
// to a result: start screen, splash, main menu, picker, the first level,
// the result scene. Each scene's picture is kept in the build tree
// (flow-shots/) for a person to look at.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/game_app.h"
#include "app/gdata.h"
#include "app/native_bridge.h"
#include "data/crypt.h"
#include "data/storage_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "engine/platform/offscreen_backend.h"
#include "engine/platform/script_runner.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "flow_game.h"
#include "game/game_layer.h"
#include "game/play_scene.h"
#include "ui/company_scene.h"
#include "ui/end_scene.h"
#include "ui/main_scene.h"
#include "ui/mode_scene.h"
#include "ui/start_scene.h"

namespace {

template <class T>
T* Running() {
    return dynamic_cast<T*>(engine::Director::getInstance()->getRunningScene());
}

std::string ShotDir() {
    const std::string dir = std::string(HOPHOME_BINARY_DIR) + "/flow-shots/";
    ::mkdir(dir.c_str(), 0777);
    return dir;
}

[[maybe_unused]] const flowgame::Game* const kGame = flowgame::TheGame();

class ScriptedRun : public flowgame::FreshPlayer {};

TEST_F(ScriptedRun, FromLaunchThroughTheSplashToALevelsResult) {
    const std::string shots = ShotDir();
    // The first scene of a launch (shown again when another test ran first).
    CSceneMgr::Instance()->Run();

    engine::HeadlessDriver driver;
    std::string error;
    auto run = [&](const std::string& script) {
        EXPECT_TRUE(engine::ScriptRunner::run(driver, script, &error)) << error;
    };

    run("wait 0.5\nshot " + shots + "1-start.png\n");
    ASSERT_NE(Running<CStartScene>(), nullptr);
    run("tap 510 810\nwait 0.6\nshot " + shots + "2-company.png\n");
    ASSERT_NE(Running<CCompanyScene>(), nullptr);
    // The logo fades in for 1 s; then the first tick finds every sheet in.
    run("wait 1.5\nshot " + shots + "3-main.png\n");
    CMainScene* menu = Running<CMainScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->GetFinger(), nullptr);  // a fresh player: the tips are pending
    // What the start screen and the splash alone showed went with them, and
    // no store the loads could have taken is kept beside the menu (the shot's
    // picture, freed after the frame began, goes at the next one).
    for (const char* left : {"start_game.png.cpt", "start_background.jpg.cpt", "company.png.cpt"})
        EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(left), nullptr) << left;
    driver.step(1);
    EXPECT_EQ(engine::Image::freedStoreBytes(), 0u);

    run("tap 400 585\nwait 0.2\nshot " + shots + "4-picker.png\n");
    CModeScene* picker = Running<CModeScene>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetMode(), 0);

    run("tap 120 980\nwait 1.2\nshot " + shots + "5-play.png\n");
    CPlayScene* play = Running<CPlayScene>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(CGData::Instance()->GetRound(), 0);
    // The first level's lesson: the rabbit at row 4, column 3 runs down home.
    GameLayer* board = play->GetBoard();
    ASSERT_NE(board, nullptr);
    const engine::Vec2 rabbit = board->convertToWorldSpace(board->getPointByCoordinate({4, 3}));
    run("swipe " + std::to_string(rabbit.x) + " " + std::to_string(rabbit.y) + " " +
        std::to_string(rabbit.x) + " " + std::to_string(rabbit.y - 150) + " 0.2\nwait 3\nshot " +
        shots + "6-result.png\n");
    ASSERT_NE(Running<CEndScene>(), nullptr);
    CGameData& progress = CGStorageData::Instance()->GameData_;
    EXPECT_TRUE(progress.GetGameRecord(0, 0).homed);
    EXPECT_EQ(progress.GetGameRecord(0, 0).steps, 1);
    EXPECT_EQ(progress.GetRadishCount(), 3);
    EXPECT_EQ(progress.getRound(0)[1], 0);  // level 2 opened

    // "next" plays level 2; the back key from there returns to the picker,
    // whose back key leads to the main menu.
    run("tap 400 285\nwait 0.5\nkey back\nwait 0.2\nshot " + shots + "7-picker-again.png\n");
    picker = Running<CModeScene>();
    ASSERT_NE(picker, nullptr);
    run("key back\nwait 0.2\n");
    EXPECT_NE(Running<CMainScene>(), nullptr);
}

}  // namespace
