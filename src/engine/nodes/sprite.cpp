/*
 * Maps a rectangle of a texture onto a node as one quad. The factories hand over to an init
 * method, and those that set a picture go through setTextureRect, which stores the rectangle and
 * turn and sets the content size. The texture and trim offset are set separately beforehand, and
 * draw builds the quad afresh from all of this stored state.
 */
#include "engine/nodes/sprite.h"

#include "engine/render/renderer.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}
Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    return autoreleased(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return frame ? createWithSpriteFrame(frame) : nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return autoreleased(new Sprite(), [frame](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::create(const std::string& file) {
    return autoreleased(new Sprite(), [&file](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    const Size sz = texture->getContentSize();
    return createWithTexture(texture, Rect(0, 0, sz.width, sz.height), false);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    return autoreleased(new Sprite(),
                        [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture || !init()) return false;
    texture_ = texture;
    // setTextureRect leaves the trim offset alone, so an offset from an earlier frame has to be
    // cleared here.
    frameOffset_ = Vec2();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture() || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    const Size sz = t->getContentSize();
    return initWithTexture(t, Rect(0, 0, sz.width, sz.height), false);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    texture_ = frame->getTexture();
    frameOffset_ = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

// The current content size goes in as the frame's untrimmed size, even if it was changed after the
// picture was set.
SpriteFrame* Sprite::getSpriteFrame() const {
    return SpriteFrame::create(texture_.get(), rect_, rotated_, frameOffset_, getContentSize());
}

// Compares texture, rectangle and turn but not trim offset or untrimmed size, so frames that
// differ in those alone count as the same.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rotated_;
}

void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
    // A rectangle that already has an area is kept, so another texture shows the same region; an
    // empty one becomes the whole texture.
    if (texture && (rect_.size.width <= 0 || rect_.size.height <= 0)) {
        const Size sz = texture->getContentSize();
        setTextureRect(Rect(0, 0, sz.width, sz.height), false, sz);
    }
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rotated_ = rotated;
    setContentSize(untrimmedSize);
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    const Size content = getContentSize();
    // The trimmed box, centred on the content centre plus the trim offset.
    const float w = rect_.size.width, h = rect_.size.height;
    // With content 100 x 80, a 40 x 20 rectangle and an offset of (10, -5), the centre is (60, 35)
    // and the quad starts at (40, 25).
    Vec2 centre(content.width * 0.5f + frameOffset_.x, content.height * 0.5f + frameOffset_.y);
    AffineTransform m = transform;
    if (flippedX_ || flippedY_) {
        // Mirror about the content centre.
        AffineTransform flip =
            AffineTransform::translation(content.width * 0.5f, content.height * 0.5f) *
            AffineTransform::scaling(flippedX_ ? -1.0f : 1.0f, flippedY_ ? -1.0f : 1.0f) *
            AffineTransform::translation(-content.width * 0.5f, -content.height * 0.5f);
        // The flip is applied to local points before the node's transform. It also mirrors the
        // trim offset: in a content width of 100, a picture centred at x = 60 moves to x = 40.
        m = m * flip;
    }
    const Color3B& c = getDisplayedColor();
    command_.init(getGlobalZOrder(), texture_.get(), m, Color4B(c, getDisplayedOpacity()));
    // The command is reused between draws, so the last quad must go before the new one is added.
    command_.clearQuads();
    // rect_ holds the upright size, but a turned frame has its sides swapped in the texture: 40 x
    // 20 upright is read from a 20 x 40 area.
    const Rect stored = rotated_ ? Rect(rect_.origin, Size(h, w)) : rect_;
    command_.addQuad(Rect(centre.x - w * 0.5f, centre.y - h * 0.5f, w, h), stored, rotated_);
    renderer->addCommand(&command_);
}

}  // namespace engine
