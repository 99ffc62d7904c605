// Every scene of a headless run of the real game, drawn by the GLES2 renderer
// in an offscreen EGL context and by the offscreen (SDL software) backend, must
// give the same picture: at most 1 % of the pixels may differ by more than 8
// levels in a channel. Both pictures and their difference are kept in the
// build tree (gles-shots/) for a person to look at.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../engine/offscreen_fixture.h"
#include "../support/pixel_compare.h"
#include "app/game_app.h"
#include "app/native_bridge.h"
#include "app/scene_mgr.h"
#include "data/crypt.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/core/layer_color.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/egl_surface.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "engine/platform/offscreen_backend.h"
#include "engine/platform/script_runner.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/image.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture_cache.h"
#include "game/game_layer.h"
#include "game/play_scene.h"
#include "ui/company_scene.h"
#include "ui/end_scene.h"
#include "ui/main_scene.h"
#include "ui/mode_scene.h"
#include "ui/stage_clear_scene.h"
#include "ui/start_scene.h"

namespace {

constexpr int kWidth = 800, kHeight = 1280;

template <class T>
T* Running() {
    return dynamic_cast<T*>(engine::Director::getInstance()->getRunningScene());
}

std::string ShotDir() {
    const std::string dir = std::string(HOPHOME_BINARY_DIR) + "/gles-shots/";
    ::mkdir(dir.c_str(), 0777);
    return dir;
}

class GlesPixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!egl_.open(kWidth, kHeight, &error))
            GTEST_SKIP() << "no offscreen EGL context: " << error;
        ASSERT_TRUE(gles_.contextCreated());
        gles_.setOutputSize(kWidth, kHeight);
        gles_.setRasterizeEachFrame(false);
    }
    void TearDown() override {
        gles_.contextLost();
        egl_.close();
    }

    // Draws the running scene both ways and compares the pictures.
    void Expect(engine::OffscreenBackend& backend, const std::string& name) {
        SCOPED_TRACE(name);
        engine::Image software;
        ASSERT_TRUE(backend.capture(software));
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        ASSERT_NE(scene, nullptr);
        engine::Image gl;
        ASSERT_TRUE(gles_.capture(scene, gl));
        const std::string dir = ShotDir();
        software.saveToFile(dir + name + "-sdl.png");
        gl.saveToFile(dir + name + "-gles2.png");
        const pixels::Difference d = pixels::Compare(software, gl, 8, dir + name + "-diff.png");
        std::printf(
            "%-12s %6.3f %% of pixels differ by more than 8 (%ld), largest %d; %zu quads in %zu "
            "draws\n",
            name.c_str(), d.share() * 100, d.differing, d.largest, gles_.getDrawnQuadCount(),
            gles_.getDrawCallCount());
        EXPECT_LE(d.share(), 0.01);
    }

    engine::EglSurface egl_;
    engine::GlesRenderer gles_;
};

TEST_F(GlesPixels, EverySceneOfTheHeadlessFlowMatchesTheOffscreenBackend) {
    char pattern[] = "/tmp/hophome-gles-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string storage = std::string(pattern) + "/";
    std::printf("GL renderer: %s\n", egl_.rendererName().c_str());

    Crypt::InstallResourceCipher();
    engine::FileUtils::getInstance()->setSearchPaths({});
    engine::FileUtils::getInstance()->addSearchPath(std::string(HOPHOME_BINARY_DIR) + "/Resources");
    engine::AudioEngine::getInstance()->setBackend(
        std::make_unique<engine::RecordingAudioBackend>());
    engine::OffscreenBackend backend;
    ASSERT_TRUE(backend.open());
    NativeSetEnviroment(storage.c_str(), "org.hophome.gles", "u", "en");
    ASSERT_TRUE(GameApp::Instance()->applicationDidFinishLaunching());

    engine::HeadlessDriver driver;
    std::string error;
    auto run = [&](const std::string& script) {
        EXPECT_TRUE(engine::ScriptRunner::run(driver, script, &error)) << error;
    };

    run("wait 0.5\n");
    ASSERT_NE(Running<CStartScene>(), nullptr);
    Expect(backend, "1-start");
    run("tap 510 810\nwait 0.6\n");
    ASSERT_NE(Running<CCompanyScene>(), nullptr);
    Expect(backend, "2-company");
    run("wait 1.5\n");
    ASSERT_NE(Running<CMainScene>(), nullptr);
    Expect(backend, "3-main");
    run("tap 400 585\nwait 0.2\n");
    ASSERT_NE(Running<CModeScene>(), nullptr);
    Expect(backend, "4-picker");
    run("tap 120 980\nwait 1.2\n");
    CPlayScene* play = Running<CPlayScene>();
    ASSERT_NE(play, nullptr);
    Expect(backend, "5-play");
    GameLayer* board = play->GetBoard();
    ASSERT_NE(board, nullptr);
    const engine::Vec2 rabbit = board->convertToWorldSpace(board->getPointByCoordinate({4, 3}));
    run("swipe " + std::to_string(rabbit.x) + " " + std::to_string(rabbit.y) + " " +
        std::to_string(rabbit.x) + " " + std::to_string(rabbit.y - 150) + " 0.2\nwait 3\n");
    ASSERT_NE(Running<CEndScene>(), nullptr);
    Expect(backend, "6-result");
    // The stage-clear scene, as the play scene asks for it after a mode's last level.
    CSceneMgr::Instance()->OnSceneEnd(engine::Director::getInstance()->getRunningScene(),
                                      SceneCode::StageClear, 0);
    run("wait 1\n");
    ASSERT_NE(Running<StageClearScene>(), nullptr);
    Expect(backend, "7-stageclear");

    engine::Director::getInstance()->endAllScenes();
    backend.close();
    engine::TextureCache::getInstance()->shutdown();
}

