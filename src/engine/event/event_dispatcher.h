// Delivers touches, keys and custom events to listeners in priority order.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/event/event_keyboard.h"

namespace engine {

class Event;
class EventCustom;
class EventListener;
class EventListenerTouchOneByOne;
class Node;
class Touch;

// The EventDispatcher calls listeners in this order:
//   1. fixed priorities below 0, ascending;
//   2. scene-graph listeners, topmost node first (the reverse of draw order
//      in the running scene; listeners of one node in registration order);
//   3. fixed priorities above 0, ascending (equal ones in registration order).
// Scene-graph listeners are paused while their node is not running (and
// whenever the node is paused); a listener whose node is not in the running
// scene is not called.
//
// Listeners added during a dispatch are not called for the event being
// dispatched; removed ones are not called again, not even later in the same
// dispatch. A removed listener is released once no dispatch is using it.
class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Retains listener. A listener already registered is refused (debug
    // assertion). node must be non-null.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (reserved for the scene graph); 0 is taken as 1.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // Custom listener for name, fixed priority 1. Returns the listener.
    EventListener* addCustomEventListener(const std::string& name,
                                          std::function<void(EventCustom*)> callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);

    // --- raw input, already in design coordinates ----------------------------
    // The dispatcher keeps the Touch object of every active id. A began for an
    // id that is still active cancels the old touch first; moved, ended or
    // cancelled for an unknown id are ignored.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    // Cancels every active touch (the window lost focus, the scene changed).
    void cancelAllTouches();
    void keyPressed(EventKeyboard::KeyCode code);
    void keyReleased(EventKeyboard::KeyCode code);

    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    bool isDispatching() const { return dispatching_ > 0; }
    std::size_t getListenerCount() const { return listeners_.size(); }

private:
    void addListener(EventListener* listener);
    void dispatchTouch(int phase, Touch* touch);
    void dispatchKey(EventKeyboard::KeyCode code, bool pressed);
    // Listeners of the type in call order (see above), skipping those that
    // must not be called now.
    std::vector<EventListener*> ordered(int type) const;
    bool callable(const EventListener* listener) const;
    void releaseRemoved();

    std::vector<EventListener*> listeners_;    // retained, registration order
    std::vector<EventListener*> removed_;      // retained until no dispatch runs
    std::unordered_map<int, Touch*> touches_;  // retained
    unsigned long long nextOrder_ = 1;
    int dispatching_ = 0;
};

}  // namespace engine
