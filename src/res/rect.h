// A solid rectangle drawn centred on its node's origin.
#pragma once

#include "engine/core/geometry.h"
#include "engine/core/node.h"
#include "engine/render/render_command.h"

namespace engine {
class Renderer;
}

// CRect fills width x height node units centred on its origin with one colour,
// through a custom command queued at the node's global z-order every frame.
// Half sizes are whole numbers (width / 2 truncated), so an odd width of 5
// spans -2..2. The fill flag is kept for callers but the rectangle is always
// drawn filled. Setters take effect from the next frame. Main thread only.
class CRect : public engine::Node {
public:
    // Autoreleased.
    static CRect* CreateInstance(int width, int height, const engine::Color4B& color, bool fill);

    void SetColor(const engine::Color4B& color) { color_ = color; }
    void SetSize(int width, int height);
    void SetFill(bool fill) { fill_ = fill; }
    int GetW() const { return width_; }
    int GetH() const { return height_; }
    bool GetFill() const { return fill_; }
    const engine::Color4B& GetColor() const { return color_; }

    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform) override;
    // Runs inside the renderer's pass: draws under transform (node to design space).
    void OnDraw(const engine::AffineTransform& transform);

private:
    CRect(int width, int height, const engine::Color4B& color, bool fill);

    engine::CustomCommand command_;
    engine::AffineTransform drawTransform_;  // of the frame being drawn
    int width_;
    int height_;
    bool fill_;
    engine::Color4B color_;
};
