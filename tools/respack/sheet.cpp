// Packs a folder of PNG frames into one sheet image and its frame list.
//
// Each frame is trimmed to the box of its non-transparent pixels; the frame
// list records where the box sits in the sheet and how to put it back where it
// was in the untrimmed picture (offset of the box centre from the picture
// centre, y up, and the source size). Frames are packed unrotated on shelves,
// tallest first, with a transparent gutter so filtered scaling never bleeds a
// neighbour in. Same input folder, same bytes out: names are sorted bytewise
// and nothing depends on time or the order the file system lists entries in.
#include "sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "png_encoding.h"
#include "respack.h"

namespace {

constexpr int kGutter = 2;
constexpr int kMaxSide = 4096;

struct Frame {
    std::string name;
    engine::Image image;  // always 32 bits
    int srcW = 0, srcH = 0;
    int left = 0, top = 0, w = 0, h = 0;  // trimmed box in the source
    int x = 0, y = 0;                     // place in the sheet
};

bool toRgba(const engine::Image& in, engine::Image& out) {
    if (in.getBitsPerPixel() == 32) {
        out = in;
        return true;
    }
    const int n = in.getWidth() * in.getHeight();
    std::vector<unsigned char> px(static_cast<size_t>(n) * 4);
    const unsigned char* s = in.getData();
    for (int i = 0; i < n; ++i) {
        px[i * 4 + 0] = s[i * 3 + 0];
        px[i * 4 + 1] = s[i * 3 + 1];
        px[i * 4 + 2] = s[i * 3 + 2];
        px[i * 4 + 3] = 255;
    }
    return out.initWithRawData(px.data(), in.getWidth(), in.getHeight(), 32);
}

// A fully transparent frame keeps one transparent pixel at its centre, so it
// still has a place and its source size survives.
void trim(Frame& f) {
    const unsigned char* p = f.image.getData();
    int minX = f.srcW, minY = f.srcH, maxX = -1, maxY = -1;
    for (int y = 0; y < f.srcH; ++y)
        for (int x = 0; x < f.srcW; ++x)
            if (p[(static_cast<size_t>(y) * f.srcW + x) * 4 + 3] != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0) {
        f.left = f.srcW / 2;
        f.top = f.srcH / 2;
        f.w = f.h = 1;
        return;
    }
    f.left = minX;
    f.top = minY;
    f.w = maxX - minX + 1;
    f.h = maxY - minY + 1;
}

// Shelf packing at a given sheet width; returns the height used, or -1 when a
// frame is wider than the sheet.
int packAtWidth(std::vector<Frame*>& order, int width, bool place) {
    int x = kGutter, y = kGutter, shelf = 0;
    for (Frame* f : order) {
        if (f->w + 2 * kGutter > width) return -1;
        if (x + f->w + kGutter > width) {
            y += shelf + kGutter;
            x = kGutter;
            shelf = 0;
        }
        if (place) {
            f->x = x;
            f->y = y;
        }
        x += f->w + kGutter;
        shelf = std::max(shelf, f->h);
    }
    return y + shelf + kGutter;
}

// Filtered scaling mixes a picture's edge texels with their transparent
// neighbours; giving those neighbours the colour of the texels beside them
// (alpha stays 0) keeps edges from darkening into a fringe.
void bleedEdges(std::vector<unsigned char>& px, int w, int h) {
    const std::vector<unsigned char> src = px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            if (p[3] != 0) continue;
            int sum[3] = {0, 0, 0}, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const unsigned char* q = &src[(static_cast<size_t>(ny) * w + nx) * 4];
                    if (q[3] == 0) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += q[c];
                    ++n;
                }
            if (n == 0) continue;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(sum[c] / n);
        }
}

std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

int usage() {
    std::fprintf(stderr,
                 "usage: respack sheet FRAME_DIR OUT_IMAGE.png OUT_LIST.plist [TEXTURE_NAME]\n");
    return 2;
}

}  // namespace

