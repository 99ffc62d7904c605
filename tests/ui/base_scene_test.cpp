/*
 * Drives a bare scene derived from CBaseScene through a headless engine and checks what the base
 * class gives its scenes: delivery of taps and keys, a single end report, the scale correction of
 * added nodes, and the loading of enciphered pictures. The fixture puts two frames in the cache
 * and sets the screen size before a scene is built, since the scene looks up its background and
 * reads the screen. Show then makes the scene current and steps a frame. The tests send input
 * through the driver and read the scene's counters and the reports collected in Ends.
 */
#include "ui/base_scene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/kept_state.h"
#include "app/enviroment.h"
#include "app/scene_callback.h"
#include "cpt_file.h"
#include "data/crypt.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/event/event_dispatcher.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "engine/render/image.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture2d.h"

namespace {

// Keeps the reports in order, with the code as a plain int, so a test can compare the whole list
// and a second report would show up as an extra entry.
struct Ends final : CSceneCallBack {
    std::vector<std::pair<int, int>> reported;
    void OnSceneEnd(engine::Scene*, SceneCode code, int arg) override {
        reported.emplace_back(static_cast<int>(code), arg);
    }
};

// Its OnClose counts and does not leave the scene, so after a Back key the scene is still running
// and can be given more input.
class TestScene : public CBaseScene {
public:
    TestScene(CSceneCallBack* cb, bool touch, bool fit) : CBaseScene(cb, "bg", false, touch, fit) {}
    int closes = 0;
    int touches = 0;
    void OnClose() override { ++closes; }
    bool onTouchBegan(engine::Touch*, engine::Event*) override {
        ++touches;
        return true;
    }
};

class BaseScene : public testing::Test {
protected:
    // The audio engine is shared by the process and kept::All does not save its backend, so one
    // set for the whole suite is enough.
    static void SetUpTestSuite() {
        engine::AudioEngine::getInstance()->setBackend(
            std::make_unique<engine::RecordingAudioBackend>());
    }
    void SetUp() override {
        auto* texture = new engine::Texture2D();
        std::vector<unsigned char> pixels(64 * 64 * 4, 200);
        texture->initWithData(pixels.data(), engine::Texture2D::PixelFormat::RGBA8888, 64, 64,
                              engine::Size(64, 64));
        // Both names share the whole 64 by 64 picture. Scenes ask for them without the extension,
        // as "bg" and "button".
        for (const char* n : {"bg.png", "button.png"})
            engine::SpriteFrameCache::getInstance()->addSpriteFrame(
                engine::SpriteFrame::create(texture, engine::Rect(0, 0, 64, 64)), n);
        // Gives up the reference from new; from here on the cached frames keep the texture alive.
        texture->release();
        // A stretched screen: nodes that fit the screen get y scale 0.9.
        CEnviroment::Instance()->SetScreenSize(720, 1280);
    }
    // The screen size, the frames and the search path of the enciphered
    // picture go with the test.
    const kept::All kept_;

