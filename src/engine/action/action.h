// The base classes of everything a node can run.
#pragma once

#include "engine/core/ref.h"

namespace engine {

class Node;

// An Action changes its target over time. Node::runAction hands it to the
// ActionManager, which calls startWithTarget at once and step once per frame
// until isDone, then stop. An action instance runs on one target at a time;
// after it has stopped it may be run again.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Samples start values from target and resets the action's clock.
    virtual void startWithTarget(Node* target);
    // Ends the action where it is and forgets the target. Composite actions
    // stop their running child. Safe to call from inside the action's own step
    // (a callback that stops its own sequence): the step returns at once.
    virtual void stop();
    // Advances by dt seconds (top-level actions only).
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;

private:
    int tag_ = kInvalidTag;
};

// An action with a fixed duration in seconds. Time is kept in double and an
// action counts as complete once its accumulated time is within kTimeEpsilon
// of its duration; it then ends exactly on its target values. A 0.8 s action
// stepped at 1/60 s completes on its 48th step.
class FiniteTimeAction : public Action {
public:
    static constexpr double kTimeEpsilon = 1e-6;

    float getDuration() const { return static_cast<float>(duration_); }
    // The duration as kept, in double.
    double getDurationSeconds() const { return duration_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

    // Puts the action in its state `time` seconds after its start
    // (0 <= time <= duration). Composite actions drive their children with it;
    // time never goes backwards between two starts.
    virtual void advanceTo(double time) = 0;
    // True once time has reached the duration (with kTimeEpsilon).
    bool reaches(double time) const { return time + kTimeEpsilon >= duration_; }

protected:
    explicit FiniteTimeAction(double duration) : duration_(duration < 0 ? 0 : duration) {}

    double duration_;
    double elapsed_ = 0.0;
    bool done_ = false;
};

}  // namespace engine
