/*
 * Drives child actions from the clock of their parent: one after another, side by side, or one
 * child over and over. The parent starts a child, advances it with a time local to that child and,
 * once the duration is reached, advances it to exactly that duration and stops it. A child's
 * callback may stop the parent in the middle of this, which nulls target_, so target_ is tested
 * again after a child completes.
 */
#include "engine/action/composite_actions.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<RefPtr<FiniteTimeAction>> collect(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    for (FiniteTimeAction* a : actions)
        if (a) out.emplace_back(a);
    return out;
}
}  // namespace

// --- Sequence ------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> list = collect(actions);
    double total = 0.0;
    for (const auto& a : list) total += a->getDurationSeconds();
    return autoreleased(new Sequence(std::move(list), total));
}

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, double duration)
    : FiniteTimeAction(duration), actions_(std::move(actions)) {
    // Children of 1, 0 and 2 s get the start times 0, 1 and 1.
    double start = 0.0;
    for (const auto& a : actions_) {
        starts_.push_back(start);
        start += a->getDurationSeconds();
    }
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // No child is started here. Each starts when its turn comes, so it samples the values its
    // predecessor left on the target.
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    currentStarted_ = false;
    // Past the end, so a later advance does nothing until the next start.
    current_ = actions_.size();
    FiniteTimeAction::stop();
}

void Sequence::advanceTo(double time) {
    while (current_ < actions_.size()) {
        if (!target_) return;  // stopped from inside a child
        FiniteTimeAction* child = actions_[current_].get();
        if (!currentStarted_) {
            child->startWithTarget(target_);
            currentStarted_ = true;
        }
        // With children of 1 s and 2 s, time 1.5 completes the first and gives the second a local
        // time of 0.5.
        const double local = time - starts_[current_];
        if (!child->reaches(local)) {
            // The previous child may complete up to kTimeEpsilon early, which makes local slightly
            // negative here.
            child->advanceTo(std::max(0.0, local));
            return;
        }
        child->advanceTo(child->getDurationSeconds());
        // The sequence's own stop has already stopped the child and reset the position, so neither
        // may be touched again.
        if (!target_) return;
        child->stop();
        currentStarted_ = false;
        ++current_;
    }
}

// --- Spawn -------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> list = collect(actions);
    double longest = 0.0;
    for (const auto& a : list) longest = std::max(longest, a->getDurationSeconds());
    return autoreleased(new Spawn(std::move(list), longest));
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, double duration)
    : FiniteTimeAction(duration), actions_(std::move(actions)), finished_(actions_.size(), false) {}

void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    std::fill(finished_.begin(), finished_.end(), false);
    // All children start before the first one is advanced, so they sample the target in the same
    // state.
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) {
            // Set before the call, so a nested stop does not stop this child a second time.
            finished_[i] = true;
            actions_[i]->stop();
        }
    FiniteTimeAction::stop();
}

void Spawn::advanceTo(double time) {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!target_) return;
        if (finished_[i]) continue;
        FiniteTimeAction* child = actions_[i].get();
        if (!child->reaches(time)) {
            child->advanceTo(time);
            continue;
        }
        child->advanceTo(child->getDurationSeconds());
        if (!target_) return;
        finished_[i] = true;
        child->stop();
    }
}

// --- Repeat ------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    return autoreleased(new Repeat(action, times));
}

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : FiniteTimeAction(action->getDurationSeconds() * times), inner_(action), times_(times) {}

void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    completed_ = 0;
    innerRunning_ = false;
}

void Repeat::stop() {
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    completed_ = times_;
    FiniteTimeAction::stop();
}

void Repeat::advanceTo(double time) {
    const double d = inner_->getDurationSeconds();
    // A child of zero duration goes through all its runs in one advance, with times_ as the limit.
    while (completed_ < times_) {
        if (!target_) return;
        if (!innerRunning_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
        // With a 0.5 s child, time 1.2 falls in the third run: 1.2 - 2 * 0.5 = 0.2.
        const double local = time - completed_ * d;
        if (!inner_->reaches(local)) {
            inner_->advanceTo(std::max(0.0, local));
            return;
        }
        inner_->advanceTo(d);
        if (!target_) return;
        inner_->stop();
        innerRunning_ = false;
        ++completed_;
    }
}

// --- RepeatForever -------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) return nullptr;
    return autoreleased(new RepeatForever(action));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // The inner action is started together with this one, so a set target_ also means there is a
    // child to stop.
    if (target_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    const double d = inner_->getDurationSeconds();
    elapsed_ += dt;
    // A run too short to measure completes once per frame, or this would spin.
    const bool instant = d <= FiniteTimeAction::kTimeEpsilon;
    // Several runs can end in one frame: with a 0.25 s child, an elapsed_ of 0.625 completes two
    // runs and leaves 0.125 for the third.
    while (true) {
        if (!inner_->reaches(elapsed_)) {
            inner_->advanceTo(elapsed_);
            return;
        }
        inner_->advanceTo(d);
        if (!target_) return;
        inner_->stop();
        // Leftovers under the tolerance are rounding of the frame time (1/60 s
        // is not exact in float); carrying them would add up over many runs.
        elapsed_ = instant ? 0.0 : elapsed_ - d;
        if (elapsed_ < FiniteTimeAction::kTimeEpsilon) elapsed_ = 0.0;
        // Started even when the frame's work ends here, so the next step finds the inner action
        // ready to advance.
        inner_->startWithTarget(target_);
        if (instant) return;
    }
}

}  // namespace engine
