// Actions that take no time: they act once, when their moment comes.
#pragma once

#include <functional>

#include "engine/action/action.h"
#include "engine/core/geometry.h"

namespace engine {

// Base of the zero-duration actions: execute() runs once per start, on the
// first advance (at once when run alone, at its place in a Sequence).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void advanceTo(double time) override;

protected:
    ActionInstant() : FiniteTimeAction(0.0) {}
    virtual void execute() = 0;

private:
    bool executed_ = false;
};

// Calls a function. The function may stop the actions of any node (its own
// target's included) and run new ones.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> func);

protected:
    explicit CallFunc(std::function<void()> func) : func_(std::move(func)) {}
    void execute() override;

private:
    std::function<void()> func_;
};

// Calls a function with the target.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> func);

protected:
    explicit CallFuncN(std::function<void(Node*)> func) : func_(std::move(func)) {}
    void execute() override;

private:
    std::function<void(Node*)> func_;
};

// Sets the target's position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);

protected:
    explicit Place(const Vec2& position) : position_(position) {}
    void execute() override;

private:
    Vec2 position_;
};

// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();

protected:
    void execute() override;
};

// Makes the target invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();

protected:
    void execute() override;
};

}  // namespace engine
