// Numbered messages from the host, delivered to the listeners that asked for them.
#pragma once

#include <map>
#include <string>

// CMessageNotify is a listener of host messages. It has no virtual destructor:
// listeners are owned elsewhere and leave the manager themselves (the
// protected one keeps anyone from deleting through this interface).
class CMessageNotify {
public:
    // Returns true when the message is handled; dispatching then stops.
    virtual bool OnMessageZ(int id, int param, const std::string& text) = 0;

protected:
    ~CMessageNotify() = default;
};

// CMessageMgr hands each host message to the joined listeners, in order of
// their addresses, until one handles it. A listener joined with id 0 hears
// every message, one joined with another id only the messages of that id.
// The manager owns no listener. Main thread only (the host delivers its
// messages on the game-loop thread).
class CMessageMgr {
public:
    static CMessageMgr* Instance();

    // A listener that is already joined keeps its first id.
    void Join(CMessageNotify* listener, int id);
    // A listener that is not joined is ignored.
    void Leave(CMessageNotify* listener);
    // A listener may leave (itself or another) from inside OnMessageZ; the walk
    // then continues with the listeners still joined.
    void DispatchMessage(int id, int param, const std::string& text);
    // The joined listeners with their ids (tests set them aside and back).
    const std::map<CMessageNotify*, int>& Listeners() const { return listeners_; }

private:
    CMessageMgr() = default;

    std::map<CMessageNotify*, int> listeners_;
};
