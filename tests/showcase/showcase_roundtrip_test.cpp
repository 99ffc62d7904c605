// A showcase download served by the desktop host, seen by the next start screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/enviroment.h"
#include "app/scene_callback.h"
#include "app/startup_tasks.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "engine/platform/null_backend.h"
#include "host/desktop_host.h"
#include "ui/icon_with_label.h"
#include "ui/start_scene.h"

namespace {

std::string Log(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Ends final : CSceneCallBack {
    void OnSceneEnd(engine::Scene*, SceneCode, int) override {}
};

std::vector<std::string> Shown(const CStartScene* scene) {
    std::vector<std::string> appids;
    for (const CIconWithLabel* icon : scene->GetIcons()) appids.push_back(icon->GetData());
    return appids;
}

// One launch of the game through the desktop host with --showcase; a later
// launch is played by what it does: the start-up request and a new start screen.
TEST(ShowcaseRoundTrip, TheNextLaunchShowsTheDownloadAndSendsItsVersion) {
    const std::string storage =
        testing::TempDir() + "hophome_roundtrip_" + std::to_string(::getpid());
    std::filesystem::remove_all(storage);
    engine::AudioEngine::getInstance()->setBackend(
        std::make_unique<engine::RecordingAudioBackend>());
    engine::FileUtils::getInstance()->addSearchPath(std::string(HOPHOME_BINARY_DIR) +
                                                    "/Resources/");
    DesktopHostOptions options;
    options.storageDir = storage;
    options.language = "en";
    options.showcaseDir = std::string(HOPHOME_BINARY_DIR) + "/showcase-download";
    DesktopHost host(options);
    ASSERT_TRUE(host.Start());
    engine::NullBackend backend;
    ASSERT_TRUE(backend.open());
    ASSERT_TRUE(host.Launch(&backend));

    auto* first = dynamic_cast<CStartScene*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(first, nullptr) << "the launch shows the start screen";
    EXPECT_EQ(first->GetIcons().size(), 10u) << "nothing downloaded yet: the built-in showcase";
    const std::string more = CEnviroment::Instance()->GetSelfStorageDir() + "More/";
    EXPECT_FALSE(std::filesystem::exists(more + "startitems.pkg"));

    engine::HeadlessDriver driver;
    driver.step(2);
    const std::string log = Log(host.LogPath());
    EXPECT_NE(log.find("&version=0," + more + "more.zip"), std::string::npos) << log;
    EXPECT_NE(log.find("&version=0 1\n"), std::string::npos) << "served: " << log;
    ASSERT_TRUE(std::filesystem::exists(more + "startitems.pkg"));
    ASSERT_TRUE(std::filesystem::exists(more + "zzz.txt.cpt"));

    // The next launch: its request carries the downloaded version, and its
    // start screen shows the downloaded games.
    const std::string request = RunStartupTasks(1700000000);
    EXPECT_EQ(request.substr(request.rfind('&')), "&version=2");
    CStartScene::ResetDownloadFlag();
    Ends ends;
    auto* next = new CStartScene(&ends);
    const std::vector<std::string> shown = Shown(next);
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "com.thistlewick.kitefestival"), shown.end())
        << "a game only the download has";
    next->release();

    // A corrupt download falls back to the built-in showcase (and version 0).
    std::ofstream(more + "startitems.pkg", std::ios::binary) << "cut short";
    CStartScene::ResetDownloadFlag();
    auto* fallback = new CStartScene(&ends);
    EXPECT_EQ(fallback->GetIcons().size(), 10u);
    fallback->release();

    // "Play Now" on the running start screen: the manager turns to the
    // company splash.
    driver.tap(engine::Vec2(50 + 460, 730 + 80));
    driver.step();
    EXPECT_NE(Log(host.LogPath()).find("@analytics_page@ company\n"), std::string::npos);

    engine::Director::getInstance()->endAllScenes();
    engine::AutoreleasePool::getInstance()->clear();
    backend.close();
}

}  // namespace
