// How a scene reports its end to the scene manager.
#pragma once

#include "app/scene_code.h"

namespace engine {
class Scene;
}

// CSceneCallBack is implemented by the scene manager. It has no virtual
// destructor: scenes never own it, and its protected one keeps anyone from
// deleting through it.
class CSceneCallBack {
public:
    // Called once by a scene that ends itself, with the code of the next step and
    // its argument (a page, a Reason). Main thread only.
    virtual void OnSceneEnd(engine::Scene* scene, SceneCode code, int arg) = 0;

protected:
    ~CSceneCallBack() = default;
};
