// Images, property lists, sprite sheets and the sheet packer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// jpeglib.h names FILE and size_t without including their headers.
#include <jpeglib.h>

#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/plist.h"
#include "engine/render/image.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "offscreen_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes of PNG files exactly as they are on disk. A file that cannot be
// opened reads as an empty string, not an error, so a caller that depends on the file has to check
// for that.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A scratch directory that lives as long as the object: made in the constructor, removed with
// everything in it by the destructor. The process id in the name keeps test processes running side
// by side apart, but two objects alive in one process would share one directory, and the first to
// go would empty it for the other.
class TempDir {
public:
    TempDir() : path_(std::string(HOPHOME_BINARY_DIR) + "/eng_res_" + std::to_string(getpid())) {
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    // Only joins strings and creates nothing on disk, so a name with a subdirectory in it, such as
    // frames/b.png, needs that directory made first.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The good dictionary holds one value of each kind the parser is expected to read, and ends with a
// key that has no value. The bad inputs must come back as an empty map, without a crash or an
// endless loop.
TEST(PlistTest, ReadsTypedDictionariesAndRefusesEverythingElse) {
    const std::string good =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
        "<key>font_name</key><string>deja.ttf</string>"
        "<key>font_y</key><real>0.1</real><key>n</key><integer>42</integer>"
        "<key>on</key><true/><key>list</key><array><string>a</string><integer>2</integer></array>"
        "<key>inner</key><dict><key>k</key><string>v</string></dict>"
        "<key>dangling</key></dict></plist>";
    ValueMap m =
        parsePlistDictionary(reinterpret_cast<const unsigned char*>(good.data()), good.size());
    EXPECT_EQ(m["font_name"].asString(), "deja.ttf");
    EXPECT_FLOAT_EQ(m["font_y"].asFloat(), 0.1f);
    EXPECT_EQ(m["n"].asInt(), 42);
    // Values convert on reading: the integer 42 can also be asked for as text.
    EXPECT_EQ(m["n"].asString(), "42");
    EXPECT_TRUE(m["on"].asBool());
    ASSERT_EQ(m["list"].asValueVector().size(), 2u);
    EXPECT_EQ(m["inner"].asValueMap().at("k").asString(), "v");
    // Looked up with count, because operator[] would itself insert the missing key and hide
    // whether the parser had dropped it.
    EXPECT_EQ(m.count("dangling"), 0u);
    // Asking a string value for its dictionary gives an empty map, so callers can walk into a
    // value of the wrong kind without testing it first.
    EXPECT_EQ(m["font_name"].asValueMap().size(), 0u);

    // 200 dictionaries nested in each other and none of them closed, to try the parser's handling
    // of depth.
    std::string deep = "<plist><dict>";
    for (int i = 0; i < 200; ++i) deep += "<key>d</key><dict>";
    // The entry with control bytes starts with a NUL, so its length is given by hand: 3 control
    // bytes and the 6 characters of <dict> make 9. Built from the literal alone, it would be an
    // empty string and repeat the first case.
    const std::string bad[] = {"",
                               "not xml at all",
                               "<plist><array/></plist>",
                               "<plist><dict>",
                               std::string("\0\1\2<dict>", 9),
                               deep};
    for (const std::string& b : bad) {
        ValueMap r =
            parsePlistDictionary(reinterpret_cast<const unsigned char*>(b.data()), b.size());
        // The deep input is excused from being empty: for that one it is enough that the parser
        // returns, whether it keeps some outer levels or refuses the whole.
        EXPECT_TRUE(r.empty() || b == deep) << b.substr(0, 20);
    }
    EXPECT_TRUE(getValueMapFromFile("no-such-dictionary.xml").empty());
}

TEST(ImageTest, DecodesAndSavesPngInEveryChannelLayout) {
    TempDir dir;
    // Four RGBA pixels, two to a row: opaque red, half transparent green, fully transparent blue
    // and an opaque dark grey.
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 255};
    Image a;
    ASSERT_TRUE(a.initWithRawData(rgba, 2, 2, 32));
    ASSERT_TRUE(a.saveToFile(dir / "a.png"));
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6};
    Image b;
    ASSERT_TRUE(b.initWithRawData(rgb, 2, 1, 24));
    ASSERT_TRUE(b.saveToFile(dir / "b.png"));
    // An 8-bit palette picture (2 x 1), as many tools write small images.
    fs::copy_file(std::string(HOPHOME_SOURCE_DIR) + "/tests/engine/data/palette.png",
                  dir / "c.png");

