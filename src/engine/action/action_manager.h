// Steps every running action once per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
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

    Entry* find(const Node* target) const;
    void removeAt(Entry* entry, std::size_t index);
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> byTarget_;
    std::uint64_t tick_ = 0;
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace engine
