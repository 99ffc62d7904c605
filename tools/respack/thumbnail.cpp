/*
 * Turns a decoded picture into a small indexed PNG. Source pixels are averaged down first, then
 * the averages are counted in a coarse colour histogram that a median cut divides into palette
 * entries. The cut also fills a table from histogram bin to palette index, so mapping a pixel is
 * one lookup with no nearest-colour search. The histogram has to be built from the same shrunken
 * pixels that are mapped, because bins it did not count get no index of their own.
 */
#include "thumbnail.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/image.h"
#include "png_encoding.h"
#include "respack.h"

namespace respack {

namespace {

constexpr int kBits = 5;  // per channel, before the palette is chosen
constexpr int kLevels = 1 << kBits;
constexpr int kBins = kLevels * kLevels * kLevels;
constexpr int kColours = 256;

struct Rgb {
    int c[3];
};

// Packs the top 5 bits of each channel into one number, channel 0 highest: 200, 100, 50 become 25,
// 12, 6 and so bin 25 * 1024 + 12 * 32 + 6 = 25990.
int binOf(const Rgb& p) {
    const int s = 8 - kBits;
    return ((p.c[0] >> s) * kLevels + (p.c[1] >> s)) * kLevels + (p.c[2] >> s);
}
// The centre of a bin's range of 8-bit values.
int levelOf(int bin, int channel) {
    const int shift = (2 - channel) * kBits;
    // Half a bin, 4, is added to reach the middle: channel 0 of bin 25990 is 25, giving 25 * 8 + 4
    // = 204. Results run from 4 to 252.
    return (((bin >> shift) & (kLevels - 1)) << (8 - kBits)) + (1 << (7 - kBits));
}

// Box-filtered copy of image, w x h pixels.
std::vector<Rgb> shrink(const engine::Image& image, int w, int h) {
    const int W = image.getWidth(), H = image.getHeight();
    const int bpp = image.getBitsPerPixel() / 8;
    const unsigned char* data = image.getData();
    std::vector<Rgb> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // These bounds tile the source without gaps or overlap when the target is no larger: 10
        // rows shrunk to 4 give 0-2, 2-5, 5-7 and 7-10, ends excluded. The max keeps a range from
        // being empty, which would make the divisor n zero.
        const int y0 = y * H / h, y1 = std::max(y0 + 1, (y + 1) * H / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * W / w, x1 = std::max(x0 + 1, (x + 1) * W / w);
            long sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += data[(static_cast<size_t>(sy) * W + sx) * bpp + c];
            const long n = static_cast<long>(y1 - y0) * (x1 - x0);
            Rgb& p = out[static_cast<size_t>(y) * w + x];
            for (int c = 0; c < 3; ++c) p.c[c] = static_cast<int>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

// A box of the median cut: the used bins it holds.
struct Box {
    std::vector<int> bins;
    long count = 0;
};

// The channel whose range in box is widest, and that range.
int widestChannel(const Box& box, int* range) {
    int best = 0;
    *range = -1;
    for (int c = 0; c < 3; ++c) {
        int lo = 255, hi = 0;
        for (int b : box.bins) {
            lo = std::min(lo, levelOf(b, c));
            hi = std::max(hi, levelOf(b, c));
        }
        if (hi - lo > *range) {
            *range = hi - lo;
            best = c;
        }
    }
    return best;
}

// Splits the used bins into at most kColours boxes, always the box with the
// most pixels that can still be split, at its pixels' median along its widest
// channel; a palette colour is a box's pixel-weighted mean.
std::vector<Rgb> choosePalette(const std::vector<long>& histogram, std::vector<int>& indexOfBin) {
    std::vector<Box> boxes(1);
    for (int b = 0; b < kBins; ++b)
        if (histogram[b] > 0) {
            boxes[0].bins.push_back(b);
            boxes[0].count += histogram[b];
        }
    while (boxes.size() < static_cast<size_t>(kColours)) {
        int pick = -1;
        // Ties go to the earlier box, and a box with a single bin cannot be split. With 256 used
        // bins or fewer, the loop therefore ends with one palette entry per bin.
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].bins.size() > 1 && (pick < 0 || boxes[i].count > boxes[pick].count))
                pick = static_cast<int>(i);
        if (pick < 0) break;
        Box& box = boxes[pick];
        int range = 0;
        const int channel = widestChannel(box, &range);
        std::stable_sort(box.bins.begin(), box.bins.end(), [channel](int a, int b) {
            return levelOf(a, channel) < levelOf(b, channel);
        });
        // Bins go to the lower half while their pixels stay within half the total: counts 3, 4, 5,
        // 8 have half 10, so 3 and 4 go below and 5 and 8 above. The last bin is always left for
        // the upper half.
        long half = 0;
        size_t cut = 0;
        while (cut + 1 < box.bins.size() && half + histogram[box.bins[cut]] <= box.count / 2)
            half += histogram[box.bins[cut++]];
        // A first bin holding more than half the pixels is split off alone, so the lower half is
        // never empty.
        if (cut == 0) half = histogram[box.bins[cut++]];
        Box upper;
        upper.bins.assign(box.bins.begin() + static_cast<long>(cut), box.bins.end());
        upper.count = box.count - half;
        box.bins.resize(cut);
        box.count = half;
        // This may reallocate boxes and invalidate the reference box, so it has to come after the
        // last use of box.
        boxes.push_back(std::move(upper));
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) {
        long sum[3] = {0, 0, 0};
        for (int b : box.bins)
            for (int c = 0; c < 3; ++c) sum[c] += levelOf(b, c) * histogram[b];
        Rgb colour{};
        for (int c = 0; c < 3; ++c)
            colour.c[c] = static_cast<int>((sum[c] + box.count / 2) / std::max(1L, box.count));
        for (int b : box.bins) indexOfBin[b] = static_cast<int>(palette.size());
        palette.push_back(colour);
    }
    return palette;
}

}  // namespace

bool EncodeThumbnail(const engine::Image& image, int width, std::vector<unsigned char>& out) {
    if (image.isEmpty() || width < 1 || width > image.getWidth() || image.getBitsPerPixel() < 24)
        return false;
    // Rounds down but never to zero: 1366 x 768 at width 400 gives 224.
    const int height = std::max(1, static_cast<int>(static_cast<long>(image.getHeight()) * width /
                                                    image.getWidth()));
    const std::vector<Rgb> pixels = shrink(image, width, height);
    std::vector<long> histogram(kBins, 0);
    for (const Rgb& p : pixels) ++histogram[binOf(p)];
    std::vector<int> indexOfBin(kBins, 0);
    const std::vector<Rgb> palette = choosePalette(histogram, indexOfBin);
    std::vector<unsigned char> indices(pixels.size()), colours;
    // The palette has at most 256 entries, so an index fits in a byte.
    for (size_t i = 0; i < pixels.size(); ++i)
        indices[i] = static_cast<unsigned char>(indexOfBin[binOf(pixels[i])]);
    for (const Rgb& p : palette)
        for (int c = 0; c < 3; ++c) colours.push_back(static_cast<unsigned char>(p.c[c]));
    return EncodePngRows(width, height, PNG_COLOR_TYPE_PALETTE, PNG_FILTER_NONE, colours,
                         [&](int y) { return indices.data() + static_cast<size_t>(y) * width; },
                         out);
}

int RunThumbCommand(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: respack thumb IN.png OUT.png WIDTH\n");
        return kUsage;
    }
    char* end = nullptr;
    const long width = std::strtol(argv[3], &end, 10);
    // Rejects missing digits and trailing text such as "400px"; the upper limit also catches
    // strtol overflow and keeps the later cast to int lossless.
    if (end == argv[3] || *end != '\0' || width < 1 || width > 16384)
        return Fail(std::string("thumb: bad width '") + argv[3] + "'");
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(argv[1], bytes)) return kFailed;
    engine::Image image;
    if (!image.initWithImageData(bytes.data(), bytes.size()))
        return Fail(std::string(argv[1]) + ": not a PNG or JPEG picture that decodes");
    if (width > image.getWidth())
        return Fail(std::string(argv[1]) + ": narrower than " + argv[3] + " pixels");
    std::vector<unsigned char> png;
    if (!EncodeThumbnail(image, static_cast<int>(width), png))
        return Fail(std::string(argv[1]) + ": cannot encode");
    return WriteWholeFile(argv[2], png);
}

}  // namespace respack
