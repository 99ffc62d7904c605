// Builds PNG pictures and file packages in memory for the image tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/crypt.h"
#include "data/file_package.h"
#include "engine/render/image.h"

namespace restest {

using Bytes = std::vector<unsigned char>;

// A PNG of one colour (r, g, b, a); three channels when opaque is asked for.
// The bottom-right pixel is (1, 2, 3) so a picture cut wrongly shows.
inline Bytes Png(int w, int h, unsigned char r, unsigned char g, unsigned char b,
                 bool threeChannels = false) {
    const int bpp = threeChannels ? 3 : 4;
    Bytes px(static_cast<size_t>(w) * h * bpp);
    for (size_t i = 0; i < px.size(); i += bpp) {
        px[i] = r, px[i + 1] = g, px[i + 2] = b;
        if (bpp == 4) px[i + 3] = 255;
    }
    unsigned char* last = &px[px.size() - bpp];
    last[0] = 1, last[1] = 2, last[2] = 3;
    engine::Image image;
    if (!image.initWithRawData(px.data(), w, h, bpp * 8)) return {};
    const std::string path =
        "/tmp/hophome_res_png_" + std::to_string(::getpid()) + "_" + std::to_string(w) + ".png";
    if (!image.saveToFile(path)) return {};
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    std::remove(path.c_str());
    return bytes;
}

// A package loaded from entries exactly as the pipeline would write them.
inline std::unique_ptr<CFilePackage> Package(const std::vector<CFilePackage::Entry>& entries) {
    Bytes framed;
    auto package = std::make_unique<CFilePackage>();
    if (!CFilePackage::Build(entries, framed, nullptr)) return package;
    Crypt::bf cipher;
    cipher.SetKey(Crypt::ResourceKey(), Crypt::kResourceKeyLength);
    const int n = cipher.Decrypt(framed.data(), static_cast<int>(framed.size()));
    if (n > 0) package->LoadFromMemory(framed.data(), static_cast<size_t>(n));
    return package;
}

}  // namespace restest
