// Immediate drawing for custom render commands.
#pragma once

#include "engine/core/geometry.h"

namespace engine {

// A colour with float channels in 0..1.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};

// Fills the convex polygon with the colour. Points are in the space of the
// model-view matrix stack's top. Only draws while a backend runs a custom
// command; elsewhere (or on the null backend) nothing happens.
void drawSolidPoly(const Vec2* points, unsigned count, const Color4F& color);
void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);

}  // namespace engine
