// The company splash: which sheets the resource list requests, the bar's
// maximum, when the main menu is asked for, and the menu's background it
// loads beside the sheets.
#include "ui/company_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../app/host_recorder.h"
#include "../engine/log_capture.h"
#include "../support/kept_state.h"
#include "engine/nodes/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "res/async_load_mgr.h"
#include "res/progress_bar.h"
#include "scene_world.h"
#include "ui/main_scene.h"

namespace {

constexpr int kFade = 60;  // the logo's 1 s fade at 1/60 s
constexpr int kTick = 18;  // the 0.3 s polling

struct Case {
    const char* what;
    const char* resTxt;  // null: no resource list at all
    const char* language;
    bool logo;
    int requested;                    // as the splash is built
    std::vector<std::string> loaded;  // frames that must be in the cache afterwards
    std::vector<std::string> absent;  // frames of sheets that must not be requested
    int joined = 0;                   // fallback sheets by the logo's answer
};

void WriteCompanySheet(bool logo) {
    std::vector<std::string> frames = {"company_bar1.png", "company_bar2.png"};
    if (logo) frames.push_back("company.png");
    sceneworld::WriteSheet("company", frames);
}

// Every test starts from empty caches, with only the temporary folder on the
// search path (no shipped res.txt behind the one a case leaves out), and
// takes the language, the sheets and the resource list it wrote with it.
class CompanySplash : public testing::Test {
protected:
    void SetUp() override { sceneworld::Launch(); }
    void TearDown() override {
        // Gone before another test looks for the shipped sheets of these names.
        for (const char* file :
             {"res.txt.cpt", "company.plist.cpt", "company.png.cpt", "menu.plist.cpt",
              "menu.png.cpt", "text_en.plist.cpt", "text_en.png.cpt"})
            std::remove((sceneworld::Dir() + file).c_str());
    }
    const kept::All kept_;
};

TEST_F(CompanySplash, SheetsRequestedBarMaximumAndOneMainMenuAfterTheFade) {
    for (const char* sheet :
         {"s1", "s2", "s3", "s4", "ui", "never", "late", "de_only", "en_only", "other_en"})
        sceneworld::WriteSheet(sheet, {std::string(sheet) + "_f.png"});
    sceneworld::WriteSheet("photo", {"photo_f.png"}, "jpg");

    const Case cases[] = {
        {"three shared sheets and one English, for a language without a section",
         "resource {\nname=s1\nname=s2, format=png\nname=s3\n}\nen {\nname=s4\n}\n",
         "xx",
         true,
         4,
         {"s1_f.png", "s2_f.png", "s3_f.png", "s4_f.png"},
         {}},
        {"a record without a name ends its section",
         "resource {\nname=ui\nformat=png\nname=never\n}\n",
         "en",
         true,
         1,
         {"ui_f.png"},
         {"never_f.png"}},
        {"an empty name counts as none",
         "resource {\nname=\nname=late\n}\n",
         "en",
         true,
         0,
         {},
         {"late_f.png"}},
        {"the language's section, though empty, keeps English out",
         "resource {\n}\nde {\n}\nen {\nname=en_only\n}\n",
         "de",
         true,
         0,
         {},
         {"en_only_f.png"}},
        {"the language's own section",
         "resource {\nname=s1\n}\nde {\nname=de_only\n}\nen {\nname=other_en\n}\n",
         "de",
         true,
         2,
         {"de_only_f.png"},
         {"other_en_f.png"}},
        {"a language's sheet that does not load gives way to the English one",
         "resource {\n}\nde {\nname=missing_de\n}\nen {\nname=other_en\n}\n",
         "de",
         true,
         1,
         {"other_en_f.png"},
         {},
         1},  // the English one joins when the German one fails, beside the logo
        {"the format names the image's extension",
         "resource {\nname=photo, format=jpg\n}\n",
         "en",
         true,
         1,
         {"photo_f.png"},
         {}},
        {"no resource list", nullptr, "en", true, 0, {}, {}},
        {"an empty resource list without a logo", "", "en", false, 0, {}, {}},
        {"no logo frame: polling from the start",
         "resource {\nname=s2\n}\n",
         "en",
         false,
         1,
         {"s2_f.png"},
         {}},
    };

    CSceneMgr* mgr = sceneworld::Launch();
    engine::Director* director = engine::Director::getInstance();
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kept::Caches::Clear();  // no frame of an earlier case
        WriteCompanySheet(c.logo);
        if (c.resTxt) {
            sceneworld::WriteResource("res.txt", c.resTxt);
        } else {
            std::remove((sceneworld::Dir() + "res.txt.cpt").c_str());
        }
        NativeSetEnviroment((sceneworld::Dir() + "storage").c_str(), "org.hophome.menus", "u",
                            c.language);
        const int before = CAsyncLoadMgr::Instance()->GetTotalCount();

        HostRecorder host;
        engine::HeadlessDriver driver;
        mgr->OnSceneEnd(nullptr, SceneCode::Company, 0);
        EXPECT_EQ(host.On("@analytics_page@"), std::vector<std::string>{"company"});
        // Every listed sheet is asked for as the splash is built, beside the
        // logo, not after the logo's answer.
        EXPECT_EQ(CAsyncLoadMgr::Instance()->GetTotalCount() - before, c.requested);
        driver.step();  // the answers: logo, sheets (and a fallback joining), the bar
        auto* splash = sceneworld::RunningAs<CCompanyScene>();
        ASSERT_NE(splash, nullptr);
        splash->retain();
        CProgressBar* bar = splash->GetProgressBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetMax() - before, c.requested + c.joined);
        EXPECT_EQ(bar->GetMax(), CAsyncLoadMgr::Instance()->GetTotalCount());
        EXPECT_EQ(bar->GetVal(), 0);

