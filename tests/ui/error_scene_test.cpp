// What the player sees when a file is damaged or progress cannot be saved.
#include "ui/error_scene.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../app/host_recorder.h"
#include "../engine/log_capture.h"
#include "app/enviroment.h"
#include "data/storage_data.h"
#include "engine/event/event_keyboard.h"
#include "engine/nodes/label.h"
#include "res/async_load_mgr.h"
#include "res/rect.h"
#include "ui/localize.h"
#include "ui/save_notice.h"
#include "scene_world.h"
#include "ui/main_scene.h"

namespace {

class BrokenFiles : public sceneworld::SceneTest {
protected:
    // Every label text under node, depth first.
    static void Texts(engine::Node* node, std::vector<std::string>* out) {
        if (auto* label = dynamic_cast<engine::Label*>(node)) out->push_back(label->getString());
        for (engine::Node* child : node->getChildren()) Texts(child, out);
    }
    engine::HeadlessDriver driver;
};

// The menu's sheet failed: instead of a menu without buttons, the error
// screen names the file, and the back key leaves the game.
TEST_F(BrokenFiles, AMenuWithoutItsSheetShowsTheErrorScreenAndBackLeaves) {
    enginetest::LogCapture log;
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kMenuSheet);
    HostRecorder host;
    sceneworld::Launch()->OnSceneEnd(nullptr, SceneCode::MainMenu, 0);
    driver.step();
    EXPECT_EQ(sceneworld::RunningAs<CMainScene>(), nullptr);
    auto* error = sceneworld::RunningAs<CErrorScene>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetFile(), "menu.plist.cpt");
    std::vector<std::string> texts;
    Texts(error, &texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"The game cannot go on",
                                               "This file is missing or damaged:", "menu.plist.cpt",
                                               "Press Back to leave."}));
    EXPECT_EQ(log.count({"error: app: the main scene cannot work without menu.plist.cpt"}), 1u)
        << log.joined();
    const size_t sent = host.On("@cmd@").size();
    driver.key(engine::EventKeyboard::KeyCode::Back);
    ASSERT_EQ(host.On("@cmd@").size(), sent + 1);
    EXPECT_EQ(host.On("@cmd@").back(), "exit");
}

// A save that fails puts the notice over the scene, once a run; it stays
// while the scene changes and goes after five seconds.
TEST_F(BrokenFiles, AFailedSaveIsShownOnceOverEveryScene) {
    enginetest::LogCapture log;
    const std::string blocked = sceneworld::Dir() + "blocked.dat";
    ::mkdir(blocked.c_str(), 0755);
    CGStorageData* store = CGStorageData::Instance();
    const std::string before = store->GetFileName();
    store->SetFileName(blocked.c_str());
    storage_data_testing::StartNewRun();
    sceneworld::Launch()->OnSceneEnd(nullptr, SceneCode::MainMenu, 0);  // installs the notice
    driver.step();
    engine::Director* director = engine::Director::getInstance();
    EXPECT_EQ(director->getNotificationNode(), nullptr);
    EXPECT_FALSE(store->Save());
    engine::Node* notice = director->getNotificationNode();
    ASSERT_NE(notice, nullptr);
    std::vector<std::string> texts;
    Texts(notice, &texts);
    EXPECT_EQ(texts, std::vector<std::string>{"Your progress could not be saved.\nPlay on: it is "
                                              "kept until you close the game."});
    // The scene under it changes; the notice stays, and a second failure
    // does not bring a second one.
    sceneworld::Launch()->OnSceneEnd(nullptr, SceneCode::MainMenu, 0);
    driver.step();
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(director->getNotificationNode(), notice);
    EXPECT_TRUE(notice->isVisible());
    driver.stepSeconds(5.1);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(log.count({"error: data: cannot save " + blocked}), 2u) << log.joined();
    store->SetFileName(before.c_str());
    ::rmdir(blocked.c_str());
}

// In every language the notice's panel holds its whole text: German needs
// four lines where English needs three.
TEST_F(BrokenFiles, TheSaveNoticePanelHoldsItsTextInEveryLanguage) {
    const CEnviroment environment = *CEnviroment::Instance();
    engine::Director* director = engine::Director::getInstance();
    for (const char* language : {"en", "de", "fr", "es", "ru"}) {
        SCOPED_TRACE(language);
        CEnviroment::Instance()->Init("", "", "u", "notice.test", language);
        CLocalize::Instance()->Reload();
        ASSERT_EQ(CLocalize::Instance()->GetLanguage(), language);
        ShowSaveFailedNotice("save.dat");
        engine::Node* notice = director->getNotificationNode();
        ASSERT_NE(notice, nullptr);
        CRect* panel = nullptr;
        engine::Label* text = nullptr;
        for (engine::Node* child : notice->getChildren()) {
            if (auto* rect = dynamic_cast<CRect*>(child)) panel = rect;
            if (auto* label = dynamic_cast<engine::Label*>(child)) text = label;
        }
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), CLocalize::Instance()->ToStr("save_failed", "?"));
        EXPECT_GE(panel->GetH(), text->getContentSize().height + 24);
        EXPECT_GE(panel->GetW(), text->getContentSize().width + 24);
    }
    director->setNotificationNode(nullptr);
    *CEnviroment::Instance() = environment;
    CLocalize::Instance()->Reload();
}

}  // namespace