    // The field first holds the leading bytes expected from the decoded picture, and its length
    // decides how many are compared. For a.png that is 8 bytes, the top row of two RGBA pixels.
    struct Case {
        std::string file;
        int bpp;
        std::vector<unsigned char> first;
    };
    // The saved files must come back with the depth they were saved from, 32 or 24 bits. The
    // palette picture has its indices replaced by colours and comes out as 24-bit RGB.
    const Case cases[] = {{"a.png", 32, {255, 0, 0, 255, 0, 255, 0, 128}},
                          {"b.png", 24, {1, 2, 3, 4, 5, 6}},
                          {"c.png", 24, {10, 20, 30, 200, 100, 50}}};
    for (const Case& c : cases) {
        const std::string bytes = readAll(dir / c.file);
        Image img;
        ASSERT_TRUE(img.initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          bytes.size()))
            << c.file;
        EXPECT_EQ(img.getBitsPerPixel(), c.bpp) << c.file;
        EXPECT_EQ(img.hasAlpha(), c.bpp == 32);
        EXPECT_EQ(std::vector<unsigned char>(img.getData(), img.getData() + c.first.size()),
                  c.first)
            << c.file;
        // Truncated files and junk are refused, not half-decoded.
        Image cut;
        // Half the file still has a valid PNG signature at its start, so the decoder has to notice
        // the missing end, and must leave the image empty when it does.
        EXPECT_FALSE(cut.initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           bytes.size() / 2));
        EXPECT_TRUE(cut.isEmpty());
    }
    // A chunk whose length claims more bytes than there are is refused at
    // once. This 70 x 10 picture (found by the fuzzer) has one bit flipped in
    // its IDAT length; handed to the decoder, it inflated for minutes.
    const std::string grown =
        readAll(std::string(HOPHOME_SOURCE_DIR) + "/tests/engine/data/long_idat_length.png");
    // Without this check a missing data file would pass the test for the wrong reason, since
    // readAll would return no bytes and those are refused too.
    ASSERT_FALSE(grown.empty());
    Image longChunk;
    EXPECT_FALSE(longChunk.initWithImageData(reinterpret_cast<const unsigned char*>(grown.data()),
                                             grown.size()));
    Image none;
    EXPECT_FALSE(none.initWithImageData(nullptr, 0));
    EXPECT_FALSE(none.initWithImageFile("no-such.png"));
    // 16 bits per pixel is refused, while the same array was accepted above as 24-bit data.
    EXPECT_FALSE(none.initWithRawData(rgb, 2, 1, 16));
}

