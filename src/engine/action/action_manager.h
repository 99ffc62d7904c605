// Steps every running action once per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Action;
class Node;

// The ActionManager holds the running actions of every node, in the order
// their targets first got one and, per target, the order they were run. Each
// frame (the scheduler calls update first of all) it steps every action of
// every unpaused target; finished actions are stopped and released.
//
// Callbacks may run and stop actions freely: an action added during an update
// gets its first step in the next frame, a stopped action is never stepped
// again, and the action and target being stepped are retained for the step.
// The manager does not own targets: a node removes its actions when it dies.
//
// Running, finishing and stopping actions allocates nothing once the manager
// has seen as many targets at a time as it holds now: a target's record is
// kept for the next target that runs an action, and the index by target is a
// sorted array, so a piece that stops and restarts its actions every step (a
// walking animal) costs the heap nothing.
class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains action and starts it on target.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Entry {
        Node* target;
        std::vector<Action*> actions;  // retained; null once removed
        std::vector<std::uint64_t> addedInTick;
        bool paused;
        bool removed;
    };

    using Index = std::vector<std::pair<const Node*, Entry*>>;

    Entry* find(const Node* target) const;
    Index::const_iterator lowerBound(const Node* target) const;
    void forget(const Node* target);
    void removeAt(Entry* entry, std::size_t index);
    void compact();

    std::vector<Entry*> entries_;               // in the order their targets got one
    Index byTarget_;                            // sorted by target
    std::vector<std::unique_ptr<Entry>> made_;  // every record, live or spare
    std::vector<Entry*> spare_;
    std::uint64_t tick_ = 0;
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace engine
