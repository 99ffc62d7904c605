#include "res/image.h"

#include <cstdint>
#include <cstring>

#include "data/file_package.h"
#include "engine/core/log.h"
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
    if (Load(bytes->data(), bytes->size(), rgba)) return true;
    engine::Log::warning("res", "cannot decode the package picture " + name);
    return false;
}

namespace {

// Package pictures are icons; nothing the start screen shows comes near this.
constexpr unsigned kMaxSide = 4096;

}  // namespace

bool CImage::Load(const unsigned char* data, size_t size, bool /*rgba*/) {
    return Decode(this, data, size);
}

bool CImage::Decode(engine::Image* out, const unsigned char* data, size_t size) {
    if (!data || size == 0) return false;
    // The decoder allocates what the header declares before it reads a row,
    // so a few bytes of a download could ask for gigabytes: look first.
    unsigned w = 0, h = 0;
    if (!declaredSize(data, size, &w, &h)) return false;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    return out->initWithImageData(data, size);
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
