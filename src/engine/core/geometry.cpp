/*
 * Does the maths behind the 2D value types. The rectangle tests go through the min and max
 * getters, so origin and size are the source of every edge. Transforms come from the three
 * builders, are chained with operator* and undone with inverse; results are returned by value,
 * with no shared state.
 */
#include "engine/core/geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Vec2::length() const {
    return std::sqrt(x * x + y * y);
}

bool Rect::containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const {
    // Negates the cases where one rectangle lies wholly past the other. The strict comparisons let
    // x spans 0..10 and 10..20 intersect.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
}

AffineTransform AffineTransform::translation(float x, float y) {
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
}

AffineTransform AffineTransform::scaling(float sx, float sy) {
    AffineTransform t;
    t.a = sx;
    t.d = sy;
    return t;
}

AffineTransform AffineTransform::rotationClockwise(float degrees) {
    // Negated because the matrix below turns counter-clockwise when y points up. For 90 degrees b
    // is -1, so (1, 0) lands on (0, -1).
    const double radians = -static_cast<double>(degrees) * M_PI / 180.0;
    const float cs = static_cast<float>(std::cos(radians));
    const float sn = static_cast<float>(std::sin(radians));
    AffineTransform t;
    t.a = cs;
    t.b = sn;
    t.c = -sn;
    t.d = cs;
    return t;
}

AffineTransform AffineTransform::operator*(const AffineTransform& q) const {
    AffineTransform r;
    r.a = a * q.a + c * q.b;
    r.b = b * q.a + d * q.b;
    r.c = a * q.c + c * q.d;
    r.d = b * q.c + d * q.d;
    // q's offset passes through this linear part first: scaling(2, 2) * translation(3, 0) gives tx
    // 6, the reverse order 3.
    r.tx = a * q.tx + c * q.ty + tx;
    r.ty = b * q.tx + d * q.ty + ty;
    return r;
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    // Rotation or a negative scale can make any corner the extreme one, so all four are compared.
    const Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                       apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::inverse() const {
    // A product of two floats is exact in double, so tiny scales do not underflow to a false zero.
    const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    AffineTransform r;
    if (det == 0.0) {
        // A default transform is the identity, so every field must be cleared.
        r.a = r.b = r.c = r.d = r.tx = r.ty = 0.0f;
        return r;
    }
    const double inv = 1.0 / det;
    r.a = static_cast<float>(d * inv);
    r.b = static_cast<float>(-b * inv);
    r.c = static_cast<float>(-c * inv);
    r.d = static_cast<float>(a * inv);
    // The offset is the negated one taken through the inverse linear part: scale 2 with tx 6 gives
    // -3.
    r.tx = static_cast<float>((static_cast<double>(c) * ty - static_cast<double>(d) * tx) * inv);
    r.ty = static_cast<float>((static_cast<double>(b) * tx - static_cast<double>(a) * ty) * inv);
    return r;
}

}  // namespace engine
