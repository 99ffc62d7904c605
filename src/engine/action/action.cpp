/*
 * Keeps an action's target and turns frame steps of timed actions into an elapsed time for
 * advanceTo.
 */
#include "engine/action/action.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    done_ = false;
}

void FiniteTimeAction::step(float dt) {
    if (done_) return;
    elapsed_ += dt;
    if (reaches(elapsed_)) {
        // Overshoot is cut off, so advanceTo gets exactly the duration last.
        elapsed_ = duration_;
        done_ = true;
    }
    advanceTo(elapsed_);
}

}  // namespace engine