        engine::Sprite* logo = nullptr;
        for (engine::Node* child : splash->getChildren())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
                if (sprite != bar) logo = sprite;
        EXPECT_EQ(logo != nullptr, c.logo);

        // Frames counted from the logo sheet's answer.
        long fadedAt = c.logo ? -1 : 1, reportedAt = -1;
        auto mainPages = [&] {
            auto pages = host.On("@analytics_page@");
            return std::count(pages.begin(), pages.end(), "main");
        };
        EXPECT_TRUE(driver.runUntil(
            [&] {
                if (fadedAt < 0 && logo->getOpacity() == 255) fadedAt = driver.getFrameCount();
                if (mainPages() > 0 && reportedAt < 0) reportedAt = driver.getFrameCount();
                return reportedAt >= 0;
            },
            kFade + 4 * kTick));
        driver.step(3 * kTick);
        EXPECT_EQ(mainPages(), 1);
        ASSERT_GT(fadedAt, 0);  // the logo was fully in before the report
        if (c.logo) {
            EXPECT_GE(fadedAt, kFade);
        }
        // One polling interval after the fade (or after the start without a logo).
        EXPECT_GE(reportedAt, fadedAt + kTick - 1);
        EXPECT_LE(reportedAt, fadedAt + kTick + 1);
        EXPECT_EQ(bar->GetVal(), bar->GetMax());
        EXPECT_EQ(bar->GetMax(), CAsyncLoadMgr::Instance()->GetTotalCount());
        EXPECT_TRUE(CAsyncLoadMgr::Instance()->IsCompleted());
        for (const auto& f : c.loaded) EXPECT_NE(frames->getSpriteFrameByName(f), nullptr) << f;
        for (const auto& f : c.absent) EXPECT_EQ(frames->getSpriteFrameByName(f), nullptr) << f;

        // The splash gone, its logo sheet's frames go with it.
        director->endAllScenes();
        EXPECT_EQ(splash->getReferenceCount(), 1u);
        splash->release();
        EXPECT_EQ(frames->getSpriteFrameByName("company_bar1.png"), nullptr);
    }
}

