// What the backends promise: screenshots through the Director, device resets,
// and the null backend's drawing-free frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/null_backend.h"
#include "engine/render/image.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture_cache.h"
#include "offscreen_fixture.h"

using namespace engine;

namespace {

// The process id keeps test processes running at the same time from overwriting each other's
// pictures.
std::string tempName(const std::string& stem) {
    return std::string(HOPHOME_BINARY_DIR) + "/" + stem + "_" + std::to_string(getpid()) + ".png";
}

bool savePlain(const std::string& path, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> px(16 * 16 * 3);
    // Three bytes a pixel, matching the 24 bits passed below: 16 x 16 x 3 = 768 bytes.
    for (size_t i = 0; i < px.size(); i += 3) px[i] = r, px[i + 1] = g, px[i + 2] = b;
    Image img;
    return img.initWithRawData(px.data(), 16, 16, 24) && img.saveToFile(path);
}

Image load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    Image img;
    // The decode result is not returned, so a caller has to check the picture's size before
    // reading pixels from it.
    img.initWithImageData(bytes.data(), bytes.size());
    return img;
}

class BackendTest : public enginetest::OffscreenTest {};

TEST_F(BackendTest, ScreenshotThroughTheDirectorWritesTheSceneAsItStands) {
    const std::string tex = tempName("shot_tex"), out = tempName("shot_out");
    ASSERT_TRUE(savePlain(tex, 0, 200, 0));
    Sprite* s = Sprite::create(tex);
    ASSERT_NE(s, nullptr);
    s->setAnchorPoint(Vec2(0, 0));
    // The texture is 16 x 16, so the sprite covers 16 x 50 = 800 by 16 x 80 = 1280. With its
    // anchor at the corner it starts at the origin and fills the picture.
    s->setScale(50, 80);  // the whole design area
    scene_->addChild(s);
    Director::getInstance()->drawScene(1.0f / 60);
    ASSERT_TRUE(Director::getInstance()->screenshot(out));
    Image img = load(out);
    ASSERT_EQ(img.getWidth(), 800);
    ASSERT_EQ(img.getHeight(), 1280);
    EXPECT_EQ(enginetest::pixel(img, 400, 640), Color4B(0, 200, 0, 255));
    EXPECT_FALSE(Director::getInstance()->screenshot("/no/such/dir/x.png"));
    std::remove(tex.c_str());
    std::remove(out.c_str());
    TextureCache::getInstance()->removeAllTextures();
}

TEST_F(BackendTest, DeviceResetReloadsCachedTexturesThenRunsTheHook) {
    const std::string tex = tempName("reset_tex");
    ASSERT_TRUE(savePlain(tex, 255, 0, 0));
    Sprite* s = Sprite::create(tex);
    ASSERT_NE(s, nullptr);
    s->setPosition(100, 100);
    scene_->addChild(s);
    // Picture rows count down from the top while node positions count up from the bottom: y 100 is
    // row 1279 - 100 = 1179.
    EXPECT_EQ(enginetest::pixel(shot(), 100, 1279 - 100), Color4B(255, 0, 0, 255));

    // The file changes on disk: only a reload can show it.
    ASSERT_TRUE(savePlain(tex, 0, 0, 255));
    // Still red, which proves the cached texture is in use and that a blue pixel later can come
    // from nothing but the reset.
    EXPECT_EQ(enginetest::pixel(shot(), 100, 1279 - 100), Color4B(255, 0, 0, 255));
    Color4B seenInHook;
    backend_->setDeviceResetHook([&] { seenInHook = enginetest::pixel(shot(), 100, 1279 - 100); });
    backend_->handleDeviceReset();
    EXPECT_EQ(seenInHook, Color4B(0, 0, 255, 255)) << "textures are back before the hook runs";
    // The hook captures seenInHook by reference, so it must not outlive this test.
    backend_->setDeviceResetHook(nullptr);
    std::remove(tex.c_str());
    TextureCache::getInstance()->removeAllTextures();
}

// Nothing would draw what a frame queued: the null backend takes no frames,
// so a frame neither visits the scene nor builds a draw list.
TEST(NullBackendTest, FramesBuildNoDrawListAndMakeNoPictures) {
    NullBackend backend;
    ASSERT_TRUE(backend.open());
    Scene* scene = Scene::create();
    // draws counts visits that queue the command, runs counts executions of it, so the test can
    // tell a frame that queued nothing from one that queued but never flushed. The command is a
    // member because the renderer is given its address, which has to stay valid after draw
    // returns.
    struct Counting : Node {
        int draws = 0, runs = 0;
        CustomCommand cmd;
        void draw(Renderer* r, const AffineTransform&) override {
            ++draws;
            cmd.init(0);
            cmd.func = [this] { ++runs; };
            r->addCommand(&cmd);
        }
    };
    auto* node = new Counting();
    // Gives the reference from new to the pool; from then on the scene keeps the node alive for
    // the counter checks.
    node->autorelease();
    scene->addChild(node);
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->drawScene(1.0f / 60);
    Director::getInstance()->drawScene(1.0f / 60);
    EXPECT_EQ(node->draws, 0);
    EXPECT_EQ(node->runs, 0);
    EXPECT_EQ(backend.getRenderer()->getQueuedCommandCount(), 0u);
    Image img;
    EXPECT_FALSE(backend.capture(img));
    EXPECT_TRUE(Director::getInstance()->screenshot("unused.png"))
        << "nothing to draw, nothing to save";
    EXPECT_FALSE(std::ifstream("unused.png").good());
    // The scene is let go while the backend is still open; the pool is cleared last so that no
    // leftover objects reach the next test.
    Director::getInstance()->endAllScenes();
    backend.close();
    AutoreleasePool::getInstance()->clear();
}

}  // namespace
