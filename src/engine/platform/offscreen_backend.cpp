#include "engine/platform/offscreen_backend.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/image.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture2d.h"

namespace engine {

OffscreenBackend::OffscreenBackend(const Size& frameSize) : size_(frameSize) {}
OffscreenBackend::~OffscreenBackend() {
    close();
}

bool OffscreenBackend::open() {
    if (open_) return true;
    const int w = static_cast<int>(size_.width), h = static_cast<int>(size_.height);
    if (w <= 0 || h <= 0) return false;
    Image::initDecoders();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) return false;
    device_ = SDL_CreateSoftwareRenderer(surface_);
    if (!device_) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    owned_.reset(new SdlRenderer(device_));
    Texture2D::setDevice(device_);
    install(owned_.get(), size_, true, true);
    return true;
}

void OffscreenBackend::close() {
    if (!open_) return;
    uninstall();
    owned_.reset();
    renderer_ = nullptr;
    if (Texture2D::getDevice() == device_) Texture2D::setDevice(nullptr);
    SDL_DestroyRenderer(device_);
    SDL_FreeSurface(surface_);
    device_ = nullptr;
    surface_ = nullptr;
}

bool OffscreenBackend::capture(Image& out) {
    if (!open_) return false;
    owned_->beginFrame();
    if (Scene* scene = Director::getInstance()->getRunningScene())
        scene->visit(owned_.get(), AffineTransform::identity(), true);
    owned_->rasterize();
    SDL_RenderFlush(device_);
    owned_->beginFrame();  // the queue points into nodes that may go
    // The surface is RGBA32 rows with a pitch; copy them tightly packed.
    std::vector<unsigned char> pixels(static_cast<size_t>(surface_->w) * surface_->h * 4);
    SDL_LockSurface(surface_);
    for (int y = 0; y < surface_->h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * surface_->w * 4],
                    static_cast<unsigned char*>(surface_->pixels) + y * surface_->pitch,
                    static_cast<size_t>(surface_->w) * 4);
    SDL_UnlockSurface(surface_);
    return out.initWithRawData(pixels.data(), surface_->w, surface_->h, 32);
}

}  // namespace engine
