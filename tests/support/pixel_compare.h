// Compares two pictures pixel by pixel, for tests that check what the game
// draws against another drawing of it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace pixels {

struct Difference {
    long pixels = 0;     // pixels compared
    long differing = 0;  // pixels with a colour channel more than the tolerance off
    int largest = 0;     // the largest difference of any channel
    double share() const { return pixels ? static_cast<double>(differing) / pixels : 0.0; }
};

// Compares the colour channels of two pictures of one size (RGB or RGBA, in
// any mix; alpha is not compared). When diffPath is given, writes a picture
// of where they differ there: red where a channel is more than tolerance
// levels off, grey elsewhere. Pictures of different sizes differ in every
// pixel of the larger.
inline Difference Compare(const engine::Image& a, const engine::Image& b, int tolerance,
                          const std::string& diffPath = "") {
    Difference d;
    const int w = a.getWidth(), h = a.getHeight();
    if (w != b.getWidth() || h != b.getHeight() || a.getBitsPerPixel() < 24 ||
        b.getBitsPerPixel() < 24) {
        d.pixels = d.differing = std::max(static_cast<long>(w) * h,
                                          static_cast<long>(b.getWidth()) * b.getHeight());
        d.largest = 255;
        return d;
    }
    const int stepA = a.getBitsPerPixel() / 8, stepB = b.getBitsPerPixel() / 8;
    d.pixels = static_cast<long>(w) * h;
    std::vector<unsigned char> out(static_cast<size_t>(d.pixels) * 4);
    for (long p = 0; p < d.pixels; ++p) {
        const unsigned char* pa = a.getData() + p * stepA;
        const unsigned char* pb = b.getData() + p * stepB;
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(pa[c] - pb[c]));
        d.largest = std::max(d.largest, worst);
        const bool off = worst > tolerance;
        if (off) ++d.differing;
        const unsigned char grey = static_cast<unsigned char>(pa[1] / 3);
        unsigned char* o = out.data() + p * 4;
        o[0] = off ? 255 : grey;
        o[1] = off ? 0 : grey;
        o[2] = off ? 0 : grey;
        o[3] = 255;
    }
    if (!diffPath.empty()) {
        engine::Image diff;
        if (diff.initWithRawData(out.data(), w, h, 32)) diff.saveToFile(diffPath);
    }
    return d;
}

}  // namespace pixels
