// A layer filled with one colour.
#pragma once

#include "engine/core/layer.h"

namespace engine {

// LayerColor fills its content rectangle with a colour; its alpha is the
// node's opacity (so FadeTo works on it). Drawn through
// Renderer::drawSolidRect with the displayed colour and opacity.
class LayerColor : public Layer {
public:
    // Design-sized, or width x height design units.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    LayerColor(const Color4B& color, float width, float height);
};

}  // namespace engine
