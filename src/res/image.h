// A decoded picture from a file package, drawable as a sprite.
#pragma once

#include <cstddef>
#include <string>

#include "app/gdata.h"
#include "engine/core/ref.h"
#include "engine/render/image.h"

class CFilePackage;

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

// CImage keeps one decoded picture (its pixels stay in memory) and makes one
// texture from it on first use, which it holds until it is destroyed. It
// observes CGData from construction to destruction, so after a graphics
// restore its texture is made again from the kept pixels. Not copyable: the
// texture and the observer registration belong to one object. Main thread
// only.
class CImage : public engine::Image, public CGDataCallBack {
public:
    CImage();
    ~CImage() override;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Decodes the package entry name. False for a null package, a missing
    // entry or bytes that do not decode.
    bool Load(CFilePackage* package, const std::string& name, bool rgba);
    // Decodes size bytes of PNG or JPEG (recognised from the bytes). False for
    // null data, size 0, another format, a damaged picture, and one whose
    // header declares a side above 4096 pixels (refused before decoding). rgba concerns JPEG data
    // only and is accepted for callers that pass it: a JPEG always decodes to three bytes a pixel
    // and a PNG keeps its own channels.
    bool Load(const unsigned char* data, size_t size, bool rgba);
    // What Load(data, size, rgba) does, into any picture: no observer and no
    // texture are involved, so any thread may decode.
    static bool Decode(engine::Image* out, const unsigned char* data, size_t size);

    // The texture, made on the first call; null, and nothing kept, while the
    // picture is empty. Loading another picture afterwards does not change a
    // texture already made.
    engine::Texture2D* GetTexture();
    // A sprite showing the whole texture (autoreleased), or null.
    engine::Sprite* CreateSprite();

    // Whatever the flag says: a texture already made takes the pixels again.
    void OnGlRestoreChanged(bool glRestore) override;

private:
    engine::RefPtr<engine::Texture2D> texture_;
};
