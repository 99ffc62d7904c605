/*
 * Builds autoreleased frames: the short create and clone both go through the full create, which
 * fills the fields.
 */
#include "engine/render/sprite_frame.h"

#include "engine/render/texture2d.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    SpriteFrame* f = new SpriteFrame();
    f->texture_ = texture;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    return autoreleased(f);
}

// The copy shares the texture but has its own fields, so setRect on it leaves this frame alone.
SpriteFrame* SpriteFrame::clone() const {
    return create(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

}  // namespace engine
