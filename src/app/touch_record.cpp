/*
 * Follows one touch through Beg, Record and End, letting in only locations inside the design area.
 * Beg decides whether the touch counts at all, Record moves previous and current along, and End
 * succeeds once per recording.
 */
#include "app/touch_record.h"

#include <cmath>

#include "engine/event/touch.h"

namespace TouchHelper {

engine::Vec2 GetGlTouchPoint(const engine::Touch* touch) {
    return touch ? touch->getLocation() : engine::Vec2();
}

bool TouchIsInMap(const engine::Touch* touch) {
    if (!touch) return false;
    engine::Vec2 p = GetGlTouchPoint(touch);
    return p.x >= 0.0f && p.x < 800.0f && p.y >= 0.0f && p.y < 1280.0f;
}

float Distance(const engine::Vec2& a, const engine::Vec2& b) {
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace TouchHelper

bool TouchRecord::Beg(int touchId, const engine::Touch* touch) {
    active = TouchHelper::TouchIsInMap(touch);
    if (active) {
        id = touchId;
        start = current = previous = TouchHelper::GetGlTouchPoint(touch);
        maxDistance = 0.0f;
    }
    return active;
}

bool TouchRecord::Record(const engine::Touch* touch) {
    // A null touch or one outside the area changes nothing, yet the recording stays active, so the
    // finger may come back.
    if (active && TouchHelper::TouchIsInMap(touch)) {
        previous = current;
        current = TouchHelper::GetGlTouchPoint(touch);
        float d = Distance();
        // Going 30 out and 10 straight back leaves Distance() at 20 and maxDistance at 30.
        if (d > maxDistance) maxDistance = d;
    }
    return active;
}

bool TouchRecord::End(const engine::Touch*) {
    if (!active) return false;
    active = false;
    return true;
}
