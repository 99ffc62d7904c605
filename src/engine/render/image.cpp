#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <libdeflate.h>
#include <png.h>
#include <sys/mman.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

// jpeglib.h names FILE and size_t without including their headers.
#include <jpeglib.h>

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

namespace {

// A sheet's store is megabytes of memory the process never touched before,
// and faulting it in costs more than decoding into it. Transparent huge pages
// (2 MiB a fault) were tried and given up: on the virtual machine the launch
// is measured on, a huge page from memory the host had taken back costs about
// 2 ms a MiB, one thread at a time, against 0.35 ms for 4 KiB pages faulted
// in parallel, and which one a launch got was luck. Launches to the main menu
// right after a few idle seconds took 26.5-32.2 ms with huge pages and
// 21.7-22.7 ms without; back to back 17.3-29.0 against 21.1-22.4. What keeps
// the faults down instead is reuse: a sheet's store that an image lets go of
// is kept for the next one (StorePool).
constexpr size_t kSheetStore = size_t{2} << 20;
constexpr size_t kPage = size_t{4} << 10;

// Stores of sheet size (kSheetStore and more) that images let go of, kept for
// the next stores while loads are under way: a scene change frees the left
// scene's pictures as the next scene's decode, and memory that is resident
// already costs no fault at all, where fresh memory costs more than the
// decode (above).
// The texture cache hands them back to the system once no load is pending
// (Image::releaseFreedStores), so they never sit beside a scene that does not
// load. Any thread; one lock.
class StorePool {
public:
    // The smallest kept store that holds bytes, its pages past them given back
    // (a store that size would not have touched them); null when none does.
    unsigned char* take(size_t bytes, size_t* capacity) {
        if (held_.load(std::memory_order_relaxed) == 0) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        auto best = stores_.end();
        for (auto it = stores_.begin(); it != stores_.end(); ++it)
            if (it->second >= bytes && (best == stores_.end() || it->second < best->second))
                best = it;
        if (best == stores_.end()) return nullptr;
        unsigned char* p = best->first;
        *capacity = best->second;
        held_.fetch_sub(best->second, std::memory_order_relaxed);
        *best = stores_.back();
        stores_.pop_back();
        const size_t used = (bytes + kPage - 1) & ~(kPage - 1);
        if (*capacity > used) madvise(p + used, *capacity - used, MADV_DONTNEED);
        return p;
    }
    // False when the store is not kept (the pool is full): the caller frees it.
    bool keep(unsigned char* p, size_t capacity) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_.load(std::memory_order_relaxed) + capacity > kMaxHeld) return false;
        stores_.emplace_back(p, capacity);
        held_.fetch_add(capacity, std::memory_order_relaxed);
        return true;
    }
    size_t held() const { return held_.load(std::memory_order_relaxed); }
    void releaseAll() {
        if (held_.load(std::memory_order_relaxed) == 0) return;
        std::vector<std::pair<unsigned char*, size_t>> stores;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stores.swap(stores_);
            held_.store(0, std::memory_order_relaxed);
        }
        for (const auto& s : stores) std::free(s.first);
    }

private:
    // Every sheet the game loads at once, with room to spare; more is freed at
    // once.
    static constexpr size_t kMaxHeld = size_t{64} << 20;
    std::mutex mutex_;
    std::vector<std::pair<unsigned char*, size_t>> stores_;
    std::atomic<size_t> held_{0};
};

// Never destroyed: images that static objects hold may be freed after every
// function's statics have gone.
StorePool& storePool() {
    static StorePool* pool = new StorePool();
    return *pool;
}

// A store of at least bytes; *capacity says how many it holds when it may be
// kept for reuse after it is freed (0: a plain malloc block).
unsigned char* allocateStore(size_t bytes, size_t* capacity) {
    *capacity = 0;
    if (bytes >= kSheetStore) {
        if (unsigned char* kept = storePool().take(bytes, capacity)) return kept;
        // Room to a round size, so that a kept store also takes a picture a
        // few rows larger (the menu's background after the start screen's);
        // pages past the bytes used are never touched, so they cost nothing.
        constexpr size_t kRound = size_t{256} << 10;
        const size_t room = (bytes + kRound - 1) & ~(kRound - 1);
        // Page-aligned, so that the tail a later, smaller picture leaves
        // unused can be given back page by page (StorePool::take).
        void* p = nullptr;
        if (posix_memalign(&p, kPage, room) != 0) return nullptr;
        *capacity = room;
        return static_cast<unsigned char*>(p);
    }
    // Left as they come: every byte is written by the decoder or the copy
    // that follows.
    return static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
}

}  // namespace

