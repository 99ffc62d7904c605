/*
 * Takes the design size once, at construction, so a layer built before a view is installed stays
 * zero-sized until someone resizes it.
 */
#include "engine/core/layer.h"

#include "engine/core/director.h"

namespace engine {

Layer::Layer() {
    setContentSize(Director::getInstance()->getWinSize());
}

Layer* Layer::create() {
    return autoreleased(new Layer(), [&](Layer* layer) { return layer->init(); });
}

bool Layer::onTouchBegan(Touch*, Event*) {
    return false;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}

}  // namespace engine
