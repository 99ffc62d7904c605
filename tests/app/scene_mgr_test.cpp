#include "app/scene_mgr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../support/kept_state.h"
#include "../ui/cpt_file.h"
#include "app/download_mgr.h"
#include "app/enviroment.h"
#include "app/game_app.h"
#include "app/gdata.h"
#include "app/native_bridge.h"
#include "app/scene_code.h"
#include "app/startup_tasks.h"
#include "data/crypt.h"
#include "data/storage_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/platform/file_utils.h"
#include "game/play_scene.h"
#include "host_recorder.h"
#include "ui/error_scene.h"
#include "ui/start_scene.h"

namespace {

std::time_t g_now = 1700000000;
std::time_t FakeTime() {
    return g_now;
}

std::string Storage() {
    return testing::TempDir() + "hophome_scenes_" + std::to_string(::getpid()) + "/";
}

bool IsDir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A process launches once, whichever test comes first: the environment, the
// clock and a silent device are set up before the scene manager exists.
CSceneMgr* LaunchedManager() {
    static CSceneMgr* mgr = [] {
        Crypt::InstallResourceCipher();
        engine::AudioEngine::getInstance()->setBackend(
            std::make_unique<engine::RecordingAudioBackend>());
        NativeSetEnviroment(Storage().c_str(), "org.hophome.scenes", "u", "en");
        CEnviroment::Instance()->SetScreenSize(800, 1280);  // as the launch does first
        CSceneMgr::SetClock(FakeTime);
        return CSceneMgr::Instance();
    }();
    return mgr;
}

// First in a fixture: the launch happens before the fixture takes its copy of
// the state it puts back.
struct Launched {
    Launched() { LaunchedManager(); }
};

class SceneFlow : public testing::Test {
protected:
    int32_t PlayTime() const { return CGStorageData::Instance()->Statistics_.PlayTime_; }
    const Launched launched_;
    const kept::SearchPaths paths_;
    const kept::Environment environment_;
};

// The start-up tasks run again by a test, on its own storage: what they
// change of the launched game is put back afterwards.
class StartupTasks : public testing::Test {
protected:
    const Launched launched_;
    const kept::SearchPaths paths_;
    const kept::Environment environment_;
    const kept::Progress progress_;
};

TEST_F(SceneFlow, EveryCodeReportsItsPageAdvertsAndAction) {
    CSceneMgr* mgr = CSceneMgr::Instance();
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* running = engine::Scene::create();
    director->runWithScene(running);
    director->drawScene(1.0f / 60);
    struct Case {
        int code, arg;
        std::vector<std::pair<std::string, std::string>> sent;
    } cases[] = {
        {0, 0, {{"@analytics_page@", "company"}, {"@cmd@", "hide_ad"}}},
        {1, 0, {}},
        {2, 0, {{"@analytics_page@", "main"}, {"@cmd@", "hide_ad"}}},
        {4, 2, {{"@analytics_page@", "mode"}, {"@cmd@", "hide_ad"}, {"@cmd@", "show_fullad"}}},
        {5, 0, {{"@analytics_page@", "level"}}},
        {6, 0, {}},
        {7, 0, {}},
        {8, 0, {{"@analytics_page@", "stageclear"}, {"@cmd@", "hide_ad"}}},
        {9, 0, {{"@analytics_page@", "package"}}},
        {11, 1, {{"@analytics_page@", "end"}, {"@cmd@", "hide_ad"}}},
        {12, 0, {}},
        {-1, 0, {}},
    };
    for (const auto& c : cases) {
        // Codes that build a scene replace the running one; the new scene may
        // report to the host while it is built, after the page and advert.
        const bool builds = !c.sent.empty() && c.code != 5 && c.code != 9;
        engine::Scene* before = mgr->GetCurScene();
        HostRecorder host;
        mgr->OnSceneEnd(running, static_cast<SceneCode>(c.code), c.arg);
        director->drawScene(1.0f / 60);
        ASSERT_GE(host.calls.size(), c.sent.size()) << "code " << c.code;
        EXPECT_EQ(decltype(host.calls)(host.calls.begin(), host.calls.begin() + c.sent.size()),
                  c.sent)
            << "code " << c.code;
        if (!builds) {
            EXPECT_EQ(host.calls.size(), c.sent.size()) << "code " << c.code;
        }
        // What the new scene sends while it is built comes after, and is
        // never a second page or an advert command.
        for (size_t i = c.sent.size(); i < host.calls.size(); ++i) {
            EXPECT_NE(host.calls[i].first, "@analytics_page@") << "code " << c.code;
            for (const char* advert : {"show_fullad", "show_ad", "hide_ad"})
                EXPECT_NE(host.calls[i], (std::pair<std::string, std::string>{"@cmd@", advert}))
                    << "code " << c.code;
        }
        EXPECT_EQ(mgr->GetCurScene() != before, builds) << "code " << c.code;
    }
    director->endAllScenes();
    running = engine::Scene::create();
    director->runWithScene(running);
    director->drawScene(1.0f / 60);
    // Code 10 pops the engine's scene stack.
    director->pushScene(engine::Scene::create());
    director->drawScene(1.0f / 60);
    ASSERT_EQ(director->getSceneStackSize(), 2u);
    HostRecorder host;
    mgr->OnSceneEnd(mgr->GetCurScene(), SceneCode::PopScene, 0);
    director->drawScene(1.0f / 60);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    EXPECT_EQ(mgr->GetCurScene(), running);
    EXPECT_TRUE(host.calls.empty());
    // Code 3 builds the play scene in the running one's place; this test's
    // resources hold no sheets, so the error screen naming the game's sheet
    // stands in for it, after the same page report.
    HostRecorder playHost;
    mgr->OnSceneEnd(running, SceneCode::Play, 0);
    director->drawScene(1.0f / 60);
    EXPECT_EQ(playHost.calls, (std::vector<std::pair<std::string, std::string>>{
                                  {"@analytics_page@", "play"}, {"@cmd@", "hide_ad"}}));
    auto* error = dynamic_cast<CErrorScene*>(mgr->GetCurScene());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetFile(), "game.plist.cpt");
    director->endAllScenes();
}

