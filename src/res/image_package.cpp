/*
 * Packs small pictures into one pixel buffer and serves them as sprites of a single texture made
 * on demand. Adding a picture checks it, reserves a place, copies its rows and drops the current
 * texture; the next sprite request uploads the buffer again and cuts out the recorded rectangle.
 * The texture shares the buffer, so painting must go through PixelsToPaint.
 */
#include "res/image_package.h"

#include <cstring>

#include "engine/nodes/sprite.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"
#include "res/image.h"

namespace {

// The largest atlas side: what the engine's raw-pixel textures accept.
constexpr int kMaxSide = 16384;

// Clamping comes before rounding, and since the limit is itself a multiple of 8 the result never
// exceeds it. A side of 17 gives 24 / 8 * 8 = 24, while 16 gives 23 / 8 * 8 = 16.
int RoundedSide(int side) {
    if (side < 1) return 0;
    if (side > kMaxSide) side = kMaxSide;
    return (side + 7) / 8 * 8;
}

}  // namespace

// The shelves are built from the rounded members, not the arguments, which relies on width_ and
// height_ being declared before shelves_.
CImagePackage::CImagePackage(int width, int height, bool alpha)
    : width_(RoundedSide(width)),
      height_(RoundedSide(height)),
      alpha_(alpha),
      shelves_(width_, height_),
      pixels_(std::make_shared<engine::Image>()),
      bytesPerPixel_(alpha ? 4 : 3) {
    // Transparent black without a clearing pass; the parts no picture covers
    // are never touched.
    pixels_->initZeroed(width_, height_, alpha ? 32 : 24);
    CGData::Instance()->Join(this);
}

CImagePackage::~CImagePackage() {
    // Leaves before the texture and pixels go, so no restore callback can reach an atlas being
    // torn down.
    CGData::Instance()->Leave(this);
    DropTexture();
}

void CImagePackage::DropTexture() {
    texture_.reset();
}

bool CImagePackage::Add(CFilePackage* package, const std::string& name) {
    if (IsExist(name)) return true;
    CImage image;
    if (!image.Load(package, name, false)) {
        SetErrorNo(RESULT_READ);
        return false;
    }
    return AddImage(name, &image);
}

bool CImagePackage::AddImage(const std::string& name, const engine::Image* image) {
    if (!image || image->isEmpty()) return false;
    // The row copy below uses the atlas's bytes per pixel for the source as well, so a picture of
    // another depth would be read with the wrong row length.
    if (image->getBitsPerPixel() != (alpha_ ? 32 : 24)) return false;
    const int w = image->getWidth();
    const int h = image->getHeight();
    // Check only asks whether the size fits; the place is taken by Add further down, once no
    // refusal is left.
    switch (shelves_.Check(w, h)) {
        case ShelfPacker::Result::kTooLarge:
            return false;
        case ShelfPacker::Result::kFull:
            SetErrorNo(RESULT_FULL);
            return false;
        case ShelfPacker::Result::kPlaced:
            break;
    }
    // Unreachable with the channel check above (four channels are alpha);
    // kept so the atlas never takes transparency it cannot store.
    if (image->hasAlpha() && !alpha_) {
        SetErrorNo(RESULT_ALPHA);
        return false;
    }
    ShelfPacker::Place place;
    shelves_.Add(w, h, &place);
    const size_t rowBytes = static_cast<size_t>(w) * bytesPerPixel_;
    const size_t atlasRow = static_cast<size_t>(width_) * bytesPerPixel_;
    const unsigned char* src = image->getData();
    // In an RGB atlas 504 wide a row is 1512 bytes, so a picture placed at x 8, y 2 starts at 2 *
    // 1512 + 8 * 3 = 3048.
    unsigned char* dst = PixelsToPaint() + static_cast<size_t>(place.y) * atlasRow +
                         static_cast<size_t>(place.x) * bytesPerPixel_;
    for (int r = 0; r < h; ++r)
        std::memcpy(dst + static_cast<size_t>(r) * atlasRow,
                    src + static_cast<size_t>(r) * rowBytes, rowBytes);
    places_[name] = place;
    // The old texture lacks the new picture; without this CreateSprite would keep using it.
    DropTexture();
    return true;
}

engine::Sprite* CImagePackage::CreateSprite(const std::string& name) {
    auto it = places_.find(name);
    if (it == places_.end()) return nullptr;
    if (!texture_)
        texture_ = engine::autoreleased(new engine::Texture2D(),
                                        [this](engine::Texture2D* t) { return Upload(t); });
    if (!texture_) return nullptr;
    const ShelfPacker::Place& p = it->second;
    return engine::Sprite::createWithTexture(
        texture_.get(),
        engine::Rect(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.width),
                     static_cast<float>(p.height)),
        false);
}

void CImagePackage::OnGlRestoreChanged(bool /*glRestore*/) {
    // Refills the same texture object, so sprites drawing from it need no change. With none made,
    // the next CreateSprite uploads anyway.
    if (texture_) Upload(texture_.get());
}

bool CImagePackage::Upload(engine::Texture2D* texture) const {
    // Shared, not copied: a copy was a store of fresh memory the size of the
    // whole atlas, which cost more in page faults than the copying itself.
    return texture->initWithImage(std::shared_ptr<const engine::Image>(pixels_));
}

unsigned char* CImagePackage::PixelsToPaint() {
    // A count above 1 means something besides the atlas holds these pixels. The atlas then moves
    // to its own copy, so fetch the pointer anew for each painting.
    if (pixels_.use_count() > 1) pixels_ = std::make_shared<engine::Image>(*pixels_);
    return pixels_->getMutableData();
}

bool CImagePackage::IsExist(const std::string& name) const {
    return places_.count(name) != 0;
}

bool CImagePackage::GetPlace(const std::string& name, ShelfPacker::Place* place) const {
    auto it = places_.find(name);
    if (it == places_.end()) return false;
    // A null place turns the call into a plain existence test; for an unknown name the caller's
    // place is left untouched.
    if (place) *place = it->second;
    return true;
}
