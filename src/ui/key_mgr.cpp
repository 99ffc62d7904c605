#include "ui/key_mgr.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"

KeyCallback::~KeyCallback() {
    if (joined_) LeaveKeyMgr();
}

bool KeyCallback::JoinKeyMgr() {
    CKeyMgr::Instance()->Join(this);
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

void CKeyMgr::onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event*) {
    dispatching_ = true;
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        // A listener that left during this delivery (its destructor may have
        // run) is not called again.
        KeyCallback* listener = *it;
        const bool left = std::any_of(
            pending_.begin(), pending_.end(),
            [listener](const JorLParam& p) { return p.callback == listener && p.act == LEAVE; });
        if (left) continue;
        if (listener->onKeyDown(static_cast<int>(code))) break;
    }
    dispatching_ = false;
    std::list<JorLParam> requests;
    requests.swap(pending_);
    for (const JorLParam& p : requests) {
        if (p.act == JOIN) {
            Join(p.callback);
        } else {
            Leave(p.callback);
        }
    }
}
