#include "res/image.h"

#include "data/file_package.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture2d.h"

CImage::CImage() {
    CGData::Instance()->Join(this);
}

CImage::~CImage() {
    CGData::Instance()->Leave(this);
    if (texture_) texture_->release();
}

bool CImage::Load(CFilePackage* package, const std::string& name, bool rgba) {
    if (!package) return false;
    const std::vector<unsigned char>* bytes = package->Get(name);
    if (!bytes) return false;
    return Load(bytes->data(), bytes->size(), rgba);
}

bool CImage::Load(const unsigned char* data, size_t size, bool /*rgba*/) {
    if (!data || size == 0) return false;
    return initWithImageData(data, size);
}

engine::Texture2D* CImage::GetTexture() {
    if (texture_) return texture_;
    auto* texture = new engine::Texture2D();
    if (!texture->initWithImage(static_cast<const engine::Image&>(*this))) {
        texture->release();
        return nullptr;
    }
    texture_ = texture;
    return texture_;
}

engine::Sprite* CImage::CreateSprite() {
    engine::Texture2D* texture = GetTexture();
    return texture ? engine::Sprite::createWithTexture(texture) : nullptr;
}

void CImage::OnGlRestoreChanged(bool /*glRestore*/) {
    if (texture_) texture_->initWithImage(static_cast<const engine::Image&>(*this));
}