void Image::FreeStore::operator()(unsigned char* p) const {
    if (capacity == 0 || !storePool().keep(p, capacity)) std::free(p);
}

void Image::releaseFreedStores() {
    storePool().releaseAll();
}

size_t Image::freedStoreBytes() {
    return storePool().held();
}

bool Image::allocate(int width, int height, int bitsPerPixel, size_t slack) {
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    size_ = static_cast<size_t>(getBytesPerRow()) * height;
    size_t capacity = 0;
    unsigned char* store = allocateStore(size_ + slack, &capacity);
    pixels_ = std::unique_ptr<unsigned char, FreeStore>(store, FreeStore{capacity});
    if (storeMade_) {
        const std::function<void()>* made = storeMade_;
        storeMade_ = nullptr;
        (*made)();
    }
    if (!pixels_) clear();
    return pixels_ != nullptr;
}

// libpng trusts a chunk's declared length, so one flipped length bit would
// send it after half a gigabyte of bytes that are not there. Every chunk must
// lie within the bytes we hold, up to IEND or the end, before decoding starts.
static bool pngChunksFit(const unsigned char* data, size_t size) {
    size_t at = 8;
    while (at + 8 <= size) {
        const uint32_t length = be32(data + at);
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

namespace {

// The Paeth predictor a pixel at a time (its bytes are independent), the
// left and upper-left neighbours of the first pixel being zeros.
template <size_t Bpp>
void paethRow(const unsigned char* raw, unsigned char* out, const unsigned char* prev, size_t rb) {
    int left[Bpp] = {}, corner[Bpp] = {};
    for (size_t x = 0; x < rb; x += Bpp)
        for (size_t k = 0; k < Bpp; ++k) {
            const int a = left[k], b = prev[x + k], c = corner[k];
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            const int pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            left[k] = (raw[x + k] + pred) & 0xff;
            out[x + k] = static_cast<unsigned char>(left[k]);
            corner[k] = b;
        }
}

#ifdef __SSE2__
// Four-byte pixels (every RGBA picture with Paeth rows, the showcase icons)
// in SSE2: the predictor's three distances and choices for all four bytes at
// once, in 16-bit lanes. A pixel's bytes are all read before any is written.
template <>
void paethRow<4>(const unsigned char* raw, unsigned char* out, const unsigned char* prev,
                 size_t rb) {
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xff);
    __m128i a = zero, c = zero;
    for (size_t x = 0; x < rb; x += 4) {
        uint32_t up, here;
        std::memcpy(&up, prev + x, 4);
        std::memcpy(&here, raw + x, 4);
        const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(up)), zero);
        const __m128i r = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(here)), zero);
        __m128i pa = _mm_sub_epi16(b, c), pb = _mm_sub_epi16(a, c);
        __m128i pc = _mm_add_epi16(pa, pb);
        pa = _mm_max_epi16(pa, _mm_sub_epi16(zero, pa));
        pb = _mm_max_epi16(pb, _mm_sub_epi16(zero, pb));
        pc = _mm_max_epi16(pc, _mm_sub_epi16(zero, pc));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i useC = _mm_cmpgt_epi16(pb, pc);
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(useC, c), _mm_andnot_si128(useC, b));
        const __m128i pred = _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
        a = _mm_and_si128(_mm_add_epi16(r, pred), low);
        const uint32_t result = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(a, zero)));
        std::memcpy(out + x, &result, 4);
        c = b;
    }
}
#endif