// A PNG of the given layout, written with libpng: rows of `row` bytes as
// libpng takes them for that colour type and depth.
// filters: libpng's PNG_FILTER_* choice (0: its own); idatBytes: the most
// compressed bytes one IDAT holds (0: libpng's 8 KiB).
std::string writePng(int w, int h, int colorType, int depth, bool interlaced,
                     const std::vector<std::vector<unsigned char>>& rows,
                     const std::vector<png_color>& palette = {},
                     const std::vector<unsigned char>& trns = {}, int filters = 0,
                     size_t idatBytes = 0) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. The write struct is then freed and an
    // empty string returned, which the tests check for before they decode anything.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    // Output goes to memory: libpng hands each piece to the first callback, which finds the string
    // through the I/O pointer and appends to it. The second callback is the flush, and a string
    // has nothing to flush.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, w, h, depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // The trns bytes have two meanings. For a palette picture they are alpha values, one per entry
    // from entry 0 on; for grey or RGB they spell the one colour that counts as transparent, from
    // a single byte or from three.
    if (!trns.empty()) {
        // A grey or RGB picture's tRNS names one colour, 16-bit samples.
        png_color_16 colour{};
        colour.red = trns[0];
        if (trns.size() >= 3) {
            colour.green = trns[1];
            colour.blue = trns[2];
        }
        colour.gray = trns[0];
        // With a palette the colour pointer is null and libpng uses the alpha bytes. Otherwise it
        // takes the colour, with grey in its own field, so both red and gray were filled from the
        // first byte.
        png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()),
                     colorType == PNG_COLOR_TYPE_PALETTE ? nullptr : &colour);
    }
    // The filter choice and the buffer size must be set before any row is written, as they shape
    // how the rows are compressed and cut into IDAT chunks.
    if (filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    if (idatBytes) png_set_compression_buffer_size(png, idatBytes);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    // libpng's row type is not const although writing only reads the rows, hence the cast. The
    // pointers stay valid because rows outlives the write.
    for (const auto& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
    // Takes the whole picture at once, so for an interlaced one libpng runs the seven Adam7 passes
    // over these rows itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Every PNG layout ends as 8-bit RGB or RGBA in the image's own store:
// palettes and grey widened, tRNS made alpha, 16-bit cut to 8, interlaced
// passes put together.
TEST(ImageTest, DecodesEveryPngLayoutStraightIntoRgbOrRgba) {
    struct Case {
        const char* what;
        std::string png;
        int bpp;
        std::vector<unsigned char> pixels;  // all of them, rows from the top
    };
    const std::vector<png_color> pal = {{10, 20, 30}, {200, 100, 50}};
    // Some expected values worked out: 0xA0 is 1010 0000 in binary, so the three 1-bit pixels are
    // 1, 0, 1 and widen to 255, 0, 255. The palette's tRNS covers entry 0 only, so entry 1 gets
    // alpha 255. The 16-bit samples are the byte pairs 1 2, 3 4 and 5 6, high byte first, and keep
    // 1, 3 and 5.
    const Case cases[] = {
        {"grey",
         writePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {{7, 250}}),
         24,
         {7, 7, 7, 250, 250, 250}},
        {"grey 1-bit",
         writePng(3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {{0xA0}}),
         24,
         {255, 255, 255, 0, 0, 0, 255, 255, 255}},
        {"grey and alpha",
         writePng(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {{9, 128}}),
         32,
         {9, 9, 9, 128}},
        {"palette with tRNS",
         writePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {{0, 1}}, pal, {0}),
         32,
         {10, 20, 30, 0, 200, 100, 50, 255}},
        {"RGB 16-bit",
         writePng(1, 1, PNG_COLOR_TYPE_RGB, 16, false, {{1, 2, 3, 4, 5, 6}}),
         24,
         {1, 3, 5}},
        {"RGBA interlaced",
         writePng(3, 2, PNG_COLOR_TYPE_RGBA, 8, true,
                  {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                   {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}}),
         32,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.png.empty()) << c.what;
        Image img;
        ASSERT_TRUE(img.initWithImageData(reinterpret_cast<const unsigned char*>(c.png.data()),
                                          c.png.size()))
            << c.what;
        EXPECT_EQ(img.getBitsPerPixel(), c.bpp) << c.what;
        EXPECT_EQ(std::vector<unsigned char>(img.getData(), img.getData() + img.getDataLen()),
                  c.pixels)
            << c.what;
        // A copy holds its own pixels.
        Image copy(img);
        // Different addresses show that the copy has its own store, and the comparison after it
        // that the contents came across in full.
        EXPECT_NE(copy.getData(), img.getData());
        EXPECT_EQ(std::vector<unsigned char>(copy.getData(), copy.getData() + copy.getDataLen()),
                  c.pixels)
            << c.what;
    }
}

// 8-bit RGB and RGBA pictures inflate in one call and are unfiltered in place:
// every filter, alone and mixed, over many IDATs, gives back the rows written.
TEST(ImageTest, EveryRowFilterGivesBackTheRowsWritten) {
    const struct {
        const char* what;
        int filters;
    } filters[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},
                   {"up", PNG_FILTER_UP},       {"average", PNG_FILTER_AVG},
                   {"paeth", PNG_FILTER_PAETH}, {"libpng's choice per row", PNG_ALL_FILTERS}};
    // Odd sizes, so that a row is 111 bytes in RGB and 148 in RGBA; the first is not a multiple of
    // 4, which would show up code that assumes padded or aligned rows.
    const int w = 37, h = 23;
    for (const int channels : {3, 4}) {
        // Smooth runs, steps and noise, so that each filter sees every case.
        std::vector<std::vector<unsigned char>> rows(h, std::vector<unsigned char>(w * channels));
        // The seed is fixed and the unsigned arithmetic wraps around in a defined way, so the
        // noise is the same on every run and a failure can be repeated.
        unsigned seed = 12345;
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * channels; ++i) {
                seed = seed * 1103515245u + 12345u;
                // The row number modulo 3 picks the content: 0 gives noise, 1 a ramp rising by 7
                // per byte that wraps at 256, and 2 a step from 0 to 255 after the first w bytes.
                // Neighbouring rows therefore differ in kind, which matters to the filters that
                // look at the row above.
                rows[y][i] = static_cast<unsigned char>(y % 3 == 0   ? (seed >> 16)
                                                        : y % 3 == 1 ? (i * 7 + y)
                                                                     : (i < w ? 0 : 255));
            }
        // The rows are joined with nothing between them, as the image is expected to store them: w
        // times channels bytes per row without padding.
        std::vector<unsigned char> expected;
        for (const auto& r : rows) expected.insert(expected.end(), r.begin(), r.end());
        for (const auto& f : filters) {
            // At most 64 compressed bytes go in one IDAT. The 8 noise rows alone are 888 bytes in
            // RGB and hardly compress, so the data is sure to spread over many chunks.
            const std::string png =
                writePng(w, h, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, 8, false,
                         rows, {}, {}, f.filters, 64);
            ASSERT_FALSE(png.empty()) << f.what;
            Image img;
            ASSERT_TRUE(img.initWithImageData(reinterpret_cast<const unsigned char*>(png.data()),
                                              png.size()))
                << f.what << ", " << channels << " channels";
            EXPECT_EQ(img.getBitsPerPixel(), channels * 8) << f.what;
            EXPECT_EQ(std::vector<unsigned char>(img.getData(), img.getData() + img.getDataLen()),
                      expected)
                << f.what << ", " << channels << " channels";
        }
    }
}

