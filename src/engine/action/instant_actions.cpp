/*
 * Runs one effect per start: ActionInstant decides when, and its subclasses supply the effect, a
 * function call or a change to the target.
 */
#include "engine/action/instant_actions.h"

#include "engine/core/node.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    executed_ = false;
}

void ActionInstant::advanceTo(double) {
    if (executed_ || !target_) return;
    // Both flags are set before execute(), so a nested advance returns at once and a restart made
    // by the callback is not overwritten afterwards.
    executed_ = true;
    done_ = true;
    execute();
}

CallFunc* CallFunc::create(std::function<void()> func) {
    return autoreleased(new CallFunc(std::move(func)));
}

void CallFunc::execute() {
    if (func_) func_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> func) {
    return autoreleased(new CallFuncN(std::move(func)));
}

void CallFuncN::execute() {
    if (func_) func_(target_);
}

Place* Place::create(const Vec2& position) {
    return autoreleased(new Place(position));
}

void Place::execute() {
    target_->setPosition(position_);
}

Show* Show::create() {
    return autoreleased(new Show());
}

void Show::execute() {
    target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}

void Hide::execute() {
    target_->setVisible(false);
}

}  // namespace engine