TEST_F(SceneFlow, PlayTimeCountsForegroundSecondsOnly) {
    CSceneMgr* mgr = CSceneMgr::Instance();
    g_now += 5;
    mgr->SetPlayTime();  // a common starting point
    const int32_t start = PlayTime();

    g_now += 30;
    mgr->OnSceneEnd(nullptr, static_cast<SceneCode>(1), 0);
    EXPECT_EQ(PlayTime(), start + 30);

    // 10 s of play, 10 minutes in the background, 20 s of play.
    g_now += 10;
    CGData::Instance()->SetEnterBackGround(true);
    g_now += 600;
    CGData::Instance()->SetEnterBackGround(false);
    g_now += 20;
    mgr->OnSceneEnd(nullptr, static_cast<SceneCode>(6), 0);
    EXPECT_EQ(PlayTime(), start + 60);

    // The clock is set back an hour: nothing counts until it passes the stamp.
    const int32_t stamp = mgr->GetPlayTimeStamp();
    g_now -= 3600;
    mgr->OnSceneEnd(nullptr, static_cast<SceneCode>(7), 0);
    g_now += 3600;
    mgr->OnSceneEnd(nullptr, static_cast<SceneCode>(7), 0);
    EXPECT_EQ(PlayTime(), start + 60);
    EXPECT_EQ(mgr->GetPlayTimeStamp(), stamp);
    g_now += 15;
    mgr->OnSceneEnd(nullptr, static_cast<SceneCode>(7), 0);
    EXPECT_EQ(PlayTime(), start + 75);
}

