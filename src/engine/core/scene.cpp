/*
 * Builds the root node, taking its content size once from the Director, which construction
 * therefore reaches.
 */
#include "engine/core/scene.h"

#include "engine/core/director.h"

namespace engine {

Scene::Scene() {
    setContentSize(Director::getInstance()->getWinSize());
}

Scene* Scene::create() {
    return autoreleased(new Scene(), [&](Scene* scene) { return scene->init(); });
}

}  // namespace engine
