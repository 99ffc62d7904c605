/*
 * Turns elapsed time into a frame index and hands the target a sprite frame only when that index
 * changes. The duration is taken from the Animation once, at construction, while frames, delay and
 * loops are read again on each advance.
 */
#include "engine/action/animate.h"

#include <cmath>

#include "engine/core/node.h"

namespace engine {

Animation* Animation::create(float delayPerFrame, unsigned loops) {
    return autoreleased(new Animation(delayPerFrame, loops));
}

double Animation::getDuration() const {
    // A loop count of 0 counts as one: 4 frames at 0.25 s last 1 s.
    return static_cast<double>(frames_.size()) * delayPerUnit_ * (loops_ == 0 ? 1 : loops_);
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    return autoreleased(new Animate(animation));
}

Animate::Animate(Animation* animation)
    : FiniteTimeAction(animation->getDuration()), animation_(animation) {}

void Animate::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    frameTarget_ = dynamic_cast<FrameTarget*>(target);
    // Matches no index, so the first advance sets a frame even after a rerun.
    shown_ = -1;
}

void Animate::stop() {
    frameTarget_ = nullptr;
    FiniteTimeAction::stop();
}

void Animate::advanceTo(double time) {
    const std::vector<SpriteFrame*>& frames = animation_->getFrames();
    if (!frameTarget_ || frames.empty()) return;
    const long count = static_cast<long>(frames.size());
    const long loops = animation_->getLoops() == 0 ? 1 : animation_->getLoops();
    const long last = count * loops - 1;
    const double delay = animation_->getDelayPerUnit();
    long index = last;
    if (!reaches(time) && delay > 0) {
        // With 3 frames, 2 loops and a 0.5 s delay, time 2.0 gives index 4, which is frame 4 % 3 =
        // 1.
        index = static_cast<long>(std::floor((time + kTimeEpsilon) / delay));
        if (index > last) index = last;
    }
    if (index == shown_) return;
    shown_ = index;
    frameTarget_->setSpriteFrame(frames[static_cast<std::size_t>(index % count)]);
}

}  // namespace engine
