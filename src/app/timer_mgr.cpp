/*
 * Runs repeating timers from the engine's update. Each tick first advances the timers and collects
 * the due ones in fired_, then calls onTime for them. A listener's destructor removes it from
 * timers_ and blanks it in fired_, so a listener may be destroyed while the calls are under way.
 */
#include "app/timer_mgr.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/core/scheduler.h"

TimeCallback::~TimeCallback() {
    CTimerMgr::Instance()->forget(this);
}

bool CTimerMgr::TimerParam::Trigger(float dt) {
    elapsed += dt;
    if (elapsed >= interval) {
        // Keeps the overshoot so that the average pace holds: with interval 1, two steps of 0.75
        // fire once and leave 0.5. A step of 3 fires once and leaves 2 for the following ticks.
        elapsed -= interval;
        return true;
    }
    return false;
}

CTimerMgr* CTimerMgr::Instance() {
    static CTimerMgr s_Ins_;
    return &s_Ins_;
}

CTimerMgr::CTimerMgr() {
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, 1, false);
}

CTimerMgr::~CTimerMgr() {
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

bool CTimerMgr::addTimer(TimeCallback* listener, int id, float interval) {
    timers_[listener].push_back(TimerParam{id, interval, 0.0f});
    return true;
}

void CTimerMgr::delTimer(TimeCallback* listener, int id) {
    auto it = timers_.find(listener);
    if (it == timers_.end()) return;
    auto& list = it->second;
    auto pos =
        std::find_if(list.begin(), list.end(), [id](const TimerParam& t) { return t.id == id; });
    if (pos == list.end()) return;
    list.erase(pos);
    if (list.empty()) timers_.erase(it);
}

void CTimerMgr::delTimer(TimeCallback* listener) {
    timers_.erase(listener);
}

void CTimerMgr::forget(TimeCallback* listener) {
    delTimer(listener);
    // Blanked rather than erased, since tick may be stepping through fired_ by index.
    for (auto& f : fired_)
        if (f.first == listener) f.first = nullptr;
}

void CTimerMgr::update(float dt) {
    tick(dt);
}

void CTimerMgr::tick(float dt) {
    fired_.clear();
    // No listener is called during this walk, so onTime may later add or delete timers without
    // disturbing it. A firing already collected is still delivered after delTimer.
    for (auto& entry : timers_) {
        for (auto& timer : entry.second)
            if (timer.Trigger(dt)) fired_.emplace_back(entry.first, timer.id);
    }
    // By index: a listener destroyed during the calls blanks its entries.
    for (size_t i = 0; i < fired_.size(); ++i) {
        if (TimeCallback* listener = fired_[i].first) listener->onTime(fired_[i].second);
    }
}

int CTimerMgr::timerCount(TimeCallback* listener) const {
    auto it = timers_.find(listener);
    return it == timers_.end() ? 0 : static_cast<int>(it->second.size());
}
