/*
 * Drives the Director by calling mainLoop with one constant frame time, and passes touches and
 * keys straight to its event dispatcher. The gestures are built from these two: each sends its
 * events and steps frames between or after them.
 */
#include "engine/platform/headless_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/director.h"
#include "engine/event/event_dispatcher.h"

namespace engine {

HeadlessDriver::HeadlessDriver(Director* director, float frameTime)
    : director_(director ? director : Director::getInstance()),
      frameTime_(frameTime > 0 ? frameTime : kDefaultFrameTime) {}

void HeadlessDriver::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        ++frames_;
        director_->mainLoop(frameTime_);
    }
}

int HeadlessDriver::framesFor(double seconds) const {
    // Written as a negated test so that NaN gives 0 too.
    if (!(seconds > 0)) return 0;
    return static_cast<int>(std::llround(seconds / frameTime_));
}

bool HeadlessDriver::runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        step();
    }
    // Checked once more, because the last frame may have made it true; with maxFrames at 0 this is
    // the one check.
    return done();
}

void HeadlessDriver::touchDown(const Vec2& location, int id) {
    director_->getEventDispatcher()->touchBegan(id, location);
}

void HeadlessDriver::touchMove(const Vec2& location, int id) {
    director_->getEventDispatcher()->touchMoved(id, location);
}

void HeadlessDriver::touchUp(const Vec2& location, int id) {
    director_->getEventDispatcher()->touchEnded(id, location);
}

void HeadlessDriver::touchCancel(const Vec2& location, int id) {
    director_->getEventDispatcher()->touchCancelled(id, location);
}

void HeadlessDriver::tap(const Vec2& location) {
    touchDown(location);
    step();
    touchUp(location);
    step();
}

void HeadlessDriver::swipe(const Vec2& from, const Vec2& to, double seconds) {
    // At 1/60 s a frame, 0.2 s is 12 frames with a move after each, and the frame after the
    // release makes 13.
    const int frames = std::max(1, framesFor(seconds));
    touchDown(from);
    for (int i = 1; i <= frames; ++i) {
        step();
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        // The last move uses `to` itself, so rounding cannot leave the finger short of it.
        touchMove(i == frames ? to : from + (to - from) * t);
    }
    touchUp(to);
    step();
}

void HeadlessDriver::key(EventKeyboard::KeyCode code) {
    EventDispatcher* dispatcher = director_->getEventDispatcher();
    dispatcher->keyPressed(code);
    dispatcher->keyReleased(code);
    step();
}

}  // namespace engine
