/*
 * Ties an SDL render device to the engine: installing wraps it in a renderer and hands it to
 * texture uploads, releasing undoes that before destroying the device, and drawing queues the
 * running scene and flushes it for a read-back.
 */
#include "engine/platform/sdl_backend.h"

#include <SDL.h>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture2d.h"

namespace engine {

SdlBackend::SdlBackend() = default;
SdlBackend::~SdlBackend() = default;

void SdlBackend::installDevice(SDL_Renderer* device, bool rasterizeEachFrame, const Size& frameSize,
                               bool headless) {
    device_ = device;
    owned_.reset(new SdlRenderer(device_));
    owned_->setRasterizeEachFrame(rasterizeEachFrame);
    Texture2D::setDevice(device_);
    install(owned_.get(), frameSize, true, headless);
}

void SdlBackend::releaseDevice() {
    uninstall();
    owned_.reset();
    renderer_ = nullptr;
    // Another backend may have set its own device since, so only this one's is cleared.
    if (Texture2D::getDevice() == device_) Texture2D::setDevice(nullptr);
    SDL_DestroyRenderer(device_);
    device_ = nullptr;
}

void SdlBackend::drawRunningScene() {
    owned_->beginFrame();
    Director::getInstance()->visitScene(owned_.get(), true);
    owned_->rasterize();
    SDL_RenderFlush(device_);
    owned_->beginFrame();  // the queue points into nodes that may go
}

}  // namespace engine
