// Actions made of other actions: in turn, together, repeated.
#pragma once

#include <vector>

#include "engine/action/action.h"
#include "engine/core/ref.h"

namespace engine {

// Runs its actions one after the other; its duration is their sum. Children
// that complete within one frame all complete in that frame, in order, each
// exactly on its end values (instant children run exactly once). A child whose
// callback stops the sequence ends the frame's work there: later children do
// not run. The sequence retains its children.
class Sequence : public FiniteTimeAction {
public:
    // Null entries are skipped (so a trailing nullptr is harmless).
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Actions>
    static Sequence* create(FiniteTimeAction* first, Actions... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double time) override;

protected:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, double duration);

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<double> starts_;  // start time of each child
    std::size_t current_ = 0;     // the child being advanced
    bool currentStarted_ = false;
};

// Runs its actions at the same time; its duration is the longest one's. Each
// child completes (exactly on its end values) when the time reaches its own
// duration; children are advanced in the order given.
class Spawn : public FiniteTimeAction {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Actions>
    static Spawn* create(FiniteTimeAction* first, Actions... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double time) override;

protected:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, double duration);

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
};

// Runs an action `times` times in a row (restarting it from its start values
// each time); duration = times x the action's.
class Repeat : public FiniteTimeAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double time) override;

protected:
    Repeat(FiniteTimeAction* action, unsigned times);

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
};

// Runs an action again and again until stopped. Time left over when one run
// completes goes to the next, so runs do not drift. An inner action of zero
// duration runs once per frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

protected:
    explicit RepeatForever(FiniteTimeAction* action) : inner_(action) {}

private:
    RefPtr<FiniteTimeAction> inner_;
    double elapsed_ = 0.0;  // within the current run
};

}  // namespace engine
