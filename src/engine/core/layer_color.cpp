/*
 * Stores the fill in the node's own colour and opacity, so cascades from a parent reach it, and
 * reads the displayed values back when drawing one rectangle.
 */
#include "engine/core/layer_color.h"

#include "engine/core/director.h"
#include "engine/render/renderer.h"

namespace engine {

LayerColor::LayerColor(const Color4B& color, float width, float height) {
    // Replaces the design size that the Layer constructor has already set.
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size size = Director::getInstance()->getWinSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return autoreleased(new LayerColor(color, width, height),
                        [&](LayerColor* layer) { return layer->init(); });
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform) {
    // Fully transparent layers queue nothing, whether the zero is their own or a parent's.
    if (!renderer || getDisplayedOpacity() == 0) return;
    const Size& size = getContentSize();
    renderer->drawSolidRect(transform, Rect(0, 0, size.width, size.height),
                            Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace engine
