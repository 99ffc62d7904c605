// One runtime texture atlas of small pictures from file packages.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/gdata.h"
#include "engine/core/ref.h"
#include "res/image_package_interface.h"
#include "res/shelf_packer.h"

namespace engine {
class Image;
class Texture2D;
}  // namespace engine

// Memory that starts as zero bytes without being written: calloc hands a
// block this large out as fresh pages the kernel has cleared already, so an
// atlas costs no clearing pass, and the parts no picture covers are never
// even touched (an upload reads them as the kernel's shared zero page).
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (void* p = std::calloc(n ? n : 1, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    // A value-initialised element is the zero calloc gave it already.
    template <class U>
    void construct(U*) {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const ZeroedAllocator<U>&) const {
        return false;
    }
};

// CImagePackage packs pictures into one atlas of a fixed size and kind: with
// alpha it holds four bytes a pixel (RGBA8888) and takes only four-channel
// pictures, without alpha three bytes (RGB888) and only three-channel ones.
// Pictures go on shelves (ShelfPacker); names and places never change once
// added. The atlas keeps its pixels in memory; the texture is made from them
// when a sprite is asked for after a change, so adding many pictures in a row
// costs one upload, and it is made again from them after a graphics restore
// (the atlas observes CGData while it lives). Main thread only.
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
    // The atlas pixels, rows from the top, GetWidth() x GetBytesPerPixel() a row.
    using Pixels = std::vector<unsigned char, ZeroedAllocator<unsigned char>>;
    const Pixels& GetPixels() const { return pixels_; }
    int GetBytesPerPixel() const { return bytesPerPixel_; }
    // The texture as it stands (null until a sprite was asked for since the
    // last change).
    engine::Texture2D* GetTexture() const { return texture_.get(); }

private:
    void DropTexture();
    // (Re)loads the atlas pixels into texture.
    bool Upload(engine::Texture2D* texture) const;

    int width_;
    int height_;
    bool alpha_;
    ShelfPacker shelves_;
    Pixels pixels_;
    int bytesPerPixel_;
    engine::RefPtr<engine::Texture2D> texture_;
    std::map<std::string, ShelfPacker::Place> places_;
};
