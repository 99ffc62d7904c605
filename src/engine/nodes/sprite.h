// A node that shows a picture: a whole texture, part of one, or a sprite frame.
#pragma once

#include <string>

#include "engine/action/animate.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/render/render_command.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture2d.h"

namespace engine {

// Sprite draws a rectangle of a texture. Its content size is the untrimmed
// size of what it shows, and a trimmed picture (a sheet frame whose
// transparent border was cut away) is drawn at the place it had in the
// untrimmed original, so anchors and positions work as on the original.
// Frames stored turned in their sheet are drawn upright. The anchor defaults
// to the centre (0.5, 0.5). Opacity and colour modulate the picture.
//
// The create factories return null when the frame, file or texture is
// missing. Main thread only.
class Sprite : public Node, public FrameTarget {
public:
    static Sprite* create();
    // A frame of the sprite-frame cache by name (for example "rabbit_l_1.png").
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // An image file through the texture cache (enciphered names decipher).
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    // rect in texture pixels from the top left.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithFile(const std::string& file);

    // Shows the frame: its texture, rectangle, turn and trim offset; content
    // size becomes the frame's untrimmed size. Null is ignored.
    void setSpriteFrame(SpriteFrame* frame) override;
    // Looks the frame up in the cache; false (and no change) when absent.
    bool setSpriteFrame(const std::string& frameName);
    // A new frame holding the current texture, rectangle, turn and offset.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }

    // Shows rect (texture pixels; its size is the upright size) with the
    // content size untrimmedSize. The trim offset of the last frame stays, so a
    // rectangle cut from a trimmed frame keeps its place.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }
    // Where the trimmed picture's centre is, relative to the content centre.
    const Vec2& getOffsetPosition() const { return frameOffset_; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    Sprite();
    ~Sprite() override;

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 frameOffset_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    QuadCommand command_;
};

}  // namespace engine
