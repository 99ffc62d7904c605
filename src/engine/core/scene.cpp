#include "engine/core/scene.h"

#include "engine/core/director.h"

namespace engine {

Scene::Scene() {
    setContentSize(Director::getInstance()->getWinSize());
}

Scene* Scene::create() {
    Scene* scene = new Scene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

}  // namespace engine