// What the scenes above rarely hold: pictures flipped on either axis, turned a
// quarter and at an angle, scaled (filtered), faded and tinted over a
// translucent colour layer, and a sheet frame stored turned and drawn upright.
// Each picture is 200 x 200 with four differently coloured quarters, so a
// wrong flip or turn moves a tenth of a sprite's pixels at least.
TEST_F(GlesPixels, FlipsTurnsScalesAndBlendingMatchTheOffscreenBackend) {
    engine::OffscreenBackend backend;
    ASSERT_TRUE(backend.open());
    engine::Director::getInstance()->getView()->setDesignResolutionSize(
        800, 1280, engine::ResolutionPolicy::ExactFit);
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    auto quarters = enginetest::paint(200, 200, [](int x, int y) {
        if (y < 100)
            return x < 100 ? engine::Color4B(230, 40, 40, 255) : engine::Color4B(40, 200, 60, 255);
        return x < 100 ? engine::Color4B(40, 80, 230, 255) : engine::Color4B(240, 220, 50, 255);
    });
    // A soft-edged picture with alpha, as the art has.
    auto round = enginetest::paint(120, 120, [](int x, int y) {
        const float dx = x - 59.5f, dy = y - 59.5f;
        const float d = std::sqrt(dx * dx + dy * dy);
        const int a = d < 50 ? 255 : d > 58 ? 0 : static_cast<int>(255 * (58 - d) / 8);
        return engine::Color4B(static_cast<uint8_t>(x * 2), 120, static_cast<uint8_t>(y * 2),
                               static_cast<uint8_t>(a));
    });
    auto add = [&](engine::Texture2D* texture, float x, float y) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
        sprite->setPosition(x, y);
        scene->addChild(sprite);
        return sprite;
    };
    scene->addChild(engine::LayerColor::create(engine::Color4B(40, 60, 70, 255), 800, 1280));
    add(quarters.get(), 150, 1100);
    add(quarters.get(), 400, 1100)->setFlippedX(true);
    add(quarters.get(), 650, 1100)->setFlippedY(true);
    add(quarters.get(), 150, 820)->setRotation(90);
    add(quarters.get(), 400, 820)->setRotation(30);
    engine::Sprite* scaled = add(quarters.get(), 650, 820);
    scaled->setScale(1.3f);
    engine::LayerColor* veil =
        engine::LayerColor::create(engine::Color4B(255, 255, 255, 90), 500, 200);
    veil->setPosition(250, 420);
    scene->addChild(veil);
    engine::Sprite* faded = add(quarters.get(), 400, 520);
    faded->setOpacity(140);
    faded->setColor(engine::Color3B(255, 160, 120));
    add(round.get(), 650, 520);
    add(round.get(), 690, 560)->setOpacity(200);
    // A frame stored turned a quarter clockwise in its sheet (see the
    // offscreen backend's sprite tests), drawn upright at eight times its size.
    auto sheet = enginetest::paint(16, 24, [](int x, int y) {
        const int sx = x - 4, sy = y - 2;
        if (sx < 0 || sx >= 10 || sy < 0 || sy >= 20) return engine::Color4B(0, 0, 0, 0);
        const int ux = sy, uy = 9 - sx;
        if (ux < 5 && uy < 5) return engine::Color4B(230, 40, 40, 255);
        return ux < 10 ? engine::Color4B(40, 200, 60, 255) : engine::Color4B(40, 80, 230, 255);
    });
    engine::SpriteFrame* frame = engine::SpriteFrame::create(
        sheet.get(), engine::Rect(4, 2, 20, 10), true, engine::Vec2(), engine::Size(20, 10));
    engine::Sprite* turned = engine::Sprite::createWithSpriteFrame(frame);
    turned->setPosition(150, 200);
    turned->setScale(8);
    scene->addChild(turned);
    engine::HeadlessDriver driver;
    driver.step();
    Expect(backend, "8-transforms");
    engine::Director::getInstance()->endAllScenes();
    backend.close();
}

}  // namespace
