#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/platform/file_utils.h"

namespace engine {

void Image::initDecoders() {
    static bool done = false;
    if (done) return;
    done = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // SDL shares one pixel-format record per format between all surfaces and
    // guards it with its own spin lock. Making (and keeping) the records the
    // decoders use here, before any worker starts, means workers only ever
    // look them up and never allocate or free one, which keeps the sharing
    // visible to ThreadSanitizer as ordered by the thread start.
    static const Uint32 kFormats[] = {
        SDL_PIXELFORMAT_RGBA32,    SDL_PIXELFORMAT_RGB24,    SDL_PIXELFORMAT_BGR24,
        SDL_PIXELFORMAT_ABGR8888,  SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA8888,
        SDL_PIXELFORMAT_BGRA8888,  SDL_PIXELFORMAT_RGB888,   SDL_PIXELFORMAT_BGR888,
        SDL_PIXELFORMAT_RGBX8888,  SDL_PIXELFORMAT_BGRX8888, SDL_PIXELFORMAT_INDEX8,
        SDL_PIXELFORMAT_INDEX1MSB, SDL_PIXELFORMAT_INDEX4MSB};
    // Held until the process ends; the loader threads are idle by then.
    struct Held {
        std::vector<SDL_PixelFormat*> formats;
        ~Held() {
            for (SDL_PixelFormat* f : formats) SDL_FreeFormat(f);
        }
    };
    static Held held;
    for (Uint32 f : kFormats) held.formats.push_back(SDL_AllocFormat(f));
}

void Image::clear() {
    width_ = height_ = bitsPerPixel_ = 0;
    pixels_.clear();
}

// Palette pictures count as transparent when their colour key or any palette
// entry is not fully opaque.
static bool surfaceHasAlpha(SDL_Surface* s) {
    if (s->format->Amask != 0) return true;
    Uint32 key;
    if (SDL_GetColorKey(s, &key) == 0) return true;
    if (s->format->palette) {
        for (int i = 0; i < s->format->palette->ncolors; ++i)
            if (s->format->palette->colors[i].a != 255) return true;
    }
    return false;
}

// libpng trusts a chunk's declared length and SDL_image's reader does not
// stop it at the end of the bytes, so one flipped length bit sends the
// inflater through half a gigabyte of nothing. Every chunk must lie within
// the bytes we hold, up to IEND or the end.
static bool pngChunksFit(const unsigned char* data, size_t size) {
    size_t at = 8;
    while (at + 8 <= size) {
        const uint32_t length = (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) |
                                (uint32_t{data[at + 2]} << 8) | data[at + 3];
        if (length > 0x7fffffffu || length + size_t{12} > size - at) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return at == size;
}

bool Image::initWithImageData(const unsigned char* data, size_t size) {
    clear();
    if (!data || size == 0 || size > 0x7fffffff) return false;
    // Only PNG and JPEG, told by their first bytes. IMG_Load_RW would offer
    // unknown bytes to every loader SDL_image has (pictures can come from a
    // download), and its SVG loader leaks on damaged input.
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
    const bool png = size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0;
    const bool jpeg = size >= sizeof kJpeg && std::memcmp(data, kJpeg, sizeof kJpeg) == 0;
    if (!png && !jpeg) return false;
    if (png && !pngChunksFit(data, size)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    SDL_Surface* decoded = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded) return false;
    const bool alpha = surfaceHasAlpha(decoded);
    const Uint32 want = alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    // Most PNGs decode straight into the wanted layout; only the others pay
    // for a converted copy.
    SDL_Surface* conv =
        decoded->format->format == want ? decoded : SDL_ConvertSurfaceFormat(decoded, want, 0);
    if (conv != decoded) SDL_FreeSurface(decoded);
    if (!conv) return false;
    bool ok = false;
    if (conv->w > 0 && conv->h > 0) {
        width_ = conv->w;
        height_ = conv->h;
        bitsPerPixel_ = alpha ? 32 : 24;
        const int row = getBytesPerRow();
        pixels_.resize(static_cast<size_t>(row) * height_);
        if (SDL_LockSurface(conv) == 0) {
            for (int y = 0; y < height_; ++y)
                std::memcpy(&pixels_[static_cast<size_t>(y) * row],
                            static_cast<const unsigned char*>(conv->pixels) + y * conv->pitch, row);
            SDL_UnlockSurface(conv);
            ok = true;
        }
    }
    SDL_FreeSurface(conv);
    if (!ok) clear();
    return ok;
}

bool Image::initWithImageFile(const std::string& name) {
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(name);
    if (bytes.empty()) {
        clear();
        return false;
    }
    return initWithImageData(bytes.data(), bytes.size());
}

bool Image::initWithRawData(const unsigned char* pixels, int width, int height, int bitsPerPixel) {
    clear();
    if (!pixels || width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return false;
    if (width > 16384 || height > 16384) return false;
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    pixels_.assign(pixels, pixels + static_cast<size_t>(getBytesPerRow()) * height);
    return true;
}

bool Image::saveToFile(const std::string& path) const {
    if (isEmpty()) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(pixels_.data()), width_, height_, bitsPerPixel_,
        getBytesPerRow(), hasAlpha() ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