// Undoes one row's PNG filter (Bpp bytes a pixel, rb bytes a row) from raw
// into out; prev is the row above as decoded, null for the first. out may
// lie before raw in the same buffer: each byte of raw is read before any
// write can reach it. The first pixel of a row has no left neighbour, the
// first row no row above (both count as zeros).
template <size_t Bpp>
bool unfilterRow(int filter, const unsigned char* raw, unsigned char* out,
                 const unsigned char* prev, size_t rb) {
    if (!prev) {  // the first row: Up is None, Paeth is Sub, Average halves the left
        if (filter == 2) filter = 0;
        if (filter == 4) filter = 1;
        if (filter == 3) {
            for (size_t i = 0; i < Bpp; ++i) out[i] = raw[i];
            for (size_t i = Bpp; i < rb; ++i)
                out[i] = static_cast<unsigned char>(raw[i] + (out[i - Bpp] >> 1));
            return true;
        }
    }
    switch (filter) {
        case 0:  // None
            std::memmove(out, raw, rb);
            return true;
        case 1:  // Sub
            for (size_t i = 0; i < Bpp; ++i) out[i] = raw[i];
            for (size_t i = Bpp; i < rb; ++i)
                out[i] = static_cast<unsigned char>(raw[i] + out[i - Bpp]);
            return true;
        case 2:  // Up
            for (size_t i = 0; i < rb; ++i) out[i] = static_cast<unsigned char>(raw[i] + prev[i]);
            return true;
        case 3:  // Average
            for (size_t i = 0; i < Bpp; ++i)
                out[i] = static_cast<unsigned char>(raw[i] + (prev[i] >> 1));
            for (size_t i = Bpp; i < rb; ++i)
                out[i] = static_cast<unsigned char>(raw[i] + ((out[i - Bpp] + prev[i]) >> 1));
            return true;
        case 4:  // Paeth
            paethRow<Bpp>(raw, out, prev, rb);
            return true;
        default:
            return false;
    }
}

bool isLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool Image::decodePlainPng(const unsigned char* data, size_t size) {
    // The chunks lie within the bytes (pngChunksFit ran); IHDR comes first.
    if (size < 33 || be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const unsigned char* ihdr = data + 16;
    const uint32_t w = be32(ihdr), h = be32(ihdr + 4);
    const int depth = ihdr[8], colourType = ihdr[9];
    if (w == 0 || h == 0 || w > static_cast<uint32_t>(kMaxDecodedSide) ||
        h > static_cast<uint32_t>(kMaxDecodedSide) || depth != 8 ||
        (colourType != 2 && colourType != 6) || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] != 0)
        return false;
    // Every chunk's CRC right, the IDATs side by side, nothing that changes
    // the pixels (tRNS would add alpha) and no critical chunk of another kind.
    const unsigned char* stream = nullptr;  // the IDATs' data, when there is one
    size_t streamSize = 0;
    std::vector<unsigned char> joined;  // several IDATs, put together
    int idats = 0;
    bool idatsOver = false;
    size_t at = 8;
    for (;;) {
        if (at + 12 > size) return false;  // no IEND
        const uint32_t length = be32(data + at);
        const unsigned char* type = data + at + 4;
        if (!isLetter(type[0]) || !isLetter(type[1]) || !isLetter(type[2]) || !isLetter(type[3]))
            return false;
        if (libdeflate_crc32(0, type, length + size_t{4}) != be32(type + 4 + length)) return false;
        const bool critical = !(type[0] & 0x20);
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (idatsOver) return false;
            if (++idats == 2) joined.assign(stream, stream + streamSize);
            if (idats >= 2) joined.insert(joined.end(), type + 4, type + 4 + length);
            if (idats == 1) stream = type + 4;
            streamSize += length;
        } else {
            if (idats > 0) idatsOver = true;
            if (std::memcmp(type, "IEND", 4) == 0) break;
            if (std::memcmp(type, "tRNS", 4) == 0 || (critical && at != 8)) return false;
        }
        at += 12 + length;
    }
    if (idats >= 2) stream = joined.data();
    // A zlib stream: deflate with a window of at most 32 KiB, no preset
    // dictionary, then the Adler-32 that the chunk CRCs make redundant.
    if (!stream || streamSize < 6) return false;
    const unsigned cmf = stream[0], flg = stream[1];
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20))
        return false;
    const size_t bpp = colourType == 6 ? 4 : 3;
    const size_t rb = w * bpp;
    // The filtered rows (a filter byte before each) fill the store and h
    // bytes more; each row then moves to its place as it is unfiltered.
    if (!allocate(static_cast<int>(w), static_cast<int>(h), static_cast<int>(bpp * 8), h))
        return false;
    unsigned char* store = pixels_.get();
    struct Inflater {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Inflater() {
            if (d) libdeflate_free_decompressor(d);
        }
    } inflater;
    size_t used = 0;
    if (!inflater.d ||
        libdeflate_deflate_decompress_ex(inflater.d, stream + 2, streamSize - 2, store,
                                         (rb + 1) * h, &used, nullptr) != LIBDEFLATE_SUCCESS ||
        streamSize - 2 - used != 4)
        return false;
    for (size_t y = 0; y < h; ++y) {
        const unsigned char* raw = store + y * (rb + 1);
        unsigned char* out = store + y * rb;
        const unsigned char* prev = y ? out - rb : nullptr;
        if (!(bpp == 4 ? unfilterRow<4>(raw[0], raw + 1, out, prev, rb)
                       : unfilterRow<3>(raw[0], raw + 1, out, prev, rb)))
            return false;
    }
    return true;
}