// Frames until the splash has handed over to the main menu (null when it
// does not within its time).
CMainScene* RunToMenu(engine::HeadlessDriver& driver) {
    driver.runUntil([] { return sceneworld::RunningAs<CMainScene>() != nullptr; },
                    kFade + 4 * kTick);
    return sceneworld::RunningAs<CMainScene>();
}

TEST_F(CompanySplash, MenuBackgroundIsDecodedDuringTheSplashAndKeptForTheMenu) {
    // The shipped tree: its res.txt, logo, sheets and the menu's background.
    sceneworld::EnsureSearchPath(std::string(HOPHOME_BINARY_DIR) + "/Resources", false);
    enginetest::LogCapture log(engine::Log::Level::Info);
    engine::HeadlessDriver driver;
    // A scene change before the splash: what the scene left alone used goes
    // a frame after the change, and the menu's background must not go with it.
    sceneworld::Launch()->OnSceneEnd(nullptr, SceneCode::Company, 0);
    driver.step();
    ASSERT_NE(sceneworld::RunningAs<CCompanyScene>(), nullptr);
    engine::Texture2D* decoded =
        engine::TextureCache::getInstance()->getTextureForKey("bg1.png.cpt");
    ASSERT_NE(decoded, nullptr) << "the background is not decoded with the sheets";
    EXPECT_EQ(log.count({"files: read ", "/bg1.png.cpt"}), 1u);

    CMainScene* menu = RunToMenu(driver);
    ASSERT_NE(menu, nullptr) << log.joined();
    ASSERT_NE(menu->GetBackground(), nullptr);
    // The very texture of the splash's time: read once, never on the menu's frame.
    EXPECT_EQ(menu->GetBackground()->getTexture(), decoded);
    EXPECT_EQ(log.count({"files: read ", "/bg1.png.cpt"}), 1u);
}

TEST_F(CompanySplash, MissingMenuBackgroundStillLogsAndTheMenuRunsWithout) {
    // Only the temporary folder: the sheets the menu needs, and no bg1.png.
    WriteCompanySheet(true);
    sceneworld::WriteSheet("menu", {"E.png"});
    sceneworld::WriteSheet("text_en", {"t.png"});
    sceneworld::WriteResource("res.txt", "resource {\nname=menu\n}\nen {\nname=text_en\n}\n");
    enginetest::LogCapture log;
    engine::HeadlessDriver driver;
    sceneworld::Launch()->OnSceneEnd(nullptr, SceneCode::Company, 0);
    CMainScene* menu = RunToMenu(driver);
    ASSERT_NE(menu, nullptr) << log.joined();
    EXPECT_EQ(menu->GetBackground(), nullptr);
    EXPECT_GE(log.count({"warning", "bg1.png.cpt"}), 1u) << log.joined();
}

TEST_F(CompanySplash, MissingSheetsCountAsAnsweredAndUncountedRequestsCallBack) {
    CAsyncLoadMgr* loader = CAsyncLoadMgr::Instance();
    const int total = loader->GetTotalCount();
    const int complete = loader->GetCompleteCount();
    EXPECT_EQ(loader->AddPlist("gone.plist.cpt", "gone.png.cpt"), total + 1);
    EXPECT_FALSE(loader->IsCompleted());
    std::vector<std::string> calls;
    loader->AddPlist(
        "gone2.plist.cpt", "gone2.png.cpt",
        [&](const std::string& p, const std::string& i) { calls.push_back(p + " " + i); });
    engine::HeadlessDriver driver;
    driver.step();
    EXPECT_EQ(loader->GetCompleteCount(), complete + 1);
    EXPECT_EQ(loader->GetTotalCount(), total + 1);
    EXPECT_TRUE(loader->IsCompleted());
    EXPECT_EQ(calls, std::vector<std::string>{"gone2.plist.cpt gone2.png.cpt"});
}

}  // namespace
