// One finger on the screen.
#pragma once

#include "engine/core/geometry.h"
#include "engine/core/ref.h"

namespace engine {

// A Touch lives from its began to its ended or cancelled phase. All points
// are design coordinates (origin bottom left, y up); the window backends
// convert window pixels before a touch reaches the dispatcher.
class Touch : public Ref {
public:
    explicit Touch(int id, const Vec2& location)
        : id_(id), start_(location), previous_(location), location_(location) {}

    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // Records a new location; the current one becomes the previous one.
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 start_;
    Vec2 previous_;
    Vec2 location_;
};

}  // namespace engine
