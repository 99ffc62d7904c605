// One named picture inside a texture.
#pragma once

#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/render/texture2d.h"

namespace engine {

// SpriteFrame is a rectangle of a texture plus what is needed to put a trimmed
// picture back where it was: `rect` is in texture pixels, origin at the
// texture's top left, sized as the picture appears upright; when `rotated`,
// the texels are stored turned a quarter clockwise and the rectangle occupies
// rect.size.height x rect.size.width texels from rect.origin. `offset` is the
// centre of the trimmed box minus the centre of the original picture (y up);
// `originalSize` is the untrimmed size. The frame holds its texture.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated,
                               const Vec2& offset, const Size& originalSize);

    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture) { texture_ = texture; }
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect) { rect_ = rect; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& offset) { offset_ = offset; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setOriginalSize(const Size& size) { originalSize_ = size; }

    SpriteFrame* clone() const;

private:
    SpriteFrame() = default;

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
