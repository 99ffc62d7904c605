// Touch tracking shared by the play scene and the start screen.
#pragma once

#include "engine/core/geometry.h"

namespace engine {
class Touch;
}

// TouchHelper: stateless helpers over engine touches. Locations are design
// coordinates (800 x 1280, origin at the bottom left, y upwards).
namespace TouchHelper {

engine::Vec2 GetGlTouchPoint(const engine::Touch* touch);
// True when the touch lies in the design area: 0 <= x < 800, 0 <= y < 1280.
bool TouchIsInMap(const engine::Touch* touch);
float Distance(const engine::Vec2& a, const engine::Vec2& b);

}  // namespace TouchHelper

// TouchRecord follows one touch from its start: where it began, where it is
// and where it was the step before, and how far from the start it has been at
// most. Locations outside the design area are not recorded.
struct TouchRecord {
    int id = 0;
    engine::Vec2 start;
    engine::Vec2 current;
    engine::Vec2 previous;
    bool active = false;
    float maxDistance = 0.0f;

    // Starts recording when the touch is in the design area; returns active.
    bool Beg(int touchId, const engine::Touch* touch);
    // Records a new location while active and in the area; returns active.
    bool Record(const engine::Touch* touch);
    // Stops recording; true when it was recording.
    bool End(const engine::Touch* touch);
    float Distance() const { return TouchHelper::Distance(start, current); }
    float MaxDistance() const { return maxDistance; }
    bool IsInRecord() const { return active; }
};
