#include "engine/render/texture2d.h"

#include <SDL.h>

#include <vector>

#include "engine/render/image.h"

namespace engine {

namespace {
SDL_Renderer* g_device = nullptr;
// Which renderer a copy belongs to (bumped when the device changes; SDL frees
// every copy with its renderer) and whether it is still valid (bumped on a
// reset too). 0 is never current.
unsigned g_deviceId = 1;
unsigned g_generation = 1;
// The layout device copies are made in: the device's own first choice (GL
// renderers blit their native order fastest), RGBA32 on a software renderer,
// whose surface is RGBA32 too.
Uint32 g_format = SDL_PIXELFORMAT_RGBA32;
// The GL side: the current context's generation (0 is never one) and how a
// name of it is deleted.
unsigned g_glGeneration = 1;
void (*g_glRelease)(unsigned) = nullptr;
}  // namespace

unsigned Texture2D::glGeneration() {
    return g_glGeneration;
}
void Texture2D::glContextChanged() {
    ++g_glGeneration;
}
void Texture2D::setGlRelease(void (*release)(unsigned name)) {
    g_glRelease = release;
}

void Texture2D::dropGlCopy() {
    if (gl_.name && gl_.generation == g_glGeneration && g_glRelease) g_glRelease(gl_.name);
    gl_ = GlCopy();
}

void Texture2D::setDevice(SDL_Renderer* device) {
    g_device = device;
    ++g_deviceId;
    ++g_generation;
    g_format = SDL_PIXELFORMAT_RGBA32;
    SDL_RendererInfo info;
    if (device && SDL_GetRendererInfo(device, &info) == 0 &&
        !(info.flags & SDL_RENDERER_SOFTWARE) && info.num_texture_formats > 0 &&
        SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[0]) &&
        SDL_BYTESPERPIXEL(info.texture_formats[0]) == 4)
        g_format = info.texture_formats[0];
}

SDL_Renderer* Texture2D::getDevice() {
    return g_device;
}
void Texture2D::deviceReset() {
    ++g_generation;
}

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    dropDeviceTexture();
    dropGlCopy();
}

void Texture2D::dropDeviceTexture() {
    // A copy made for another renderer went with it; only one that belongs to
    // the living device is destroyed here (also after a reset: the object
    // survives a reset, its contents do not).
    if (device_ && deviceId_ == g_deviceId && g_device) SDL_DestroyTexture(device_);
    device_ = nullptr;
    generation_ = 0;
}

bool Texture2D::initWithImage(const Image& image) {
    if (image.isEmpty()) return false;
    return initWithImage(std::make_shared<const Image>(image));
}

bool Texture2D::initWithImage(std::shared_ptr<const Image> image) {
    if (!image || image->isEmpty()) return false;
    dropDeviceTexture();
    dropGlCopy();
    source_ = std::move(image);
    width_ = source_->getWidth();
    height_ = source_->getHeight();
    format_ = source_->hasAlpha() ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    return true;
}

bool Texture2D::initWithData(const void* data, PixelFormat format, int pixelsWide, int pixelsHigh,
                             const Size& /*contentSize*/) {
    auto image = std::make_shared<Image>();
    if (!image->initWithRawData(static_cast<const unsigned char*>(data), pixelsWide, pixelsHigh,
                                format == PixelFormat::RGBA8888 ? 32 : 24))
        return false;
    return initWithImage(std::shared_ptr<const Image>(std::move(image)));
}

SDL_Texture* Texture2D::getDeviceTexture() {
    if (!g_device || !source_) return nullptr;
    if (device_ && generation_ == g_generation) return device_;
    dropDeviceTexture();
    // Opaque pictures are widened to 32 bits so the software renderer copies
    // them with its fastest blitter.
    SDL_Texture* t =
        SDL_CreateTexture(g_device, g_format, SDL_TEXTUREACCESS_STATIC, width_, height_);
    if (!t) return nullptr;
    const Uint32 from = source_->hasAlpha() ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    if (from == g_format) {
        SDL_UpdateTexture(t, nullptr, source_->getData(), source_->getBytesPerRow());
    } else {
        // Opaque pictures are widened to 32 bits as well, so every copy takes
        // the same fast path.
        std::vector<unsigned char> converted(static_cast<size_t>(width_) * height_ * 4);
        SDL_ConvertPixels(width_, height_, from, source_->getData(), source_->getBytesPerRow(),
                          g_format, converted.data(), width_ * 4);
        SDL_UpdateTexture(t, nullptr, converted.data(), width_ * 4);
    }
    SDL_SetTextureBlendMode(t, source_->hasAlpha() ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    device_ = t;
    deviceId_ = g_deviceId;
    generation_ = g_generation;
    return device_;
}

}  // namespace engine
