// A decoded bitmap held in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Image is a CPU-side bitmap: rows from the top, tightly packed, either 24 bits
// a pixel (red, green, blue) or 32 bits (red, green, blue, alpha). Decoding
// recognises PNG and JPEG from their bytes; grey and palette pictures are
// widened to 24 bits, or to 32 when they carry transparency. An Image that
// failed to initialise is empty (width 0) and every call on it is safe.
//
// A PNG is decoded straight into the image's own store, which is never
// zero-filled first; its chunk CRCs are checked, the inflater's Adler-32 is
// not (the CRCs already cover the same bytes). 8-bit RGB and RGBA pictures
// (every sheet the game ships) inflate in one call with libdeflate, several
// times faster than zlib's streaming inflate on long runs of one colour; the
// other layouts go through libpng. Neither side may exceed kMaxDecodedSide
// pixels.
//
// Thread safety: decoding may run on any thread once initDecoders() has run on
// the main thread; one Image is not shared between threads while it changes.
class Image {
public:
    static constexpr int kMaxDecodedSide = 16384;

    Image() = default;
    virtual ~Image() = default;
    Image(const Image& other);
    Image& operator=(const Image& other);

    // Decoder set-up that must happen on the main thread before any decode on
    // a worker. Idempotent.
    static void initDecoders();

    // Decodes PNG or JPEG bytes. False (and the image left empty) for null or
    // empty data, an unknown format, a damaged file, and a picture whose header
    // declares more than kMaxPixels pixels (refused before the decoder
    // allocates them). On false, why (when given) says which.
    bool initWithImageData(const unsigned char* data, size_t size, std::string* why = nullptr);
    // Reads the whole file through FileUtils (so enciphered names decipher) and
    // decodes it. A file that does not decode writes one log line naming it.
    bool initWithImageFile(const std::string& name);
    // The second half of initWithImageFile: decodes bytes read from the file
    // name, empty when the read failed (FileUtils said why then). storeMade,
    // when given, runs once, as soon as the picture's store exists (or when the
    // decode ends without one): from then on the decode takes no kept store.
    bool initWithFileBytes(const std::vector<unsigned char>& bytes, const std::string& name,
                           const std::function<void()>& storeMade = nullptr);

    // The size a PNG (its header) or a JPEG (its first frame header) declares.
    // False when the bytes declare none: another format, or a header cut short
    // or out of order.
    static bool declaredSize(const unsigned char* data, size_t size, unsigned* width,
                             unsigned* height);
    // The most pixels a decoded picture may have, from any source; set by the
    // build (HOPHOME_MAX_PICTURE_PIXELS).
    static const unsigned long long kMaxPixels;
    // Copies raw pixels: bitsPerPixel is 24 (RGB888) or 32 (RGBA8888); the
    // buffer must hold width x height pixels. False for any other shape.
    bool initWithRawData(const unsigned char* pixels, int width, int height, int bitsPerPixel);
    // A width x height picture of transparent black, bitsPerPixel 24 or 32 (at
    // most kMaxDecodedSide a side), for a caller to paint into (getMutableData).
    // Its store is memory the system hands out cleared (calloc gives a block
    // this large as fresh pages), so making it writes nothing, and the parts
    // never painted are never even touched: a read of them sees the kernel's
    // shared zero page. False (and the image empty) for any other shape or when
    // memory runs out.
    bool initZeroed(int width, int height, int bitsPerPixel);
    // The pixels to paint into: only for an image nobody else reads meanwhile
    // (a texture sharing it shows whatever is painted).
    unsigned char* getMutableData() { return pixels_.get(); }

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getBitsPerPixel() const { return bitsPerPixel_; }
    bool hasAlpha() const { return bitsPerPixel_ == 32; }
    bool isEmpty() const { return width_ == 0; }
    const unsigned char* getData() const { return pixels_.get(); }
    size_t getDataLen() const { return size_; }
    int getBytesPerRow() const { return width_ * (bitsPerPixel_ / 8); }

    // Stores of sheet size that images freed are kept for later images
    // while loads are under way (memory already resident costs no page
    // faults); this gives every kept store back to the system. The texture
    // cache calls it whenever no load is pending, and as soon as every load
    // still running has made its store. Any thread.
    static void releaseFreedStores();
    // The bytes of the stores kept so far.
    static size_t freedStoreBytes();

    // Writes the image as a PNG file at path (a plain file system path, not
    // searched). Output is byte-identical for identical pixels.
    bool saveToFile(const std::string& path) const;

private:
    void clear();
    // Makes the store for width x height pixels and slack bytes more, its
    // bytes left as they come. False (and the image empty) when memory runs out.
    bool allocate(int width, int height, int bitsPerPixel, size_t slack = 0);
    bool decodePng(const unsigned char* data, size_t size);
    // 8-bit RGB or RGBA in one pass, inflated whole; false for every other
    // picture and for anything unusual (libpng then decides).
    bool decodePlainPng(const unsigned char* data, size_t size);
    bool decodeJpeg(const unsigned char* data, size_t size);
    // Three-channel and grey JPEGs straight into the store; false for
    // four-channel ones and anything libjpeg refuses (SDL_image then decides).
    bool decodeJpegDirect(const unsigned char* data, size_t size);

    // initWithFileBytes's storeMade while it decodes; allocate runs it.
    const std::function<void()>* storeMade_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    size_t size_ = 0;
    struct FreeStore {
        size_t capacity;  // a store the pool may keep, of this many bytes (0: none)
        void operator()(unsigned char* p) const;
    };
    std::unique_ptr<unsigned char, FreeStore> pixels_;
};

}  // namespace engine
