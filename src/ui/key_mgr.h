// One owner at a time for the back key: the newest listener that wants it.
#pragma once

#include <list>
#include <vector>

#include "engine/core/ref.h"
#include "engine/event/event_keyboard.h"

namespace engine {
class Event;
class EventListenerKeyboard;
}  // namespace engine

// KeyCallback is a key listener with a flag that says whether it has joined
// the key manager; its destructor leaves when still joined.
class KeyCallback {
public:
    virtual ~KeyCallback();
    // Returns true when the key is consumed; code is the engine's key code
    // (6 is the back key).
    virtual bool onKeyDown(int code) = 0;

    // Joins the manager (deferred while a key is being delivered). Returns true.
    bool JoinKeyMgr();
    // Leaves the manager (deferred while a key is being delivered); the flag
    // turns false at once. Returns false.
    bool LeaveKeyMgr();
    bool IsJoinedKeyMgr() const { return joined_; }

private:
    bool joined_ = false;
};

// CKeyMgr owns one engine keyboard listener (fixed priority 1) and hands every
// released key to its listeners, newest first, until one consumes it. Joins
// and leaves asked for while a key is being delivered wait until the delivery
// is over, so a listener may end its scene, and leave, from inside its own
// onKeyDown; one that left during a delivery is still called in it, as it is
// still in the list until the delivery ends. Only a listener destroyed during
// the delivery is skipped, and every entry of it is dropped at the end.
// Main thread only.
class CKeyMgr {
public:
    enum ACT { JOIN = 0, LEAVE = 1 };
    struct JorLParam {
        KeyCallback* callback;
        ACT act;
    };

    static CKeyMgr* Instance();
    ~CKeyMgr();

    // Puts the callback at the front; a callback joined twice is called twice.
    void Join(KeyCallback* callback);
    // Removes the first occurrence; nothing when absent.
    void Leave(KeyCallback* callback);
    // The engine's released-key handler.
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event);

    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    // Called by a KeyCallback as it is destroyed: when a key is being
    // delivered, the callback is neither called nor joined again afterwards.
    static void Forget(KeyCallback* callback);

private:
    CKeyMgr();

    // The manager delivering a key right now, or null.
    static inline CKeyMgr* delivering_ = nullptr;
    std::vector<KeyCallback*> destroyed_;

    std::list<KeyCallback*> listeners_;
    engine::RefPtr<engine::EventListenerKeyboard> keyboardListener_;
    bool dispatching_ = false;
    std::list<JorLParam> pending_;
};
