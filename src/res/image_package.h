// One runtime texture atlas of small pictures from file packages.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/gdata.h"
#include "engine/core/ref.h"
#include "res/image_package_interface.h"
#include "res/shelf_packer.h"

namespace engine {
class Image;
class Texture2D;
}  // namespace engine

// CImagePackage packs pictures into one atlas of a fixed size and kind: with
// alpha it holds four bytes a pixel (RGBA8888) and takes only four-channel
// pictures, without alpha three bytes (RGB888) and only three-channel ones.
// Pictures go on shelves (ShelfPacker); names and places never change once
// added. The atlas keeps its pixels in memory; the texture is made from them
// when a sprite is asked for after a change, so adding many pictures in a row
// costs one upload, and it is made again from them after a graphics restore
// (the atlas observes CGData while it lives). The texture shares the pixels
// rather than copying them; an addition while a texture still holds them
// (sprites made before keep theirs) paints into a copy. Main thread only.
class CImagePackage : public ImagePackageInterface, public CGDataCallBack {
public:
    // Sizes are rounded up to multiples of 8 (500 x 300 becomes 504 x 304);
    // sizes below 1 give an atlas that takes nothing. The pixels start
    // transparent black.
    CImagePackage(int width, int height, bool alpha);
    ~CImagePackage() override;
    CImagePackage(const CImagePackage&) = delete;
    CImagePackage& operator=(const CImagePackage&) = delete;

    // Decodes the entry and places it (AddImage). A name already held is not
    // read again and gives true. An entry that is missing or does not decode
    // sets RESULT_READ.
    bool Add(CFilePackage* package, const std::string& name) override;
    // Places a decoded picture under name. False, without an error number,
    // for a null picture, one with the wrong channel count for this atlas, or
    // one larger than the whole atlas; RESULT_FULL when it does not fit in the
    // space left (an empty atlas of this size would take it). A refused
    // picture changes nothing.
    bool AddImage(const std::string& name, const engine::Image* image);
    // A sprite of the atlas texture showing the picture's rectangle, or null
    // for an unknown name or when the texture cannot be made (a later call
    // tries again). Sprites made before a later AddImage keep the texture they
    // were made with.
    engine::Sprite* CreateSprite(const std::string& name) override;

    // A texture already made takes the atlas pixels again.
    void OnGlRestoreChanged(bool glRestore) override;
    virtual bool IsExist(const std::string& name) const;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    bool HasAlpha() const { return alpha_; }
    // The place of name (pixels, y from the top); false for an unknown name.
    bool GetPlace(const std::string& name, ShelfPacker::Place* place) const;
    // The atlas pixels, GetWidth() x GetHeight() (empty for an atlas that takes
    // nothing), rows from the top.
    const engine::Image& GetPixels() const { return *pixels_; }
    int GetBytesPerPixel() const { return bytesPerPixel_; }
    // The texture as it stands (null until a sprite was asked for since the
    // last change).
    engine::Texture2D* GetTexture() const { return texture_.get(); }

private:
    void DropTexture();
    // (Re)loads the atlas pixels into texture.
    bool Upload(engine::Texture2D* texture) const;
    // The pixels to paint into, copied first while a texture holds them.
    unsigned char* PixelsToPaint();

    int width_;
    int height_;
    bool alpha_;
    ShelfPacker shelves_;
    // Never null; the texture holds it too once made.
    std::shared_ptr<engine::Image> pixels_;
    int bytesPerPixel_;
    engine::RefPtr<engine::Texture2D> texture_;
    std::map<std::string, ShelfPacker::Place> places_;
};