// What the one-call decoder leaves to libpng still decodes as libpng has it:
// an RGB picture with a tRNS colour gains alpha, and an ancillary chunk with a
// broken CRC is passed over, not the picture refused.
TEST(ImageTest, PicturesTheOneCallDecoderLeavesDecodeAsLibpngHasThem) {
    const std::vector<std::vector<unsigned char>> rgb = {{1, 2, 3, 9, 9, 9}};
    // The transparent colour is 9, 9, 9. The second pixel matches it and gets alpha 0, the first
    // does not and gets 255, which turns 6 bytes of RGB into 8 of RGBA.
    const std::string keyed = writePng(2, 1, PNG_COLOR_TYPE_RGB, 8, false, rgb, {}, {9, 9, 9});
    Image img;
    ASSERT_TRUE(
        img.initWithImageData(reinterpret_cast<const unsigned char*>(keyed.data()), keyed.size()));
    EXPECT_EQ(std::vector<unsigned char>(img.getData(), img.getData() + img.getDataLen()),
              (std::vector<unsigned char>{1, 2, 3, 255, 9, 9, 9, 0}));

    // A tEXt chunk (keyword "a", text "b") with a wrong CRC, after IHDR.
    std::string plain = writePng(2, 1, PNG_COLOR_TYPE_RGB, 8, false, rgb);
    // The length is explicit because the literal contains NULs: 4 bytes of chunk length (3), 4 of
    // type, 3 of data and 4 of CRC make 15.
    const std::string text("\0\0\0\3tEXta\0b\xde\xad\xbe\xef", 15);
    // The offset skips the 8-byte signature and the 25-byte IHDR chunk, itself 4 of length, 4 of
    // type, 13 of data and 4 of CRC. The new chunk thus begins at byte 33, on a chunk boundary.
    plain.insert(8 + 25, text);
    ASSERT_TRUE(
        img.initWithImageData(reinterpret_cast<const unsigned char*>(plain.data()), plain.size()));
    EXPECT_EQ(std::vector<unsigned char>(img.getData(), img.getData() + img.getDataLen()), rgb[0]);
}

// A JPEG of w x h pixels of `components` channels (1 grey, 3 RGB), written
// with libjpeg at quality 90.
std::string writeJpeg(int w, int h, int components, const std::vector<unsigned char>& pixels) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and enlarges it as needed. The pointer and size are
    // final only after jpeg_finish_compress, and the buffer then belongs to this function, which
    // copies it and calls free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. The quality comes
    // after, because setting the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own, and
    // the same field gives the offset of the next row.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(&pixels[info.next_scanline * w * components]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

