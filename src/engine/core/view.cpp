/*
 * Maps between window points, whose y runs down from the top, and design points, whose y runs up
 * from the bottom, with a separate scale for each axis. The design size follows the frame size
 * until one is set explicitly.
 */
#include "engine/core/view.h"

namespace engine {

View::View(const std::string& title, const Size& frameSize)
    : title_(title), frameSize_(frameSize), designSize_(frameSize) {}

View* View::create(const std::string& title) {
    return create(title, kDefaultFrameSize);
}

View* View::create(const std::string& title, const Size& frameSize) {
    return autoreleased(new View(title, frameSize));
}

void View::setFrameSize(const Size& size) {
    frameSize_ = size;
    if (!designSet_) designSize_ = size;
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A size that is not positive is ignored, leaving the previous size and policy in force.
    if (width <= 0 || height <= 0) return;
    designSize_ = Size(width, height);
    designSet_ = true;
    policy_ = policy;
}

float View::getScaleX() const {
    return designSize_.width > 0 ? frameSize_.width / designSize_.width : 1.0f;
}

float View::getScaleY() const {
    return designSize_.height > 0 ? frameSize_.height / designSize_.height : 1.0f;
}

Vec2 View::convertToDesignPoint(const Vec2& windowPoint) const {
    const float sx = getScaleX(), sy = getScaleY();
    if (sx == 0 || sy == 0) return Vec2();
    // With a 960x640 frame and a 480x320 design size, window (240, 160) becomes design (120, 240).
    return Vec2(windowPoint.x / sx, (frameSize_.height - windowPoint.y) / sy);
}

Vec2 View::convertToWindowPoint(const Vec2& designPoint) const {
    return Vec2(designPoint.x * getScaleX(), frameSize_.height - designPoint.y * getScaleY());
}

}  // namespace engine
