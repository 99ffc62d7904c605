/*
 * Keeps one record per target with its running actions and steps them frame by frame. Live records
 * are reached two ways, through entries_ for the update order and byTarget_ for lookup by node,
 * and the two must agree. Removal only nulls slots and marks records; compact then closes the gaps
 * and moves empty records to spare_, at once outside an update, otherwise at its end. This delay
 * keeps the loop indexes in update valid while callbacks add and remove actions.
 */
#include "engine/action/action_manager.h"

#include <algorithm>

#include "engine/action/action.h"
#include "engine/core/node.h"

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
}

// Gives the place of target in the sorted index or, if it has none, the place where inserting it
// keeps the order.
ActionManager::Index::const_iterator ActionManager::lowerBound(const Node* target) const {
    return std::lower_bound(
        byTarget_.begin(), byTarget_.end(), target,
        [](const std::pair<const Node*, Entry*>& e, const Node* t) { return e.first < t; });
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = lowerBound(target);
    return it != byTarget_.end() && it->first == target ? it->second : nullptr;
}

// Drops the lookup pair only. The record stays in entries_ until compact, so a target that runs an
// action in the meantime gets a fresh record.
void ActionManager::forget(const Node* target) {
    auto it = lowerBound(target);
    if (it != byTarget_.end() && it->first == target) byTarget_.erase(it);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* entry = find(target);
    if (!entry) {
        if (spare_.empty()) {
            made_.push_back(std::make_unique<Entry>());
            spare_.push_back(made_.back().get());
        }
        entry = spare_.back();
        spare_.pop_back();
        entry->target = target;
        // A record removed as a whole comes back with its nulled slots still in it, since compact
        // skips it, so both lists are emptied here.
        entry->actions.clear();
        entry->addedInTick.clear();
        // The paused argument counts for a new record only; a target that already has one keeps
        // its state.
        entry->paused = paused;
        entry->removed = false;
        entries_.push_back(entry);
        byTarget_.insert(lowerBound(target), {target, entry});
    }
    action->retain();
    entry->actions.push_back(action);
    // Stamped with the tick it arrived in: an action added while this tick's
    // update runs waits for the next one.
    entry->addedInTick.push_back(updating_ ? tick_ : 0);
    action->startWithTarget(target);
}

void ActionManager::removeAt(Entry* entry, std::size_t index) {
    Action* action = entry->actions[index];
    // The slot is nulled before stop and release, so calls made from there no longer find the
    // action, and the other slots keep their indexes.
    entry->actions[index] = nullptr;
    needsCompact_ = true;
    action->stop();
    action->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // A stopped action has a null target, which is not in the index, so nothing happens. A child
    // of a composite action matches no slot and runs on.
    Entry* entry = find(action->getTarget());
    if (!entry) return;
    for (std::size_t i = 0; i < entry->actions.size(); ++i)
        if (entry->actions[i] == action) {
            removeAt(entry, i);
            break;
        }
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (std::size_t i = 0; i < entry->actions.size(); ++i)
        if (entry->actions[i] && entry->actions[i]->getTag() == tag) {
            removeAt(entry, i);
            break;
        }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    // The entry goes too: its target may be on its way out (~Node calls this).
    forget(target);
    // Marked before the actions are stopped, so an update that is stepping this record leaves it
    // after the current action.
    entry->removed = true;
    entry->target = nullptr;
    needsCompact_ = true;
    for (std::size_t i = 0; i < entry->actions.size(); ++i)
        if (entry->actions[i]) removeAt(entry, i);
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    // Each call erases the front pair, so the front is read anew instead of keeping an iterator.
    while (!byTarget_.empty())
        removeAllActionsFromTarget(const_cast<Node*>(byTarget_.front().first));
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const Entry* entry = find(target))
        for (Action* a : entry->actions)
            if (a && a->getTag() == tag) return a;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Entry* entry = find(target);
    if (!entry) return 0;
    return static_cast<std::size_t>(
        std::count_if(entry->actions.begin(), entry->actions.end(), [](Action* a) { return a; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* entry = find(target)) entry->paused = false;
}

void ActionManager::compact() {
    needsCompact_ = false;
    for (Entry* entry : entries_) {
        if (entry->removed) continue;
        // Live slots move to the front in order, actions and stamps together: {A, null, B} becomes
        // {A, B} with out = 2.
        std::size_t out = 0;
        for (std::size_t i = 0; i < entry->actions.size(); ++i) {
            if (!entry->actions[i]) continue;
            entry->actions[out] = entry->actions[i];
            entry->addedInTick[out] = entry->addedInTick[i];
            ++out;
        }
        entry->actions.resize(out);
        entry->addedInTick.resize(out);
        if (out == 0) {
            forget(entry->target);
            entry->removed = true;
        }
    }
    auto keep = entries_.begin();
    for (Entry* entry : entries_) {
        if (entry->removed)
            spare_.push_back(entry);
        else
            *keep++ = entry;
    }
    entries_.erase(keep, entries_.end());
}

void ActionManager::update(float dt) {
    // Raised before any step, so it is at least 1 here and does not match the stamp 0 of actions
    // added between updates.
    ++tick_;
    updating_ = true;
    // Entries and action slots are only appended or nulled during the update;
    // compaction waits until it is over.
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        // A callback may append to entries_ and move its storage, so the record is fetched by
        // index; the record itself stays where it is.
        Entry* entry = entries_[e];
        if (entry->removed || entry->paused) continue;
        // Held in a local because a removal during the step nulls entry->target, and the release
        // below still needs the node.
        Node* target = entry->target;
        target->retain();
        for (std::size_t i = 0; i < entry->actions.size(); ++i) {
            if (entry->removed || entry->paused) break;
            Action* action = entry->actions[i];
            if (!action || entry->addedInTick[i] == tick_) continue;
            action->retain();
            action->step(dt);
            // The step may have stopped it (its slot is then null already).
            if (entry->actions[i] == action && action->isDone()) removeAt(entry, i);
            action->release();
        }
        target->release();
    }
    updating_ = false;
    if (needsCompact_) compact();
}

}  // namespace engine
