#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/file_utils.h"

#ifndef HOPHOME_MAX_PICTURE_PIXELS
#define HOPHOME_MAX_PICTURE_PIXELS (4096u * 4096u)
#endif

namespace engine {

const unsigned long long Image::kMaxPixels = HOPHOME_MAX_PICTURE_PIXELS;

namespace {

uint32_t be16(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}
uint32_t be32(const unsigned char* p) {
    return be16(p) << 16 | be16(p + 2);
}

}  // namespace

bool Image::declaredSize(const unsigned char* d, size_t n, unsigned* w, unsigned* h) {
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!d) return false;
    if (n >= 24 && std::memcmp(d, kPng, sizeof kPng) == 0) {
        if (std::memcmp(d + 12, "IHDR", 4) != 0) return false;
        *w = be32(d + 16);
        *h = be32(d + 20);
        return true;
    }
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF) return false;
        const unsigned char marker = d[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data before a frame
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > n) return false;
            *h = be16(d + i + 5);
            *w = be16(d + i + 7);
            return true;
        }
        const size_t length = be16(d + i + 2);
        if (length < 2) return false;
        i += 2 + length;
    }
    return false;
}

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

bool Image::initWithImageData(const unsigned char* data, size_t size, std::string* why) {
    clear();
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!data || size == 0) return fail("no bytes");
    if (size > 0x7fffffff) return fail("too many bytes");
    // Only PNG and JPEG, told by their first bytes. IMG_Load_RW would offer
    // unknown bytes to every loader SDL_image has (pictures can come from a
    // download), and its SVG loader leaks on damaged input.
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
    const bool png = size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0;
    const bool jpeg = size >= sizeof kJpeg && std::memcmp(data, kJpeg, sizeof kJpeg) == 0;
    if (!png && !jpeg) return fail("neither PNG nor JPEG");
    if (png && !pngChunksFit(data, size)) return fail("a PNG chunk runs past the end");
    // The decoder allocates what the header declares before it reads a row,
    // so a few bytes could otherwise ask for gigabytes.
    unsigned w = 0, h = 0;
    if (!declaredSize(data, size, &w, &h)) return fail("no picture header");
    if (w == 0 || h == 0) return fail("the header declares no pixels");
    if (static_cast<unsigned long long>(w) * h > kMaxPixels)
        return fail("the header declares " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, more than " + std::to_string(kMaxPixels));
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return fail("out of memory");
    SDL_Surface* decoded = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded) return fail("damaged picture data");
    const bool alpha = surfaceHasAlpha(decoded);
    const Uint32 want = alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    // Most PNGs decode straight into the wanted layout; only the others pay
    // for a converted copy.
    SDL_Surface* conv =
        decoded->format->format == want ? decoded : SDL_ConvertSurfaceFormat(decoded, want, 0);
    if (conv != decoded) SDL_FreeSurface(decoded);
    if (!conv) return fail("cannot convert its pixels");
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
    if (!ok) {
        clear();
        return fail("cannot read its pixels");
    }
    return true;
}

bool Image::initWithImageFile(const std::string& name) {
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(name);
    if (bytes.empty()) {
        clear();
        return false;  // FileUtils said why
    }
    std::string why;
    if (initWithImageData(bytes.data(), bytes.size(), &why)) return true;
    Log::error("render", "cannot decode " + name + ": " + why);
    return false;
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
