#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <new>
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

Image::Image(const Image& other) {
    *this = other;
}

Image& Image::operator=(const Image& other) {
    if (this == &other) return *this;
    clear();
    if (!other.isEmpty() && allocate(other.width_, other.height_, other.bitsPerPixel_))
        std::memcpy(pixels_.get(), other.pixels_.get(), size_);
    return *this;
}

void Image::clear() {
    width_ = height_ = bitsPerPixel_ = 0;
    size_ = 0;
    pixels_.reset();
}

bool Image::allocate(int width, int height, int bitsPerPixel) {
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    size_ = static_cast<size_t>(getBytesPerRow()) * height;
    // new[] of a plain byte type leaves the bytes as they are: every one of
    // them is written by the decoder or the copy that follows.
    pixels_.reset(new (std::nothrow) unsigned char[size_]);
    if (!pixels_) clear();
    return pixels_ != nullptr;
}

// libpng trusts a chunk's declared length, so one flipped length bit would
// send it after half a gigabyte of bytes that are not there. Every chunk must
// lie within the bytes we hold, up to IEND or the end, before decoding starts.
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

namespace {

struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t at;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->at) png_error(png, "read past the end");
    std::memcpy(out, src->data + src->at, length);
    src->at += length;
}

// A damaged picture is refused through the caller's false; libpng's own
// messages would only reach stderr.
void pngFailed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarned(png_structp, png_const_charp) {}

}  // namespace

bool Image::decodePng(const unsigned char* data, size_t size) {
    // Nothing with a destructor lives between setjmp and a png_error's
    // longjmp; the store is a member, so a jump out of the decode leaves it
    // for clear().
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    PngSource source{data, size, 0};
    png_set_read_fn(png, &source, readPngBytes);
    png_set_user_limits(png, kMaxDecodedSide, kMaxDecodedSide);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    // Everything becomes 8-bit RGB or RGBA: palettes and grey widened,
    // transparency (tRNS) as an alpha channel, 16-bit channels cut to 8.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    const int w = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    if ((channels != 3 && channels != 4) || w <= 0 || h <= 0 ||
        png_get_rowbytes(png, info) != static_cast<size_t>(w) * channels)
        png_error(png, "unexpected layout");
    if (!allocate(w, h, channels * 8)) png_error(png, "out of memory");
    const size_t row = static_cast<size_t>(getBytesPerRow());
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) png_read_row(png, pixels_.get() + y * row, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool Image::decodeJpeg(const unsigned char* data, size_t size) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    SDL_Surface* decoded = IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded) return false;
    SDL_Surface* conv = decoded->format->format == SDL_PIXELFORMAT_RGB24
                            ? decoded
                            : SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB24, 0);
    if (conv != decoded) SDL_FreeSurface(decoded);
    if (!conv) return false;
    bool ok = false;
    if (conv->w > 0 && conv->h > 0 && conv->w <= kMaxDecodedSide && conv->h <= kMaxDecodedSide &&
        allocate(conv->w, conv->h, 24) && SDL_LockSurface(conv) == 0) {
        const int row = getBytesPerRow();
        for (int y = 0; y < height_; ++y)
            std::memcpy(pixels_.get() + static_cast<size_t>(y) * row,
                        static_cast<const unsigned char*>(conv->pixels) + y * conv->pitch, row);
        SDL_UnlockSurface(conv);
        ok = true;
    }
    SDL_FreeSurface(conv);
    return ok;
}

bool Image::initWithImageData(const unsigned char* data, size_t size, std::string* why) {
    clear();
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!data || size == 0) return fail("no bytes");
    if (size > 0x7fffffff) return fail("too many bytes");
    // Only PNG and JPEG, told by their first bytes: pictures can come from a
    // download, and no other decoder should ever see such bytes.
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
    const bool png = size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0;
    const bool jpeg = size >= sizeof kJpeg && std::memcmp(data, kJpeg, sizeof kJpeg) == 0;
    if (!png && !jpeg) return fail("neither PNG nor JPEG");
    if (png && !pngChunksFit(data, size)) return fail("a PNG chunk runs past the end");
    // The decoders allocate what the header declares before they read a row,
    // so a few bytes could otherwise ask for gigabytes.
    unsigned w = 0, h = 0;
    if (!declaredSize(data, size, &w, &h)) return fail("no picture header");
    if (w == 0 || h == 0) return fail("the header declares no pixels");
    if (static_cast<unsigned long long>(w) * h > kMaxPixels)
        return fail("the header declares " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, more than " + std::to_string(kMaxPixels));
    const bool ok = png ? decodePng(data, size) : decodeJpeg(data, size);
    if (!ok) {
        clear();
        return fail("damaged picture data");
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
    if (width > kMaxDecodedSide || height > kMaxDecodedSide) return false;
    if (!allocate(width, height, bitsPerPixel)) return false;
    std::memcpy(pixels_.get(), pixels, size_);
    return true;
}

bool Image::saveToFile(const std::string& path) const {
    if (isEmpty()) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(pixels_.get()), width_, height_, bitsPerPixel_, getBytesPerRow(),
        hasAlpha() ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
