// Repeating timers with numeric ids, driven by the engine's frame clock.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "engine/core/ref.h"

// TimeCallback is a timer listener. Its destructor removes all of its timers,
// so a destroyed listener is never called.
class TimeCallback {
public:
    virtual ~TimeCallback();
    virtual void onTime(int id) = 0;
};

// CTimerMgr gives listeners repeating timers with an id and an interval in
// seconds. Each frame it first collects the timers that are due (at most one
// firing per timer per frame; the remainder of a long frame is carried into
// the following frames) and then calls the listeners, so a listener may add
// and remove timers from onTime: the change applies from the next frame, and a
// timer removed during the calls still gets the call collected for it, unless
// its listener was destroyed meanwhile. The manager ticks on every engine
// frame (scheduler priority 1) from its first use to process exit. Main
// thread only.
class CTimerMgr : public engine::Ref {
public:
    struct TimerParam {
        int id;
        float interval;
        float elapsed;
        // Adds dt; when the interval is reached, takes it off and returns true.
        bool Trigger(float dt);
    };

    static CTimerMgr* Instance();
    ~CTimerMgr() override;

    // A new timer; an id the listener already has makes a second, independent
    // timer. Always true.
    bool addTimer(TimeCallback* listener, int id, float interval);
    // Removes the first timer with that id.
    void delTimer(TimeCallback* listener, int id);
    // Removes all the listener's timers.
    void delTimer(TimeCallback* listener);

    virtual void update(float dt);
    // Advances every timer by dt seconds and calls the listeners that are due.
    virtual void tick(float dt);

    // The number of timers the listener has.
    int timerCount(TimeCallback* listener) const;

private:
    friend class TimeCallback;
    CTimerMgr();
    // The listener is being destroyed: no timer, and no call still due.
    void forget(TimeCallback* listener);

    std::map<TimeCallback*, std::vector<TimerParam>> timers_;
    std::vector<std::pair<TimeCallback*, int>> fired_;
};