// JPEGs decode with libjpeg straight into the image, to exactly the RGB that
// SDL_image's reading gives (the picture every screenshot of the start screen
// shows); grey widens to RGB; a damaged one is refused, the process goes on.
TEST(ImageTest, JpegsDecodeToSdlImagesPixelsAndDamagedOnesAreRefused) {
    const int w = 45, h = 31;
    std::vector<unsigned char> rgb(w * h * 3), grey(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[(y * w + x) * 3];
            p[0] = static_cast<unsigned char>(x * 5);
            p[1] = static_cast<unsigned char>(y * 8);
            p[2] = static_cast<unsigned char>((x * y) & 0xff);
            grey[y * w + x] = static_cast<unsigned char>((x + y) * 3);
        }
    IMG_Init(IMG_INIT_JPG);
    for (const auto& jpeg : {writeJpeg(w, h, 3, rgb), writeJpeg(w, h, 1, grey)}) {
        ASSERT_FALSE(jpeg.empty());
        Image img;
        ASSERT_TRUE(img.initWithImageData(reinterpret_cast<const unsigned char*>(jpeg.data()),
                                          jpeg.size()));
        ASSERT_EQ(img.getBitsPerPixel(), 24);
        ASSERT_EQ(img.getWidth(), w);
        ASSERT_EQ(img.getHeight(), h);
        SDL_RWops* source = SDL_RWFromConstMem(jpeg.data(), static_cast<int>(jpeg.size()));
        ASSERT_NE(source, nullptr);
        SDL_Surface* reference = IMG_LoadJPG_RW(source);  // leaves the source open
        SDL_RWclose(source);
        ASSERT_NE(reference, nullptr);
        SDL_Surface* rgb24 = SDL_ConvertSurfaceFormat(reference, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(reference);
        ASSERT_NE(rgb24, nullptr);
        for (int y = 0; y < h; ++y)
            EXPECT_EQ(
                std::memcmp(img.getData() + y * w * 3,
                            static_cast<unsigned char*>(rgb24->pixels) + y * rgb24->pitch, w * 3),
                0)
                << "row " << y;
        SDL_FreeSurface(rgb24);

        Image cut;
        EXPECT_FALSE(cut.initWithImageData(reinterpret_cast<const unsigned char*>(jpeg.data()),
                                           jpeg.size() / 3));
        EXPECT_TRUE(cut.isEmpty());
    }
}

// The chunk CRCs stay checked (a flipped bit inside the pixel data is
// refused), and no side may pass Image::kMaxDecodedSide, whatever the header says.
TEST(ImageTest, RefusesABadChunkCrcAndASideAboveTheLimit) {
    std::vector<std::vector<unsigned char>> rows(4, std::vector<unsigned char>(12, 77));
    std::string good = writePng(4, 4, PNG_COLOR_TYPE_RGB, 8, false, rows);
    Image img;
    ASSERT_TRUE(
        img.initWithImageData(reinterpret_cast<const unsigned char*>(good.data()), good.size()));
    // This finds the chunk's type field, which its data follows 4 bytes later. Adding 6 therefore
    // reaches the third data byte, just past the two-byte zlib header, so the flipped bit lies in
    // the compressed stream while the stored CRC stays as it was.
    const size_t idat = good.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string flipped = good;
    flipped[idat + 6] = static_cast<char>(flipped[idat + 6] ^ 0x10);
    EXPECT_FALSE(img.initWithImageData(reinterpret_cast<const unsigned char*>(flipped.data()),
                                       flipped.size()));
    // The image held the good picture until now, so a refused decode has to drop the earlier
    // contents, not leave them in place.
    EXPECT_TRUE(img.isEmpty());

    // Real pictures one pixel either side of the limit, as wide or as tall.
    const int limit = Image::kMaxDecodedSide;
    // The limit itself is allowed and one more is not, checked for width and for height
    // separately. Grey with one pixel on the other side keeps even these pictures to a few bytes
    // per unit of length.
    const struct {
        int w, h;
        bool ok;
    } sides[] = {{limit, 1, true}, {limit + 1, 1, false}, {1, limit + 1, false}};
    for (const auto& c : sides) {
        const std::string png =
            writePng(c.w, c.h, PNG_COLOR_TYPE_GRAY, 8, false,
                     std::vector<std::vector<unsigned char>>(c.h, std::vector<unsigned char>(c.w)));
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(
            img.initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size()),
            c.ok)
            << c.w << " x " << c.h;
        EXPECT_EQ(img.isEmpty(), !c.ok);
    }
}

// A picture of sheet size, its bytes a pattern that seed changes.
std::string sheetPng(const TempDir& dir, const std::string& name, int w, int h, unsigned seed) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>((i * 7 + seed) >> 3);
    Image img;
    EXPECT_TRUE(img.initWithRawData(px.data(), w, h, 32));
    EXPECT_TRUE(img.saveToFile(dir / name));
    return readAll(dir / name);
}