int runSheetCommand(int argc, char** argv) {
    if (argc < 4 || argc > 5) return usage();
    const std::string dir = argv[1], outImage = argv[2], outPlist = argv[3];
    const std::string textureName =
        argc == 5 ? argv[4] : std::filesystem::path(outImage).filename().string();

    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string n = entry.path().filename().string();
        if (entry.is_regular_file() && n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0)
            names.push_back(n);
    }
    if (ec) {
        std::fprintf(stderr, "respack sheet: cannot read folder '%s'\n", dir.c_str());
        return 1;
    }
    if (names.empty()) {
        std::fprintf(stderr, "respack sheet: no .png frames in '%s'\n", dir.c_str());
        return 1;
    }
    std::sort(names.begin(), names.end());

    engine::Image::initDecoders();
    std::vector<Frame> frames(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        Frame& f = frames[i];
        f.name = names[i];
        const std::string path = (std::filesystem::path(dir) / f.name).string();
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        engine::Image decoded;
        if (!decoded.initWithImageData(bytes.data(), bytes.size()) || !toRgba(decoded, f.image)) {
            std::fprintf(stderr, "respack sheet: cannot decode '%s'\n", path.c_str());
            return 1;
        }
        f.srcW = f.image.getWidth();
        f.srcH = f.image.getHeight();
        trim(f);
    }

    std::vector<Frame*> order;
    for (Frame& f : frames) order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [](const Frame* a, const Frame* b) {
        if (a->h != b->h) return a->h > b->h;
        return a->name < b->name;
    });

    // The smallest sheet over power-of-two widths; ties go to the squarer one.
    int bestW = -1, bestH = 0;
    long long bestArea = 0;
    for (int w = 16; w <= kMaxSide; w *= 2) {
        const int h = packAtWidth(order, w, false);
        if (h < 0 || h > kMaxSide) continue;
        const long long area = static_cast<long long>(w) * h;
        if (bestW < 0 || area < bestArea ||
            (area == bestArea && std::abs(w - h) < std::abs(bestW - bestH))) {
            bestW = w;
            bestH = h;
            bestArea = area;
        }
    }
    if (bestW < 0) {
        std::fprintf(stderr, "respack sheet: frames do not fit in %dx%d\n", kMaxSide, kMaxSide);
        return 1;
    }
    packAtWidth(order, bestW, true);

    std::vector<unsigned char> sheet(static_cast<size_t>(bestW) * bestH * 4, 0);
    for (const Frame& f : frames) {
        for (int r = 0; r < f.h; ++r) {
            const unsigned char* src =
                f.image.getData() + (static_cast<size_t>(f.top + r) * f.srcW + f.left) * 4;
            std::memcpy(&sheet[(static_cast<size_t>(f.y + r) * bestW + f.x) * 4], src,
                        static_cast<size_t>(f.w) * 4);
        }
    }
    bleedEdges(sheet, bestW, bestH);
    engine::Image out;
    std::vector<unsigned char> png;
    if (!out.initWithRawData(sheet.data(), bestW, bestH, 32) ||
        !respack::EncodePngForDecoding(out, png) ||
        respack::WriteWholeFile(outImage, png) != respack::kOk) {
        std::fprintf(stderr, "respack sheet: cannot write '%s'\n", outImage.c_str());
        std::remove(outImage.c_str());
        return 1;
    }

    std::ostringstream pl;
    pl << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
       << "  <key>frames</key>\n  <dict>\n";
    for (const Frame& f : frames) {
        const double ox = f.left + f.w / 2.0 - f.srcW / 2.0;
        const double oy = f.srcH / 2.0 - (f.top + f.h / 2.0);
        pl << "    <key>" << xmlEscape(f.name) << "</key>\n    <dict>\n"
           << "      <key>frame</key><string>{{" << f.x << "," << f.y << "},{" << f.w << "," << f.h
           << "}}</string>\n"
           << "      <key>offset</key><string>{" << fmt(ox) << "," << fmt(oy) << "}</string>\n"
           << "      <key>rotated</key><false/>\n"
           << "      <key>sourceColorRect</key><string>{{" << f.left << "," << f.top << "},{" << f.w
           << "," << f.h << "}}</string>\n"
           << "      <key>sourceSize</key><string>{" << f.srcW << "," << f.srcH
           << "}</string>\n    </dict>\n";
    }
    pl << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
       << "    <key>format</key><integer>2</integer>\n"
       << "    <key>size</key><string>{" << bestW << "," << bestH << "}</string>\n"
       << "    <key>textureFileName</key><string>" << xmlEscape(textureName) << "</string>\n"
       << "  </dict>\n</dict>\n</plist>\n";
    const std::string text = pl.str();
    const std::string tmp = outPlist + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!o) {
            std::fprintf(stderr, "respack sheet: cannot write '%s'\n", outPlist.c_str());
            o.close();
            std::remove(tmp.c_str());
            std::remove(outImage.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), outPlist.c_str()) != 0) {
        std::fprintf(stderr, "respack sheet: cannot write '%s'\n", outPlist.c_str());
        std::remove(tmp.c_str());
        std::remove(outImage.c_str());
        return 1;
    }
    std::printf("respack sheet: %zu frames -> %s (%dx%d), %s\n", frames.size(), outImage.c_str(),
                bestW, bestH, outPlist.c_str());
    return 0;
}
