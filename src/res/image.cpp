#include "res/image.h"

#include <cstdint>
#include <cstring>

#include "data/file_package.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture2d.h"

CImage::CImage() {
    CGData::Instance()->Join(this);
}

CImage::~CImage() {
    CGData::Instance()->Leave(this);
}

bool CImage::Load(CFilePackage* package, const std::string& name, bool rgba) {
    if (!package) return false;
    const std::vector<unsigned char>* bytes = package->Get(name);
    if (!bytes) return false;
    return Load(bytes->data(), bytes->size(), rgba);
}

namespace {

// Package pictures are icons; nothing the start screen shows comes near this.
constexpr uint32_t kMaxSide = 4096;

uint32_t Be16(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}
uint32_t Be32(const unsigned char* p) {
    return Be16(p) << 16 | Be16(p + 2);
}

// The size a PNG (its IHDR) or JPEG (its first frame header) declares. False
// when the bytes declare none: another format, or a header cut or out of
// order.
bool DeclaredSize(const unsigned char* d, size_t n, uint32_t* w, uint32_t* h) {
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 24 && std::memcmp(d, kPng, sizeof kPng) == 0) {
        if (std::memcmp(d + 12, "IHDR", 4) != 0) return false;
        *w = Be32(d + 16);
        *h = Be32(d + 20);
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
            *h = Be16(d + i + 5);
            *w = Be16(d + i + 7);
            return true;
        }
        const size_t length = Be16(d + i + 2);
        if (length < 2) return false;
        i += 2 + length;
    }
    return false;
}

}  // namespace

bool CImage::Load(const unsigned char* data, size_t size, bool /*rgba*/) {
    if (!data || size == 0) return false;
    // The decoder allocates what the header declares before it reads a row,
    // so a few bytes of a download could ask for gigabytes: look first.
    uint32_t w = 0, h = 0;
    if (!DeclaredSize(data, size, &w, &h)) return false;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    return initWithImageData(data, size);
}

engine::Texture2D* CImage::GetTexture() {
    if (!texture_)
        texture_ = engine::autoreleased(new engine::Texture2D(), [this](engine::Texture2D* t) {
            return t->initWithImage(static_cast<const engine::Image&>(*this));
        });
    return texture_.get();
}

engine::Sprite* CImage::CreateSprite() {
    engine::Texture2D* texture = GetTexture();
    return texture ? engine::Sprite::createWithTexture(texture) : nullptr;
}

void CImage::OnGlRestoreChanged(bool /*glRestore*/) {
    if (texture_) texture_->initWithImage(static_cast<const engine::Image&>(*this));
}
