/*
 * Turns elapsed time into property changes on a target node. A subclass's startWithTarget captures
 * the start value, and the end too where it depends on the start. Each advanceTo then converts
 * time to progress and calls update, which blends the two and writes the result to the node.
 * Starting must therefore come before advancing.
 */
#include "engine/action/interval_actions.h"

#include <cmath>

#include "engine/core/node.h"

namespace engine {

namespace {
// Returns the end value itself at t >= 1, because from + (to - from) * t can miss it by a rounding
// error.
float lerp(float from, float to, float t) {
    return t >= 1.0f ? to : from + (to - from) * t;
}
}  // namespace

void ActionInterval::advanceTo(double time) {
    if (!target_) return;
    // With a duration of 2, time 0.5 gives progress 0.25. A zero duration counts as complete
    // instead of dividing by zero.
    const float progress =
        reaches(time) ? 1.0f : static_cast<float>(duration_ > 0 ? time / duration_ : 1.0);
    update(progress);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return autoreleased(new MoveTo(duration, position));
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float progress) {
    target_->setPosition(Vec2(lerp(start_.x, end_.x, progress), lerp(start_.y, end_.y, progress)));
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return autoreleased(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target) {
    // The base call must come first, since it reads the start_ used below: start (10, 20) with
    // delta (5, 0) ends at (15, 20).
    MoveTo::startWithTarget(target);
    end_ = start_ + delta_;
}

ScaleTo* ScaleTo::create(float duration, float scale) {
    return autoreleased(new ScaleTo(duration, scale, false));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // The axes stay separate, so a relative factor keeps a non-uniform scale in proportion: (2, 1)
    // times 0.5 ends at (1, 0.5).
    endX_ = relative_ ? startX_ * scale_ : scale_;
    endY_ = relative_ ? startY_ * scale_ : scale_;
}

void ScaleTo::update(float progress) {
    target_->setScale(lerp(startX_, endX_, progress), lerp(startY_, endY_, progress));
}

ScaleBy* ScaleBy::create(float duration, float factor) {
    return autoreleased(new ScaleBy(duration, factor));
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float progress) {
    const float value = lerp(start_, end_, progress);
    // Rounds to nearest, as a plain cast would drop the fraction: 0 to 255 at progress 0.5 is
    // 127.5, stored as 128.
    target_->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration));
}

FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration));
}

DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration));
}

}  // namespace engine