    // Runs the scene as the manager does and steps one frame so that it enters.
    TestScene* Show(bool touch, bool fit) {
        // The director holds the running scene, so the reference from new is released and the
        // caller gets a borrowed pointer, to be used only while the director keeps that scene.
        auto* scene = new TestScene(&ends, touch, fit);
        engine::Director::getInstance()->runWithScene(scene);
        scene->release();
        driver.step();
        return scene;
    }
    Ends ends;
    engine::HeadlessDriver driver;
};

TEST_F(BaseScene, EndsOnceAndThenTakesNoInput) {
    TestScene* scene = Show(true, true);
    driver.tap(engine::Vec2(400, 640));
    driver.key(engine::EventKeyboard::KeyCode::Back);
    EXPECT_EQ(scene->touches, 1);
    EXPECT_EQ(scene->closes, 1);
    // The first call reports {4, 2} and starts the leaving; the second adds no entry.
    scene->ShowScene(SceneCode::Mode, 2);
    scene->ShowScene(SceneCode::Play, 0);
    EXPECT_EQ(ends.reported, (std::vector<std::pair<int, int>>{{4, 2}}));
    EXPECT_FALSE(scene->GetMenu()->isVisible());
    driver.tap(engine::Vec2(400, 640));
    driver.key(engine::EventKeyboard::KeyCode::Back);
    EXPECT_EQ(scene->touches, 1);
    EXPECT_EQ(scene->closes, 1);
    scene->CloseClick(nullptr);  // ignored while leaving
    EXPECT_EQ(scene->closes, 1);
}

TEST_F(BaseScene, BackKeyWorksWithoutTouch) {
    TestScene* scene = Show(false, true);
    driver.tap(engine::Vec2(400, 640));
    driver.key(engine::EventKeyboard::KeyCode::Back);
    // Back has already brought the count to 1, so a count still at 1 shows that Enter does not
    // close.
    driver.key(engine::EventKeyboard::KeyCode::Enter);
    EXPECT_EQ(scene->touches, 0);
    EXPECT_EQ(scene->closes, 1);
}

TEST_F(BaseScene, HelpersCorrectOnlyDirectChildrenOfSceneBackgroundAndMenu) {
    TestScene* scene = Show(false, true);
    ASSERT_NE(scene->GetBackground(), nullptr);
    EXPECT_EQ(scene->GetBackground()->getScaleY(), 1.0f);
    // A design position: half of the 720 wide screen would be 360.
    EXPECT_EQ(scene->GetBackground()->getPosition().x, 400);
    EXPECT_EQ(scene->GetMenu()->getScaleY(), 1.0f);
    EXPECT_EQ(scene->GetMenu()->getLocalZOrder(), 1000);
    engine::Node* onScene = scene->AddNode(engine::Node::create(), engine::Vec2(10, 20));
    engine::Node* onBackground =
        scene->AddNode(engine::Node::create(), engine::Vec2(1, 2), scene->GetBackground(), 3);
    engine::Node* deeper = scene->AddNode(engine::Node::create(), engine::Vec2(0, 0), onBackground);
    engine::Sprite* button = scene->AddSprite("button", engine::Vec2(5, 5), scene->GetMenu());
    EXPECT_NEAR(onScene->getScaleY(), 0.9f, 1e-6);
    EXPECT_NEAR(onBackground->getScaleY(), 0.9f, 1e-6);
    EXPECT_EQ(onBackground->getLocalZOrder(), 3);
    // The parent already carries 0.9, which its children inherit; a second correction would draw
    // this node at 0.9 * 0.9 = 0.81.
    EXPECT_EQ(deeper->getScaleY(), 1.0f);
    ASSERT_NE(button, nullptr);
    EXPECT_NEAR(button->getScaleY(), 0.9f, 1e-6);
    EXPECT_EQ(scene->AddSprite("missing", engine::Vec2(0, 0)), nullptr);
    // The template argument is spelled out because nullptr gives the compiler no node type to
    // deduce.
    EXPECT_EQ(scene->AddNode<engine::Node>(nullptr, engine::Vec2(0, 0)), nullptr);

    TestScene* unfit = Show(false, false);
    EXPECT_EQ(unfit->AddNode(engine::Node::create(), engine::Vec2(0, 0))->getScaleY(), 1.0f);
}

TEST_F(BaseScene, ImageFilesAreReadEncipheredUnderTheirOwnName) {
    struct Case {
        const char* name;
        bool image;
    } cases[] = {{"bg.jpg", true},     {"BG.JPG", true},  {"a.jpeg", true}, {"x.png.cpt", true},
                 {"x.PNG.CPT", true},  {"button", false}, {"png", false},   {"x.gif", false},
                 {"x.png.bak", false}, {"x.cpt", false}};
    // Letter case does not matter and one trailing ".cpt" is looked through, but an image
    // extension must stand before it, so "x.cpt" is refused.
    for (const auto& c : cases) EXPECT_EQ(IsImageFile(c.name), c.image) << c.name;

    // The process id keeps test processes running side by side out of each other's folder.
    const std::string dir = testing::TempDir() + "hophome_img_" + std::to_string(::getpid()) + "/";
    engine::FileUtils::getInstance()->createDirectory(dir);
    std::vector<unsigned char> pixels(8 * 8 * 4, 255);
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), 8, 8, 32));
    ASSERT_TRUE(image.saveToFile(dir + "plain.png"));
    Crypt::InstallResourceCipher();
    // ".cpt" is added to the full name asked for, even one that ends in it: "x.png.cpt" is read
    // from "x.png.cpt.cpt".
    WriteCptFile(dir + "x.png.cpt.cpt", ReadWholeFile(dir + "plain.png"));
    engine::FileUtils::getInstance()->addSearchPath(dir, true);
    TestScene* scene = Show(false, true);
    EXPECT_NE(scene->AddSprite("x.png.cpt", engine::Vec2(0, 0)), nullptr);
    EXPECT_EQ(scene->AddSprite("plain.png", engine::Vec2(0, 0)), nullptr)
        << "plain.png.cpt is absent";
    for (const char* f : {"plain.png", "x.png.cpt.cpt"}) ::unlink((dir + f).c_str());
    ::rmdir(dir.c_str());
}

}  // namespace
