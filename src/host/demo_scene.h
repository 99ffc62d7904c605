// The scene the desktop program shows until the game's own scenes are built in.
#pragma once

namespace engine {
class Scene;
}

// Builds a small scene from the demo sprite sheet (grass, a rabbit that hops
// and turns when its carrot is tapped) and a caption. Frames that are missing
// are left out, so the scene always builds. The scene is autoreleased.
engine::Scene* CreateDemoScene();