bool Image::decodePng(const unsigned char* data, size_t size) {
    if (decodePlainPng(data, size)) return true;
    // Any other layout, and anything unusual in this one, is libpng's to
    // decode or refuse.
    clear();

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

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// A damaged picture is refused through the caller's false; libjpeg would
// otherwise end the process, and its warnings would only reach stderr.
void jpegFailed(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}
void jpegMessage(j_common_ptr) {}

}  // namespace

bool Image::decodeJpegDirect(const unsigned char* data, size_t size) {
    // Nothing with a destructor lives between setjmp and the longjmp out of a
    // failed read; the store is a member, left for clear().
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.output_message = jpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.num_components == 4) {  // CMYK or YCCK: SDL_image's reading
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    info.quantize_colors = FALSE;
    jpeg_calc_output_dimensions(&info);
    const JDIMENSION w = info.output_width, h = info.output_height;
    if (w == 0 || h == 0 || w > static_cast<JDIMENSION>(kMaxDecodedSide) ||
        h > static_cast<JDIMENSION>(kMaxDecodedSide) || info.output_components != 3 ||
        !allocate(static_cast<int>(w), static_cast<int>(h), 24)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const size_t row = static_cast<size_t>(getBytesPerRow());
    while (info.output_scanline < h) {
        JSAMPROW at = pixels_.get() + info.output_scanline * row;
        jpeg_read_scanlines(&info, &at, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool Image::decodeJpeg(const unsigned char* data, size_t size) {
    if (decodeJpegDirect(data, size)) return true;
    clear();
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
    return initWithFileBytes(FileUtils::getInstance()->getDataFromFile(name), name);
}

bool Image::initWithFileBytes(const std::vector<unsigned char>& bytes, const std::string& name,
                              const std::function<void()>& storeMade) {
    if (bytes.empty()) {
        clear();
        if (storeMade) storeMade();
        return false;  // FileUtils said why
    }
    std::string why;
    storeMade_ = storeMade ? &storeMade : nullptr;
    const bool decoded = initWithImageData(bytes.data(), bytes.size(), &why);
    if (storeMade_) storeMade();  // no store was made
    storeMade_ = nullptr;
    if (decoded) return true;
    Log::error("render", "cannot decode " + name + ": " + why);
    return false;
}

bool Image::initZeroed(int width, int height, int bitsPerPixel) {
    clear();
    if (width <= 0 || height <= 0 || width > kMaxDecodedSide || height > kMaxDecodedSide ||
        (bitsPerPixel != 24 && bitsPerPixel != 32))
        return false;
    const size_t bytes = static_cast<size_t>(width) * height * (bitsPerPixel / 8);
    // A block of calloc's, given back with free as every store is.
    pixels_ = std::unique_ptr<unsigned char, FreeStore>(
        static_cast<unsigned char*>(std::calloc(bytes, 1)), FreeStore{});
    if (!pixels_) return false;
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    size_ = bytes;
    return true;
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
