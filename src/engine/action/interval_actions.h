// Actions that change a property of their target over a duration.
#pragma once

#include <cstdint>

#include "engine/action/action.h"
#include "engine/core/geometry.h"

namespace engine {

// Base of the tweens: update(progress) with progress in [0, 1], linear in
// time, exactly 1 on the completing step.
class ActionInterval : public FiniteTimeAction {
public:
    void advanceTo(double time) override;

protected:
    explicit ActionInterval(double duration) : FiniteTimeAction(duration) {}
    virtual void update(float progress) = 0;
};

// Moves the target's position to an absolute point.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

protected:
    MoveTo(float duration, const Vec2& position) : ActionInterval(duration), end_(position) {}
    void update(float progress) override;
    Vec2 start_;
    Vec2 end_;
};

// Moves the target's position by a displacement from where it starts.
class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;

protected:
    MoveBy(float duration, const Vec2& delta) : MoveTo(duration, Vec2()), delta_(delta) {}
    Vec2 delta_;
};

// Scales the target to an absolute factor (both axes).
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    void startWithTarget(Node* target) override;

protected:
    // relative: the end is scale times the target's scale when the action starts.
    ScaleTo(float duration, float scale, bool relative)
        : ActionInterval(duration), scale_(scale), relative_(relative) {}
    void update(float progress) override;

private:
    float scale_;
    bool relative_;
    float startX_ = 1.0f, startY_ = 1.0f;
    float endX_ = 1.0f, endY_ = 1.0f;
};

// Multiplies the target's scale by a factor (both axes) over the duration.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);

private:
    ScaleBy(float duration, float factor) : ScaleTo(duration, factor, true) {}
};

// Changes the target's opacity to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    void update(float progress) override;
    uint8_t start_ = 255;
    uint8_t end_;
};

// Fades the target to full opacity (255) from wherever it starts.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

protected:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// Fades the target to transparent (0).
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

protected:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

protected:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
    void update(float) override {}
};

}  // namespace engine
