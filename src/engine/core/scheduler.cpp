/*
 * Keeps per-frame updates and timers in two lists and walks both once per tick. Updates are sorted
 * and also found by target through a map; timers stay in scheduling order and are searched one by
 * one. While ticking_ is set neither list changes length: removal only marks an entry, and new
 * entries wait in the added lists. At the end of the tick update merges the waiting entries and
 * compact frees the marked ones; outside a tick both happen at once.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Same tolerance as the actions. Frame times and intervals arrive as floats
// and are summed in double, so frames that should just meet an interval can
// land a rounding step short of it (or over it): within the tolerance, far
// below any frame, the interval counts as met on that frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Order numbers are unique, so equal priorities keep scheduling order: with (0, 4) and (5, 2)
// present as (priority, order), (0, 7) lands between them.
void Scheduler::insertUpdate(std::unique_ptr<Update> entry) {
    auto pos = std::upper_bound(
        updates_.begin(), updates_.end(), entry,
        [](const std::unique_ptr<Update>& l, const std::unique_ptr<Update>& r) {
            return l->priority != r->priority ? l->priority < r->priority : l->order < r->order;
        });
    updates_.insert(pos, std::move(entry));
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused,
                               std::function<void(float)> callback) {
    unscheduleUpdate(target);
    auto entry = std::make_unique<Update>(
        Update{target, priority, nextOrder_++, paused, false, std::move(callback)});
    // The map knows the entry even while it waits in the added list, so it can be paused or
    // unscheduled within the same tick. The raw pointer stays valid because later moves transfer
    // the unique_ptr, not the Update.
    updateByTarget_[target] = entry.get();
    // Inserting mid-tick could push the running update one slot on, and the index loop would then
    // call it twice.
    if (ticking_) {
        addedUpdates_.push_back(std::move(entry));
    } else {
        insertUpdate(std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = updateByTarget_.find(target);
    if (it == updateByTarget_.end()) return;
    it->second->removed = true;
    updateByTarget_.erase(it);
    needsCompact_ = true;
    if (!ticking_) compact();
}

bool Scheduler::hasUpdate(void* target) const {
    return updateByTarget_.count(target) != 0;
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, void* target) const {
    for (const auto& t : timers_)
        if (!t->removed && t->target == target && t->key == key) return t.get();
    for (const auto& t : addedTimers_)
        if (!t->removed && t->target == target && t->key == key) return t.get();
    return nullptr;
}

void Scheduler::schedule(std::function<void(float)> callback, void* target, float interval,
                         unsigned repeat, float delay, bool paused, const std::string& key) {
    unschedule(key, target);
    auto timer = std::make_unique<Timer>(Timer{target, key, std::max(0.0f, interval), 0.0,
                                               std::max(0.0f, delay), repeat, 0, paused, false,
                                               std::move(callback)});
    if (ticking_) {
        addedTimers_.push_back(std::move(timer));
    } else {
        timers_.push_back(std::move(timer));
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* timer = findTimer(key, target)) {
        timer->removed = true;
        needsCompact_ = true;
        if (!ticking_) compact();
    }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return findTimer(key, target) != nullptr;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = updateByTarget_.find(target);
    if (it != updateByTarget_.end()) {
        it->second->removed = true;
        updateByTarget_.erase(it);
        needsCompact_ = true;
    }
    for (auto* list : {&timers_, &addedTimers_})
        for (auto& t : *list)
            if (t->target == target && !t->removed) {
                t->removed = true;
                needsCompact_ = true;
            }
    if (!ticking_ && needsCompact_) compact();
}

void Scheduler::pauseTarget(void* target) {
    auto it = updateByTarget_.find(target);
    if (it != updateByTarget_.end()) it->second->paused = true;
    for (auto* list : {&timers_, &addedTimers_})
        for (auto& t : *list)
            if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = updateByTarget_.find(target);
    if (it != updateByTarget_.end()) it->second->paused = false;
    for (auto* list : {&timers_, &addedTimers_})
        for (auto& t : *list)
            if (t->target == target) t->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    auto it = updateByTarget_.find(target);
    // An update's flag answers alone; without one, the first live timer's does. A target with no
    // entries counts as not paused.
    if (it != updateByTarget_.end()) return it->second->paused;
    for (auto* list : {&timers_, &addedTimers_})
        for (auto& t : *list)
            if (t->target == target && !t->removed) return t->paused;
    return false;
}

// Must not run during a tick: it could destroy the callback being executed and would shift the
// indexes update is walking. The added lists are left out because update drops their marked
// entries itself.
void Scheduler::compact() {
    needsCompact_ = false;
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                  [](const std::unique_ptr<Update>& u) { return u->removed; }),
                   updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const std::unique_ptr<Timer>& t) { return t->removed; }),
                  timers_.end());
}

void Scheduler::update(float dt) {
    ticking_ = true;
    // Index loops: callbacks may append (to the added lists) but never erase.
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        Update* u = updates_[i].get();
        if (u->removed || u->paused) continue;
        // Entries removed during the tick are only marked, so the callback
        // stays alive while it runs even if it unschedules itself.
        u->callback(dt);
    }
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = timers_[i].get();
        if (t->removed || t->paused) continue;
        t->elapsed += dt;
        // A delay replaces the interval for the first call only: delay 2 and interval 0.5 come due
        // at 2, 2.5 and 3. Without a delay the first call waits one full interval.
        const double due = (t->fired == 0 && t->delay > 0) ? t->delay : t->interval;
        if (t->elapsed + kTimeEpsilon < due) continue;
        // Keeps the excess: with interval 0.5, a 1.2 s frame fires once and leaves 0.7, so the
        // next frame fires again. The clamp covers a call let through by the tolerance, when
        // elapsed is just below due.
        t->elapsed = due > 0 ? std::max(0.0, t->elapsed - due) : 0.0;
        ++t->fired;
        // repeat + 1 calls in all; kRepeatForever never runs out.
        if (t->repeat != kRepeatForever && t->fired > t->repeat) {
            // Marked before the last call, so the callback already finds its key free and may
            // schedule it again.
            t->removed = true;
            needsCompact_ = true;
        }
        t->callback(t->interval > 0 ? static_cast<float>(t->interval) : dt);
    }
    ticking_ = false;
    // Entries both added and removed within the tick are not merged; clear destroys them.
    for (auto& u : addedUpdates_)
        if (!u->removed) insertUpdate(std::move(u));
    addedUpdates_.clear();
    for (auto& t : addedTimers_)
        if (!t->removed) timers_.push_back(std::move(t));
    addedTimers_.clear();
    if (needsCompact_) compact();
}

}  // namespace engine
