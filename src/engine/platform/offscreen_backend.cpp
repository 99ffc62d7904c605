/*
 * Gives the SDL backend a software device that draws into a surface in memory. open() makes the
 * surface and then the device on it, and close() undoes them in reverse; capture() draws the scene
 * and copies the surface's pixels into an image.
 */
#include "engine/platform/offscreen_backend.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "engine/core/director.h"
#include "engine/render/image.h"

namespace engine {

OffscreenBackend::OffscreenBackend(const Size& frameSize) : size_(frameSize) {}
OffscreenBackend::~OffscreenBackend() {
    close();
}

bool OffscreenBackend::open() {
    if (open_) return true;
    const int w = static_cast<int>(size_.width), h = static_cast<int>(size_.height);
    // Tested after the cast to int, so a width of 0.5 counts as 0 and is refused.
    if (w <= 0 || h <= 0) return false;
    Image::initDecoders();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) return false;
    SDL_Renderer* device = SDL_CreateSoftwareRenderer(surface_);
    if (!device) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    installDevice(device, false, size_, true);
    return true;
}

void OffscreenBackend::close() {
    if (!open_) return;
    // The device draws into the surface, so it is released before the surface is freed.
    releaseDevice();
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

bool OffscreenBackend::capture(Image& out) {
    if (!open_) return false;
    drawRunningScene();
    // The surface is RGBA32 rows with a pitch; copy them tightly packed.
    std::vector<unsigned char> pixels(static_cast<size_t>(surface_->w) * surface_->h * 4);
    // Rows start pitch bytes apart, which may be more than width * 4: at width 800 each row gives
    // 3200 bytes, and padding after them is skipped.
    SDL_LockSurface(surface_);
    for (int y = 0; y < surface_->h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * surface_->w * 4],
                    static_cast<unsigned char*>(surface_->pixels) + y * surface_->pitch,
                    static_cast<size_t>(surface_->w) * 4);
    SDL_UnlockSurface(surface_);
    return out.initWithRawData(pixels.data(), surface_->w, surface_->h, 32);
}

}  // namespace engine
