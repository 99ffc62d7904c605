// Per-frame updates and interval callbacks.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// The Scheduler runs, once per frame (Director::drawScene):
//   1. per-frame updates, ascending priority, then in order of scheduling;
//   2. interval callbacks, in order of scheduling.
// Entries belong to a target, any object address; a target has at most one
// update, and at most one callback per key. Pausing a target pauses the
// entries it has (later entries take their own `paused` argument); paused
// entries are skipped and their time stands still.
//
// Changes during a tick are safe: an entry removed during the tick is not
// called again (not even later in the same tick) and is freed after it; an
// entry added during the tick first runs in the next one. Callers must remove
// a target's entries before the target dies (Node does this itself).
class Scheduler {
public:
    // The ActionManager's update runs before every other update.
    static constexpr int kActionPriority = INT_MIN;
    static constexpr unsigned kRepeatForever = UINT_MAX - 1;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Advances everything by dt seconds.
    void update(float dt);

    // Replaces the target's update if it has one (new priority, new callback).
    void scheduleUpdate(void* target, int priority, bool paused,
                        std::function<void(float)> callback);
    // For objects with an `update(float)` member.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate(static_cast<void*>(target), priority, paused,
                       [target](float dt) { target->update(dt); });
    }
    void unscheduleUpdate(void* target);
    bool hasUpdate(void* target) const;

    // Calls callback after `delay` seconds and then every `interval` seconds,
    // repeat + 1 times in all (kRepeatForever: until unscheduled). Interval 0
    // means every frame. Time carries over: a callback fires at most once per
    // frame, and a long frame is caught up on the following ones. The callback
    // gets the interval (the frame time when the interval is 0). An entry with
    // the same target and key is replaced.
    void schedule(std::function<void(float)> callback, void* target, float interval,
                  unsigned repeat, float delay, bool paused, const std::string& key);
    void schedule(std::function<void(float)> callback, void* target, float interval, bool paused,
                  const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;
    // The update and every callback of the target.
    void unscheduleAllForTarget(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

private:
    struct Update {
        void* target;
        int priority;
        std::uint64_t order;
        bool paused;
        bool removed;
        std::function<void(float)> callback;
    };
    struct Timer {
        void* target;
        std::string key;
        double interval;
        double elapsed;
        double delay;
        unsigned repeat;
        unsigned fired;
        bool paused;
        bool removed;
        std::function<void(float)> callback;
    };

    void insertUpdate(std::unique_ptr<Update> entry);
    void compact();
    Timer* findTimer(const std::string& key, void* target) const;

    std::vector<std::unique_ptr<Update>> updates_;  // sorted by (priority, order)
    std::unordered_map<void*, Update*> updateByTarget_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Update>> addedUpdates_;  // during a tick
    std::vector<std::unique_ptr<Timer>> addedTimers_;
    std::uint64_t nextOrder_ = 0;
    bool ticking_ = false;
    bool needsCompact_ = false;
};

}  // namespace engine