bool decode(Image& img, const std::string& bytes) {
    return img.initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// A sheet's store that an image lets go of serves the next picture it holds
// (also a few rows taller) with that picture's own pixels, not a larger one;
// the texture cache gives the kept stores back once no load is pending.
TEST(ImageTest, AFreedSheetStoreServesTheNextPictureItHoldsUntilGivenBack) {
    TempDir dir;
    Image::releaseFreedStores();
    const std::string first = sheetPng(dir, "first.png", 1024, 600, 1);
    const std::string taller = sheetPng(dir, "taller.png", 1024, 601, 2);
    const std::string larger = sheetPng(dir, "larger.png", 1024, 800, 3);
    Image reference;
    ASSERT_TRUE(decode(reference, taller));
    Image::releaseFreedStores();  // the stores the files were written from

    const unsigned char* store = nullptr;
    {
        Image a;
        ASSERT_TRUE(decode(a, first));
        store = a.getData();
    }
    const size_t kept = Image::freedStoreBytes();
    EXPECT_GE(kept, size_t{1024} * 600 * 4);
    {
        Image big;
        ASSERT_TRUE(decode(big, larger));
        EXPECT_NE(big.getData(), store) << "a larger picture takes a store of its own";
        EXPECT_EQ(Image::freedStoreBytes(), kept);
    }
    Image b;
    ASSERT_TRUE(decode(b, taller));
    EXPECT_EQ(b.getData(), store);
    ASSERT_EQ(b.getDataLen(), reference.getDataLen());
    EXPECT_EQ(std::memcmp(b.getData(), reference.getData(), b.getDataLen()), 0);
    b = Image();
    EXPECT_GT(Image::freedStoreBytes(), 0u);

    ASSERT_EQ(TextureCache::getInstance()->getPendingAsyncCount(), 0u);
    TextureCache::getInstance()->deliverAsyncLoads();
    EXPECT_EQ(Image::freedStoreBytes(), 0u);

    // A smaller picture in a larger kept store: the pages past its bytes,
    // which the larger one had written, are given back to the system.
    const unsigned char* largerStore = nullptr;
    {
        Image l;
        ASSERT_TRUE(decode(l, larger));
        largerStore = l.getData();
    }
    Image small;
    ASSERT_TRUE(decode(small, first));
    ASSERT_EQ(small.getData(), largerStore);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t tailFrom = (small.getDataLen() + 2 * page) & ~(page - 1);
    const size_t tailTo = (size_t{1024} * 800 * 4) & ~(page - 1);
    std::vector<unsigned char> resident((tailTo - tailFrom) / page);
    ASSERT_EQ(mincore(const_cast<unsigned char*>(small.getData()) + tailFrom, tailTo - tailFrom,
                      resident.data()),
              0);
    size_t stillResident = 0;
    for (unsigned char r : resident) stillResident += r & 1;
    EXPECT_EQ(stillResident, 0u) << "of " << resident.size() << " tail pages";
    small = Image();
    Image::releaseFreedStores();
}

// A file's bytes decode as initWithImageFile decodes them, and the loader's
// store-made hook runs exactly once whether the picture decodes or not.
TEST(ImageTest, FileBytesDecodeAndTellOnceWhenTheStoreIsMade) {
    TempDir dir;
    const std::string sheet = sheetPng(dir, "sheet.png", 1024, 520, 4);
    const std::string cut = sheet.substr(0, sheet.size() / 2);
    const struct {
        const char* name;
        std::string bytes;
        bool decodes;
    } cases[] = {{"sheet", sheet, true}, {"cut", cut, false}, {"junk", "not a picture", false},
                 {"empty", "", false}};
    for (const auto& c : cases) {
        const std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
        int told = 0;
        Image img;
        EXPECT_EQ(img.initWithFileBytes(bytes, c.name, [&] { ++told; }), c.decodes) << c.name;
        EXPECT_EQ(told, 1) << c.name;
        EXPECT_EQ(img.isEmpty(), !c.decodes) << c.name;
    }
    Image::releaseFreedStores();
}

TEST(SpriteFrameCacheTest, SheetsAddLookUpAndRemoveTheirFrames) {
    TempDir dir;
    // The two good frames use different key names for the same facts: frame, rotated and
    // sourceSize in one, textureRect, textureRotated and spriteSourceSize in the other. Both sets
    // must be understood. The third frame has an empty rectangle and must not become a frame at
    // all.
    const std::string plist =
        "<plist><dict><key>frames</key><dict>"
        "<key>trim.png</key><dict><key>frame</key><string>{{2,3},{10,12}}</string>"
        "<key>offset</key><string>{-1.5,2}</string><key>rotated</key><false/>"
        "<key>sourceSize</key><string>{20,20}</string></dict>"
        "<key>turn.png</key><dict><key>textureRect</key><string>{{14,0},{8,4}}</string>"
        "<key>textureRotated</key><true/><key>spriteSourceSize</key><string>{8,4}</string></dict>"
        "<key>broken.png</key><dict><key>frame</key><string>{{0,0},{0,0}}</string></dict>"
        "</dict><key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></"
        "dict>"
        "</dict></plist>";
    // The stream is a temporary, closed at the end of this statement, so the text is fully on disk
    // before the cache reads it.
    std::ofstream(dir / "sheet.plist") << plist;
    std::vector<unsigned char> px(32 * 16 * 4, 255);
    Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), 32, 16, 32));
    ASSERT_TRUE(img.saveToFile(dir / "sheet.png"));

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(dir / "sheet.plist");
    SpriteFrame* trim = cache->getSpriteFrameByName("trim.png");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->getRect(), Rect(2, 3, 10, 12));
    EXPECT_EQ(trim->getOffset(), Vec2(-1.5f, 2));
    EXPECT_EQ(trim->getOriginalSize(), Size(20, 20));
    EXPECT_FALSE(trim->isRotated());
    // The metadata says only sheet.png, yet the texture is cached under the full path: the name is
    // taken relative to the directory of the property list.
    EXPECT_EQ(trim->getTexture(), TextureCache::getInstance()->getTextureForKey(dir / "sheet.png"));
    SpriteFrame* turn = cache->getSpriteFrameByName("turn.png");
    ASSERT_NE(turn, nullptr);
    EXPECT_TRUE(turn->isRotated());
    EXPECT_EQ(cache->getSpriteFrameByName("broken.png"), nullptr);
    // Names must match in full, including the ending; there is no lookup by the bare stem.
    EXPECT_EQ(cache->getSpriteFrameByName("trim"), nullptr);

    // A frame someone else holds survives removeUnused; the other goes.
    Sprite* s = Sprite::createWithSpriteFrameName("trim.png");
    ASSERT_NE(s, nullptr);
    // The sprite needs a reference of its own, or draining the pool below would destroy it.
    s->retain();
    SpriteFrame* held = trim;
    held->retain();
    // References still waiting in the pool would make a frame look as if it were in use. Draining
    // them first leaves turn.png with the cache as its only holder.
    AutoreleasePool::getInstance()->clear();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("trim.png"), held);
    EXPECT_EQ(cache->getSpriteFrameByName("turn.png"), nullptr);
    held->release();
    // Loading the sheet again after the partial removal must work, and removing by file must then
    // take out all its frames, bringing the count to 0.
    cache->addSpriteFramesWithFile(dir / "sheet.plist");
    cache->removeSpriteFramesFromFile(dir / "sheet.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("trim.png"), nullptr);
    EXPECT_EQ(cache->getFrameCount(), 0u);
    s->release();
    // The texture cache is one object for the whole process, so it is emptied here to keep this
    // sheet from reaching later tests.
    TextureCache::getInstance()->removeAllTextures();
}

