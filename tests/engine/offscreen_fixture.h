// Shared set-up for the tests that draw on the offscreen backend.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/platform/offscreen_backend.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"

namespace enginetest {

// A texture painted pixel by pixel (x right, y down from the top left).
inline engine::RefPtr<engine::Texture2D> paint(int w, int h,
                                               const std::function<engine::Color4B(int, int)>& f) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            engine::Color4B c = f(x, y);
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    engine::RefPtr<engine::Texture2D> t(new engine::Texture2D());
    t->release();
    t->initWithData(px.data(), engine::Texture2D::PixelFormat::RGBA8888, w, h,
                    engine::Size(static_cast<float>(w), static_cast<float>(h)));
    return t;
}

inline engine::Color4B pixel(const engine::Image& image, int x, int y) {
    const unsigned char* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return engine::Color4B(p[0], p[1], p[2], p[3]);
}

// Opens an offscreen surface of the given size with the 800 x 1280 design
// stretched over it, and runs one empty scene that tests fill.
class OffscreenTest : public ::testing::Test {
protected:
    void openSurface(float w, float h) {
        backend_.reset(new engine::OffscreenBackend(engine::Size(w, h)));
        ASSERT_TRUE(backend_->open());
        engine::Director::getInstance()->getView()->setDesignResolutionSize(
            800, 1280, engine::ResolutionPolicy::ExactFit);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
    }
    void SetUp() override { openSurface(800, 1280); }
    void TearDown() override {
        engine::Director::getInstance()->endAllScenes();
        backend_.reset();
        engine::AutoreleasePool::getInstance()->clear();
    }
    engine::Image shot() {
        engine::Image image;
        EXPECT_TRUE(backend_->capture(image));
        return image;
    }

    std::unique_ptr<engine::OffscreenBackend> backend_;
    engine::Scene* scene_ = nullptr;
};

}  // namespace enginetest