TEST_F(SceneFlow, MessageTwoIsConsumedAndParamOneStopsTheReviews) {
    CSceneMgr* mgr = CSceneMgr::Instance();
    CStatistics& stats = CGStorageData::Instance()->Statistics_;
    const int32_t count = stats.PromptCount_;
    EXPECT_FALSE(mgr->OnMessageZ(3, 1, ""));
    NativeOnMessage(2, 0, "");  // through the dispatcher, as the host sends it
    EXPECT_EQ(stats.PromptCount_, count);
    EXPECT_TRUE(mgr->OnMessageZ(2, 0, ""));
    NativeOnMessage(2, 1, "");
    EXPECT_EQ(stats.PromptCount_, CStatistics::kNeverPrompt);
}

TEST_F(SceneFlow, LaunchConfiguresTheViewAndStartsTheManager) {
    // The start screen needs its shipped sheet (without it an error screen
    // stands in, which asks for nothing).
    engine::FileUtils::getInstance()->addSearchPath(std::string(HOPHOME_BINARY_DIR) + "/Resources");
    engine::Director* director = engine::Director::getInstance();
    engine::RefPtr<engine::View> earlier(director->getView());
    // Without a view the launch makes its own at the default frame size; a
    // host's view keeps its size and only gets the design resolution.
    struct Case {
        engine::View* view;
        const char* title;
        float scaleY;
    } cases[] = {
        {nullptr, "My Game", 1.0f},
        {engine::View::create("test", engine::Size(720, 1280)), "test", 0.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        director->setView(c.view);
        // The start screen asks once per process, and not while the same
        // request is still under way.
        CStartScene::ResetDownloadFlag();
        CDownloadMgr::Instance()->OnComplete(CSceneMgr::Instance()->GetShowcaseRequest(), false);
        HostRecorder host;
        EXPECT_TRUE(GameApp::Instance()->applicationDidFinishLaunching());
        ASSERT_NE(director->getView(), nullptr);
        EXPECT_EQ(director->getView()->getTitle(), c.title);
        EXPECT_EQ(director->getView()->getDesignResolutionSize().width, 800);
        EXPECT_EQ(director->getView()->getDesignResolutionSize().height, 1280);
        EXPECT_NEAR(CEnviroment::Instance()->GetScaleY(), c.scaleY, 1e-6);
        EXPECT_FALSE(director->isDisplayStats());
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
        // The page and the advert go out before the start screen is built,
        // so its showcase request follows them.
        const std::vector<std::pair<std::string, std::string>> flow = {
            {"@analytics_page@", "start"}, {"@cmd@", "hide_ad"}};
        auto page = std::search(host.calls.begin(), host.calls.end(), flow.begin(), flow.end());
        ASSERT_NE(page, host.calls.end());
        auto download = std::find_if(page, host.calls.end(),
                                     [](const auto& call) { return call.first == "@download@"; });
        std::string sent;
        for (const auto& call : host.calls) sent += "\n  " + call.first + " " + call.second;
        EXPECT_TRUE(download != host.calls.end())
            << "the start screen's showcase request must follow its page:" << sent;
    }
    director->setView(earlier.get());
    director->drawScene(1.0f / 60);

    const int32_t before = CGStorageData::Instance()->Statistics_.PlayTime_;
    GameApp::Instance()->applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    g_now += 1000;
    GameApp::Instance()->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    CSceneMgr::Instance()->SetPlayTime();
    EXPECT_EQ(CGStorageData::Instance()->Statistics_.PlayTime_, before);

    struct Restore : CGDataCallBack {
        int calls = 0;
        void OnGlRestoreChanged(bool) override { ++calls; }
    } restore;
    CGData::Instance()->Join(&restore);
    GameApp::Instance()->OnDeviceReset();
    CGData::Instance()->Leave(&restore);
    EXPECT_EQ(restore.calls, 1);
}

TEST_F(SceneFlow, StartupMadeTheDirectoriesAndAskedForTheShowcase) {
    CSceneMgr* mgr = CSceneMgr::Instance();
    const std::string self = Storage() + "org.hophome.scenes/";
    EXPECT_TRUE(IsDir(self + "More"));
    const std::string& request = mgr->GetShowcaseRequest();
    EXPECT_EQ(request, std::string(kShowcaseStartPage) +
                           "app=org.hophome.scenes&scale=2&os=android&type=puzzle&version=0");
}

// The tasks themselves, run again here with prepared storage.
TEST_F(StartupTasks, FirstRunThenLoadedAndTheShowcaseVersion) {
    const std::string base = testing::TempDir() + "hophome_startup_" + std::to_string(::getpid());
    Crypt::InstallResourceCipher();
    NativeSetEnviroment(base.c_str(), "org.start", "u", "en");
    const std::string self = base + "/org.start/";
    ::unlink((self + "save.dat").c_str());

    HostRecorder host;
    std::string request = RunStartupTasks(100);
    EXPECT_TRUE(CGData::Instance()->GetFirstPlay());
    EXPECT_TRUE(IsDir(self + "More"));
    EXPECT_EQ(request.substr(request.size() - 10), "&version=0");
    EXPECT_EQ(host.On("@download@"),
              (std::vector<std::string>{request + "," + self + "More/more.zip"}));
    CDownloadMgr::Instance()->OnComplete(request, false);

    ASSERT_TRUE(CGStorageData::Instance()->Save());
    WriteCptFile(self + "More/zzz.txt.cpt", "Info {\nversion = 7, name = x\nversion = 9\n}\n");
    request = RunStartupTasks(200);
    EXPECT_FALSE(CGData::Instance()->GetFirstPlay());
    EXPECT_EQ(request.substr(request.size() - 10), "&version=7");
    CDownloadMgr::Instance()->OnComplete(request, false);

    WriteCptFile(self + "More/zzz.txt.cpt", "Info {\n}\n");
    request = RunStartupTasks(300);
    EXPECT_EQ(request.substr(request.size() - 10), "&version=0");
    CDownloadMgr::Instance()->OnComplete(request, false);

    for (const char* f : {"More/zzz.txt.cpt", "save.dat"}) ::unlink((self + f).c_str());
    ::rmdir((self + "More").c_str());
    ::rmdir(self.c_str());
    ::rmdir(base.c_str());
}

// No environment (the host's texts failed to convert, or it never called):
// the game starts and plays, but writes nothing and asks for no download.
TEST_F(StartupTasks, WithoutStorageTheGamePlaysInMemoryOnly) {
    struct stat rootSave {};
    const bool hadRootSave = ::stat("/save.dat", &rootSave) == 0;
    const bool hadRootMore = IsDir("/More");

    CEnviroment::Instance()->Init("", "", "u", "", "en");
    CStartScene::ResetDownloadFlag();
    HostRecorder host;
    EXPECT_EQ(RunStartupTasks(400), "");
    EXPECT_TRUE(CGData::Instance()->GetFirstPlay());
    EXPECT_EQ(CGStorageData::Instance()->GetFileName(), "");
    // The start screen, then a won level's result through the scene manager.
    CSceneMgr* mgr = CSceneMgr::Instance();
    mgr->ShowStart();
    engine::Director::getInstance()->drawScene(1.0f / 60);
    CGData::Instance()->SetMode(0);
    CGData::Instance()->SetRound(3);
    CGData::Instance()->SetGameRecord(GameRecord(true, 2, 5));
    mgr->OnSceneEnd(nullptr, SceneCode::End, REASON_HOME);
    engine::Director::getInstance()->drawScene(1.0f / 60);
    EXPECT_TRUE(CGStorageData::Instance()->GameData_.GetGameRecord(0, 3).homed) << "in memory";
    EXPECT_FALSE(CGStorageData::Instance()->Save());
    EXPECT_TRUE(host.On("@download@").empty());
    struct stat now {};
    if (hadRootSave) {
        ASSERT_EQ(::stat("/save.dat", &now), 0);
        EXPECT_EQ(now.st_mtime, rootSave.st_mtime) << "/save.dat written";
    } else {
        EXPECT_NE(::stat("/save.dat", &now), 0) << "/save.dat written";
    }
    if (!hadRootMore) {
        EXPECT_FALSE(IsDir("/More"));
    }

    engine::Director::getInstance()->endAllScenes();
}

}  // namespace
