/*
 * Creates listeners through their private constructors and returns them autoreleased, so a caller
 * that wants to keep one must retain or register it.
 */
#include "engine/event/event_listener.h"

#include <algorithm>

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return autoreleased(new EventListenerTouchOneByOne());
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    // Compares addresses, not touch ids, so a new touch reusing an id does not count as claimed.
    return std::find(claimed_.begin(), claimed_.end(), touch) != claimed_.end();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleased(new EventListenerKeyboard());
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    return autoreleased(new EventListenerCustom(eventName, std::move(callback)));
}

}  // namespace engine
