/*
 * Spreads pictures over a list of equal atlases and fills only the last one. Add tries that atlas
 * and, if it reports that it is full, opens another and tries once more. Lookups go through the
 * list from the oldest atlas.
 */
#include "res/image_packages.h"

#include "res/image_package.h"

CImagePackages::CImagePackages(int width, int height, bool alpha)
    : width_(width), height_(height), alpha_(alpha) {}

CImagePackages::~CImagePackages() = default;

CImagePackage* CImagePackages::NewAtlas() {
    // Growing the vector moves the owning pointers, not the atlases, so pointers returned earlier
    // stay valid.
    atlases_.push_back(std::make_unique<CImagePackage>(width_, height_, alpha_));
    return atlases_.back().get();
}

bool CImagePackages::Add(CFilePackage* package, const std::string& name) {
    // This searches every atlas; asking only the newest would store a picture from an older one
    // twice.
    if (IsExist(name)) return true;
    CImagePackage* atlas = atlases_.empty() ? NewAtlas() : atlases_.back().get();
    if (atlas->Add(package, name)) return true;
    const RESULT error = atlas->GetErrorNo();
    SetErrorNo(error);
    if (error != RESULT_FULL) return false;
    // Only a full atlas retries, once, in a fresh one; the full one is never
    // offered a picture again, so its sticky error cannot mislead a later Add.
    CImagePackage* fresh = NewAtlas();
    // The retry reads and decodes the entry a second time.
    if (fresh->Add(package, name)) return true;
    SetErrorNo(fresh->GetErrorNo());
    return false;
}

engine::Sprite* CImagePackages::CreateSprite(const std::string& name) {
    for (auto& atlas : atlases_)
        if (engine::Sprite* sprite = atlas->CreateSprite(name)) return sprite;
    return nullptr;
}

bool CImagePackages::IsExist(const std::string& name) const {
    for (const auto& atlas : atlases_)
        if (atlas->IsExist(name)) return true;
    return false;
}

CImagePackage* CImagePackages::GetAtlas(int index) const {
    if (index < 0 || index >= static_cast<int>(atlases_.size())) return nullptr;
    return atlases_[index].get();
}
