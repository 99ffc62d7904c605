// Runs the Director at a fixed time step with injected input, for tests and --headless.
#pragma once

#include <functional>

#include "engine/core/geometry.h"
#include "engine/event/event_keyboard.h"

namespace engine {

class Director;

// HeadlessDriver steps frames of a fixed length (1/60 s by default) through
// Director::mainLoop, so a stopped animation advances nothing, and injects
// input between frames in design coordinates. No clock, no sleeping: the same
// calls give the same frames in every run.
class HeadlessDriver {
public:
    static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

    explicit HeadlessDriver(Director* director = nullptr, float frameTime = kDefaultFrameTime);

    float getFrameTime() const { return frameTime_; }
    // Frames stepped through this driver so far; during a frame, that frame
    // counts (the first frame sees 1).
    long getFrameCount() const { return frames_; }
    Director* getDirector() const { return director_; }

    void step(int frames = 1);
    // Whole frames closest to `seconds` (never negative).
    int framesFor(double seconds) const;
    void stepSeconds(double seconds) { step(framesFor(seconds)); }
    // Steps until done() is true (checked before each frame) or maxFrames have
    // been stepped. Returns whether done() held.
    bool runUntil(const std::function<bool()>& done, int maxFrames);

    // Single-finger input, id 0 unless given.
    void touchDown(const Vec2& location, int id = 0);
    void touchMove(const Vec2& location, int id = 0);
    void touchUp(const Vec2& location, int id = 0);
    void touchCancel(const Vec2& location, int id = 0);
    // Down, one frame, up, one frame.
    void tap(const Vec2& location);
    // Down at from; one move per frame along the line, reaching `to` after
    // `seconds` (at least one frame); up at to; one frame.
    void swipe(const Vec2& from, const Vec2& to, double seconds);
    // Press and release of the key, then one frame.
    void key(EventKeyboard::KeyCode code);

private:
    Director* director_;
    float frameTime_;
    long frames_ = 0;
};

}  // namespace engine
