/*
 * Passes each released key down a list of raw listener pointers, stopping at the first that
 * consumes it. The list must not change while it is being walked, so joins and leaves made during
 * a delivery are queued and replayed afterwards in the order they were asked for. Destroyed
 * listeners are noted separately, by address, because a queued leave alone would not stop the
 * running loop from calling them.
 */
#include "ui/key_mgr.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"

KeyCallback::~KeyCallback() {
    // During a delivery this only queues the address of a dying object; the replay compares that
    // address and does not call through it.
    if (joined_) LeaveKeyMgr();
    // Also when it had left already: a delivery under way may still hold it.
    CKeyMgr::Forget(this);
}

bool KeyCallback::JoinKeyMgr() {
    CKeyMgr::Instance()->Join(this);
    // The flag records the wish at once, even when the list itself changes only after the
    // delivery.
    joined_ = true;
    return true;
}

bool KeyCallback::LeaveKeyMgr() {
    CKeyMgr::Instance()->Leave(this);
    joined_ = false;
    return false;
}

CKeyMgr* CKeyMgr::Instance() {
    static CKeyMgr s_Ins_;
    return &s_Ins_;
}

CKeyMgr::CKeyMgr() {
    keyboardListener_ = engine::EventListenerKeyboard::create();
    // The handler captures this, so the destructor has to take the listener off the dispatcher
    // before the manager goes away.
    keyboardListener_->onKeyReleased = [this](engine::EventKeyboard::KeyCode code,
                                              engine::Event* event) { onKeyReleased(code, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        keyboardListener_.get(), 1);
}

CKeyMgr::~CKeyMgr() {
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(
        keyboardListener_.get());
}

void CKeyMgr::Join(KeyCallback* callback) {
    if (dispatching_) {
        pending_.push_back(JorLParam{callback, JOIN});
    } else {
        // Inserting at the front is what makes the newest listener the first to be asked.
        listeners_.push_front(callback);
    }
}

void CKeyMgr::Leave(KeyCallback* callback) {
    if (dispatching_) {
        pending_.push_back(JorLParam{callback, LEAVE});
        return;
    }
    auto it = std::find(listeners_.begin(), listeners_.end(), callback);
    if (it != listeners_.end()) listeners_.erase(it);
}

void CKeyMgr::Forget(KeyCallback* callback) {
    // Outside a delivery nothing needs recording, as the leave has already taken effect on the
    // list.
    if (delivering_) delivering_->destroyed_.push_back(callback);
}

void CKeyMgr::onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event*) {
    // While this is set, Join() and Leave() do not touch the list, which keeps the loop's iterator
    // valid.
    dispatching_ = true;
    delivering_ = this;
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        // A listener that left during this delivery is still called (its
        // removal waits for the end); one destroyed meanwhile is not.
        KeyCallback* listener = *it;
        if (std::find(destroyed_.begin(), destroyed_.end(), listener) != destroyed_.end()) continue;
        if (listener->onKeyDown(static_cast<int>(code))) break;
    }
    // Cleared before the replay; otherwise the Join() and Leave() calls below would queue their
    // requests again instead of carrying them out.
    dispatching_ = false;
    delivering_ = nullptr;
    std::list<JorLParam> requests;
    requests.swap(pending_);
    std::vector<KeyCallback*> destroyed;
    destroyed.swap(destroyed_);
    for (const JorLParam& p : requests) {
        const bool gone =
            std::find(destroyed.begin(), destroyed.end(), p.callback) != destroyed.end();
        if (p.act == JOIN) {
            if (!gone) Join(p.callback);
        } else {
            Leave(p.callback);
        }
    }
    // A destroyed listener leaves whatever it asked for: no entry may outlive it.
    for (KeyCallback* callback : destroyed) listeners_.remove(callback);
}