// What a scene left behind goes with it: after a scene change, a file's
// texture that only the cache holds is dropped as soon as the old scene is gone, one
// the new scene draws stays, one made from memory stays, and a dropped one
// loads again when asked for.
TEST(TextureCacheTest, ASceneChangeDropsTexturesOnlyTheLeftSceneUsed) {
    TempDir dir;
    std::vector<unsigned char> px(8 * 8 * 4, 200);
    Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), 8, 8, 32));
    ASSERT_TRUE(img.saveToFile(dir / "left.png"));
    ASSERT_TRUE(img.saveToFile(dir / "both.png"));
    TextureCache* cache = TextureCache::getInstance();
    ASSERT_NE(cache->addImage(img, "made-in-memory"), nullptr);
    Director* director = Director::getInstance();

    Scene* first = Scene::create();
    first->addChild(Sprite::create(dir / "left.png"));
    first->addChild(Sprite::create(dir / "both.png"));
    director->runWithScene(first);
    director->drawScene(1.0f / 60);
    ASSERT_NE(cache->getTextureForKey(dir / "left.png"), nullptr);

    Scene* second = Scene::create();
    second->addChild(Sprite::create(dir / "both.png"));
    director->replaceScene(second);
    // The change: nothing else held the scene left, so its picture goes at
    // once, before the frame would wait for the new scene's loads.
    director->drawScene(1.0f / 60);
    EXPECT_EQ(cache->getTextureForKey(dir / "left.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey(dir / "both.png"), nullptr);
    director->drawScene(1.0f / 60);
    EXPECT_EQ(cache->getTextureForKey(dir / "left.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey(dir / "both.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("made-in-memory"), nullptr);
    // Frames without a scene change keep what is cached, held or not.
    ASSERT_NE(cache->addImage(dir / "left.png"), nullptr);
    director->drawScene(1.0f / 60);
    EXPECT_NE(cache->getTextureForKey(dir / "left.png"), nullptr);

    director->endAllScenes();
    cache->removeAllTextures();
}

// The packer, run as the build runs it: same frames, same bytes; and a packed
// trimmed frame draws exactly like the picture it came from.
class SheetPackerTest : public enginetest::OffscreenTest {};

// Three pictures go in: one with a transparent border to trim, one fully opaque and one with
// nothing visible. The packer runs twice on them for the byte comparison, then its first sheet is
// loaded and drawn beside the original.
TEST_F(SheetPackerTest, PacksTrimmedFramesDeterministicallyAndTheyDrawInPlace) {
    const std::string respack = HOPHOME_RESPACK_COMMAND;
    if (!fs::exists(respack)) GTEST_SKIP() << "respack not built";
    TempDir dir;
    fs::create_directories(dir / "frames");
    // An ASSERT inside a lambda leaves only the lambda, so a failed save is reported but the test
    // carries on from the call.
    auto save = [&](const std::string& name, int w, int h, auto f) {
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color4B c = f(x, y);
                unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        Image img;
        ASSERT_TRUE(img.initWithRawData(px.data(), w, h, 32));
        ASSERT_TRUE(img.saveToFile(dir / ("frames/" + name)));
    };
    // Visible for x from 6 to 19 and y from 3 to 10, red on the left 7 columns and blue on the
    // right 7. The borders differ on all four sides, so a wrong trim offset would shift the drawn
    // picture.
    auto bordered = [](int x, int y) {
        if (x < 6 || x >= 20 || y < 3 || y >= 11) return Color4B(0, 0, 0, 0);
        return x < 13 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255);
    };
    save("b.png", 30, 16, bordered);
    save("a.png", 8, 8, [](int, int) { return Color4B(0, 255, 0, 255); });
    save("empty.png", 5, 5, [](int, int) { return Color4B(0, 0, 0, 0); });
    // The last argument is the texture name to write into the property list. It is the same in
    // both commands although the output files differ, as otherwise the two lists could not be
    // identical.
    const std::string cmd1 = respack + " sheet " + (dir / "frames") + " " + (dir / "s1.png") + " " +
                             (dir / "s1.plist") + " s.png >/dev/null";
    const std::string cmd2 = respack + " sheet " + (dir / "frames") + " " + (dir / "s2.png") + " " +
                             (dir / "s2.plist") + " s.png >/dev/null";
    ASSERT_EQ(std::system(cmd1.c_str()), 0);
    ASSERT_EQ(std::system(cmd2.c_str()), 0);
    EXPECT_EQ(readAll(dir / "s1.png"), readAll(dir / "s2.png"));
    EXPECT_EQ(readAll(dir / "s1.plist"), readAll(dir / "s2.plist"));
    // A missing input directory has to give a failing exit status, so that a build step using the
    // packer stops there.
    EXPECT_NE(std::system(
                  (respack + " sheet " + (dir / "nowhere") + " x.png x.plist 2>/dev/null").c_str()),
              0);

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The texture path is passed explicitly because the list names s.png, while the sheet was
    // written as s1.png.
    cache->addSpriteFramesWithFile(dir / "s1.plist", dir / "s1.png");
    SpriteFrame* b = cache->getSpriteFrameByName("b.png");
    ASSERT_NE(b, nullptr);
    // The trimmed size is 20 - 6 = 14 by 11 - 3 = 8; the original 30 x 16 is kept beside it so the
    // sprite can be placed as if untrimmed.
    EXPECT_EQ(b->getRect().size, Size(14, 8));
    EXPECT_EQ(b->getOriginalSize(), Size(30, 16));
    // A picture with no visible pixel still gets a frame with its full size, so looking it up by
    // name does not fail.
    ASSERT_NE(cache->getSpriteFrameByName("empty.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("empty.png")->getOriginalSize(), Size(5, 5));

    // The packed frame against the original picture, texel for texel.
    Sprite* packed = Sprite::createWithSpriteFrame(b);
    const std::string original = dir / "frames/b.png";
    Sprite* plain = Sprite::create(original);
    ASSERT_NE(plain, nullptr);
    packed->setPosition(200, 400);
    plain->setPosition(600, 400);
    scene_->addChild(packed);
    scene_->addChild(plain);
    Image img = shot();
    // The sprites are 30 x 16, so 16 and 9 pixels either way from the centre reach just beyond
    // them. The comparison thus covers the trimmed border and a little background, where a
    // misplaced frame would show.
    for (int dy = -9; dy <= 9; ++dy)
        for (int dx = -16; dx <= 16; ++dx) {
            // The scene counts y upwards and the captured image downwards, so height y is row 1279
            // - y. The fixture's surface matches the design size, which makes one scene unit one
            // pixel.
            const Color4B p = enginetest::pixel(img, 200 + dx, 1279 - (400 + dy));
            const Color4B q = enginetest::pixel(img, 600 + dx, 1279 - (400 + dy));
            ASSERT_TRUE(p == q) << "dx " << dx << " dy " << dy;
        }
    // Two equal but blank areas would pass the loop, so the colours are checked as well. The left
    // edge is at 200 - 15 = 185; column 7 from there is in the red part (6 to 12) and column 14 in
    // the blue (13 to 19).
    EXPECT_EQ(enginetest::pixel(img, 200 - 15 + 7, 1279 - 400), Color4B(255, 0, 0, 255));
    EXPECT_EQ(enginetest::pixel(img, 200 - 15 + 14, 1279 - 400), Color4B(0, 0, 255, 255));
    cache->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
}

}  // namespace
