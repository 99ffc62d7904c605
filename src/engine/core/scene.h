// The root of a screen's node tree.
#pragma once

#include "engine/core/node.h"

namespace engine {

// A Scene is the root node the Director runs. Its content size is the design
// size (Director::getWinSize) at construction; it sits at (0, 0) with anchor
// (0, 0), so its space is design space. Scenes may be made with `new` (count
// one, owned by the creator) and released once the Director holds them.
class Scene : public Node {
public:
    static Scene* create();
    Scene();
};

}  // namespace engine
