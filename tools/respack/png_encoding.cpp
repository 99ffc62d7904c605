/*
 * Encodes pixels as PNG in memory and picks the encoding for sheets that should load quickly.
 * EncodePngForDecoding tries plain rows, then the filtered encodings, and keeps a filtered one
 * only for a clear gain in size. Each try passes through encode and EncodePngRows to writeRows,
 * which does the libpng work. RunPngCommand puts file reading and writing around this.
 */
#include "png_encoding.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>

#include "engine/render/image.h"
#include "respack.h"

namespace respack {

namespace {

// The filtered encodings a sheet may take instead of plain rows: libpng's
// per-row choice among the cheap filters, and among all five.
struct Encoding {
    const char* name;
    int filters;
};
// Unfiltered rows need no undoing after inflation, which is why a filtered try has to earn its
// place by size.
const Encoding kPlain{"unfiltered", PNG_FILTER_NONE};
const Encoding kFiltered[] = {
    {"sub/up filters", PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP},
    {"all filters", PNG_ALL_FILTERS},
};
// A filtered encoding is taken only when it saves this share of the plain
// one's bytes; measured on the shipped sheets, none did (plain rows were also
// the smallest, the art being flat colour on transparency).
constexpr double kFilteredAtMost = 0.75;

// The empty braces are the palette, which RGB and RGBA rows do not need. The row offset is
// computed in size_t, so a large picture does not overflow int.
bool encode(const engine::Image& image, int filters, std::vector<unsigned char>& out) {
    const size_t row = static_cast<size_t>(image.getBytesPerRow());
    return EncodePngRows(image.getWidth(), image.getHeight(),
                         image.hasAlpha() ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, filters, {},
                         [&](int y) { return image.getData() + y * row; }, out);
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// A vector has nothing to flush, but passing null would make libpng use its default, which treats
// the io pointer as a FILE*.
void flushNothing(png_structp) {}

// Nothing with a destructor lives in this frame: libpng's errors longjmp out.
bool writeRows(int width, int height, int colourType, int filters, const png_color* colours,
               int colourCount, const std::function<const unsigned char*(int)>& row,
               std::vector<unsigned char>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in any later call lands here a second time with a nonzero value. png and info
    // are not changed after setjmp, so both are still valid to destroy.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes it out.
    if (colourCount > 0) png_set_PLTE(png, info, colours, colourCount);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    // The highest level costs time only here; inflating does not get slower with it.
    png_set_compression_level(png, Z_BEST_COMPRESSION);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(row(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool EncodePngRows(int width, int height, int colourType, int filters,
                   const std::vector<unsigned char>& palette,
                   const std::function<const unsigned char*(int)>& row,
                   std::vector<unsigned char>& out) {
    out.clear();
    // Three bytes make a colour, so 768 bytes give 256 entries, and an empty palette gives none.
    // The vector lives here and not in writeRows, where a longjmp would skip its destructor.
    std::vector<png_color> colours(palette.size() / 3);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    return writeRows(width, height, colourType, filters, colours.data(),
                     static_cast<int>(colours.size()), row, out);
}

bool EncodePngForDecoding(const engine::Image& image, std::vector<unsigned char>& out,
                          std::string* chosen) {
    if (image.isEmpty() || !encode(image, kPlain.filters, out)) return false;
    const char* name = kPlain.name;
    std::vector<unsigned char> other;
    for (const Encoding& e : kFiltered) {
        if (!encode(image, e.filters, other)) return false;
        // The bar is the best result so far: with 1000 plain bytes, a first try of 700 is under
        // 750 and is taken, and the next must then be under 525.
        if (static_cast<double>(other.size()) < kFilteredAtMost * static_cast<double>(out.size())) {
            out.swap(other);
            name = e.name;
        }
    }
    if (chosen) *chosen = name;
    return true;
}

int RunPngCommand(int argc, char** argv) {
    // argv[0] is the command's own name, so three means IN and OUT.
    if (argc != 3) {
        std::fprintf(stderr, "usage: respack png IN.png OUT.png\n");
        return kUsage;
    }
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(argv[1], bytes)) return kFailed;
    engine::Image image;
    if (!image.initWithImageData(bytes.data(), bytes.size()))
        return Fail(std::string(argv[1]) + ": not a PNG or JPEG picture that decodes");
    std::vector<unsigned char> png;
    // Nothing is written before encoding succeeds, so a bad input leaves OUT as it was.
    if (!EncodePngForDecoding(image, png)) return Fail(std::string(argv[1]) + ": cannot encode");
    return WriteWholeFile(argv[2], png);
}

}  // namespace respack
