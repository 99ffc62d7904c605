// A picture the renderer can draw.
#pragma once

#include <memory>
#include <string>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Image;

// Texture2D is one drawable picture. It keeps the pixels it was made from (its
// source), so the device copy can be made again at any time: the copy is
// uploaded lazily on first draw, and again after the render device changes or
// is reset. Pixel size and content size are equal (one design unit a texel).
//
// Pixel formats: RGBA8888 (4 bytes red, green, blue, alpha) and RGB888 (3
// bytes). Main thread only.
class Texture2D : public Ref {
public:
    enum class PixelFormat { RGBA8888, RGB888 };

    Texture2D();
    ~Texture2D() override;

    // Takes a copy of the image's pixels. False (texture left as it was) for an
    // empty image.
    bool initWithImage(const Image& image);
    // Shares a decoded image without copying (the texture cache hands over what
    // its loaders decoded).
    bool initWithImage(std::shared_ptr<const Image> image);
    // Raw pixels, rows from the top; pixelsWide x pixelsHigh pixels of the given
    // format. contentSize is accepted for callers that pass it and must equal
    // the pixel size. False for a null buffer or a bad size.
    bool initWithData(const void* data, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const {
        return Size(static_cast<float>(width_), static_cast<float>(height_));
    }
    PixelFormat getPixelFormat() const { return format_; }
    bool hasPremultipliedAlpha() const { return false; }
    bool hasAlpha() const { return format_ == PixelFormat::RGBA8888; }
    const std::shared_ptr<const Image>& getSource() const { return source_; }

    // The device copy for the current render device, uploading it when it is
    // missing or stale; null without a device or when the upload fails.
    SDL_Texture* getDeviceTexture();

    // The render device every texture uploads to. Changing it, or calling
    // deviceReset(), makes every texture upload again on its next draw.
    static void setDevice(SDL_Renderer* device);
    static SDL_Renderer* getDevice();
    static void deviceReset();

    // The copy the GLES2 renderer keeps in the current GL context: its name
    // and the context generation it was made in. The renderer makes it; the
    // texture lets it go when it dies or takes new pixels.
    struct GlCopy {
        unsigned name = 0;
        unsigned generation = 0;
    };
    GlCopy& glCopy() { return gl_; }
    // The generation of the GL context now current; copies of an older one
    // are gone with their context and are made again, never deleted.
    static unsigned glGeneration();
    // A new GL context (or none): every copy is stale from now on.
    static void glContextChanged();
    // How a copy of the living context is deleted (installed by the GLES2
    // renderer while its context is current; null: copies are only forgotten).
    static void setGlRelease(void (*release)(unsigned name));

private:
    void dropDeviceTexture();
    void dropGlCopy();

    std::shared_ptr<const Image> source_;
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    SDL_Texture* device_ = nullptr;
    unsigned deviceId_ = 0;
    unsigned generation_ = 0;
    GlCopy gl_;
};

}  // namespace engine
