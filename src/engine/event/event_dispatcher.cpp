/*
 * Each dispatch takes a sorted copy of the callable listeners, walks it, and checks every entry
 * again just before its call, so callbacks may add, remove or pause listeners while the walk goes
 * on. Removal unlinks a listener at once but parks its reference in removed_; the parked ones are
 * released when no dispatch is open, or at the end of the outermost one. Touches also carry state
 * between dispatches: touches_ holds one reference per active id, and each touch listener keeps
 * the touches it claimed at began, which decides who hears the later phases.
 */
#include "engine/event/event_dispatcher.h"

#include <algorithm>
#include <cassert>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/event/event.h"
#include "engine/event/event_listener.h"
#include "engine/event/touch.h"

namespace engine {

namespace {

// The values index the codes table in dispatchTouch, so both must keep the same order.
enum TouchPhase { kBegan, kMoved, kEnded, kCancelled };

// Numbers every node of the tree in draw order (children with z < 0, the
// node, then the rest), the order Node::visit uses.
void numberInDrawOrder(const Node* node, std::unordered_map<const Node*, std::size_t>& order,
                       std::size_t& next) {
    const std::vector<Node*>& children = node->getChildren();
    std::size_t i = 0;
    // Stops at the first child whose z is not negative, so it relies on the negative ones coming
    // first in the list.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawOrder(children[i], order, next);
    // With children at z -1 and 2, the first child gets 0, this node 1 and the second child 2.
    order[node] = next++;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], order, next);
}

// Holds a dispatch open: removals wait until the outermost one ends.
struct DispatchScope {
    explicit DispatchScope(int& depth) : depth_(depth) { ++depth_; }
    // Runs when the dispatching function returns, so the releaseRemoved check at that function's
    // end still sees its own level counted: 1 there means no outer dispatch is open.
    ~DispatchScope() { --depth_; }
    int& depth_;
};

}  // namespace

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
    releaseRemoved();
    // Gives back the map's references without sending a cancelled phase, as no listeners are left
    // by now.
    for (auto& entry : touches_) entry.second->release();
}

void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    listener->registered_ = true;
    // Registration numbers only grow, so a listener that is removed and added again goes behind
    // its equals.
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && "scene-graph listener needs a listener and a node");
    assert((!listener || !listener->registered_) && "listener already registered");
    // Repeats the assertions' conditions because assert compiles to nothing under NDEBUG.
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // A node that is not running yet starts its listener paused; resumeEventListenersForTarget
    // lifts that.
    listener->paused_ = !node->isRunning();
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(listener && "null listener");
    assert((!listener || !listener->registered_) && "listener already registered");
    if (!listener || listener->registered_) return;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    // Clears a pause that may remain from an earlier registration with a node.
    listener->paused_ = false;
    addListener(listener);
}

EventListener* EventDispatcher::addCustomEventListener(const std::string& name,
                                                       std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(name, std::move(callback));
    // Registration retains the autoreleased listener, which keeps it alive after its creation
    // reference goes.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    // A listener registered with another dispatcher has the flag set but is not in this list, and
    // is left untouched.
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    // Clearing the flag makes callable refuse the listener in dispatches already under way, whose
    // copies still contain it.
    listener->registered_ = false;
    listener->node_ = nullptr;
    if (listener->getType() == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
    // A dispatch may be calling it (or about to, from its own copy of the
    // list): release it only when no dispatch runs.
    removed_.push_back(listener);
    if (!isDispatching()) releaseRemoved();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    // Collected first, because removeEventListener erases from listeners_ and would invalidate the
    // loop's iterators.
    std::vector<EventListener*> doomed;
    for (EventListener* l : listeners_)
        if (l->node_ == node) doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    std::vector<EventListener*> doomed;
    for (EventListener* l : listeners_)
        if (l->getType() == EventListener::Type::Custom &&
            static_cast<EventListenerCustom*>(l)->eventName_ == name)
            doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    while (!listeners_.empty()) removeEventListener(listeners_.back());
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = false;
}

void EventDispatcher::releaseRemoved() {
    std::vector<EventListener*> list;
    // Swapping first leaves removed_ empty and valid if a release destroys something that removes
    // further listeners.
    list.swap(removed_);
    for (EventListener* l : list) l->release();
}

bool EventDispatcher::callable(const EventListener* listener) const {
    return listener->registered_ && listener->enabled_ && !listener->paused_;
}

// The type comes as an int because the header only forward-declares EventListener and cannot name
// its nested enum.
std::vector<EventListener*> EventDispatcher::ordered(int type) const {
    std::vector<EventListener*> low, graph, high;
    for (EventListener* l : listeners_) {
        if (static_cast<int>(l->getType()) != type || !callable(l)) continue;
        if (l->node_) {
            graph.push_back(l);
        } else {
            (l->fixedPriority_ < 0 ? low : high).push_back(l);
        }
    }
    // Priorities -5, -1, -1 run in that order, the two equal ones by registration number;
    // std::sort is not stable, so the tie needs this second key.
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->fixedPriority_ != b->fixedPriority_ ? a->fixedPriority_ < b->fixedPriority_
                                                      : a->order_ < b->order_;
    };
    std::sort(low.begin(), low.end(), byPriority);
    std::sort(high.begin(), high.end(), byPriority);

    std::vector<EventListener*> result = std::move(low);
    // Numbering walks the whole scene, so it is done only when a scene-graph listener is waiting.
    // Without a running scene the map stays empty and all of them are dropped.
    if (!graph.empty()) {
        std::unordered_map<const Node*, std::size_t> drawOrder;
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            std::size_t next = 0;
            numberInDrawOrder(scene, drawOrder, next);
        }
        // Drop listeners whose node is not in the running scene.
        graph.erase(
            std::remove_if(graph.begin(), graph.end(),
                           [&](const EventListener* l) { return !drawOrder.count(l->node_); }),
            graph.end());
        // A node drawn ninth comes before one drawn fourth, as it lies on top. The lookups cannot
        // throw, since listeners without a number were just erased.
        std::sort(graph.begin(), graph.end(), [&](const EventListener* a, const EventListener* b) {
            const std::size_t da = drawOrder.at(a->node_), db = drawOrder.at(b->node_);
            return da != db ? da > db : a->order_ < b->order_;
        });
        result.insert(result.end(), graph.begin(), graph.end());
    }
    result.insert(result.end(), high.begin(), high.end());
    return result;
}

// --- touches -----------------------------------------------------------------

void EventDispatcher::touchBegan(int id, const Vec2& location) {
    auto it = touches_.find(id);
    // Cancelling at the touch's own last location makes its previous and current points equal, so
    // the delta is zero.
    if (it != touches_.end()) touchCancelled(id, it->second->getLocation());
    Touch* touch = new Touch(id, location);
    touches_[id] = touch;
    dispatchTouch(kBegan, touch);
}

void EventDispatcher::touchMoved(int id, const Vec2& location) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Touch* touch = it->second;
    // Done before the dispatch so that listeners read this step's delta: from (10, 10) to (13, 10)
    // it is (3, 0).
    touch->moveTo(location);
    dispatchTouch(kMoved, touch);
}

void EventDispatcher::touchEnded(int id, const Vec2& location) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Touch* touch = it->second;
    // Unlinked before the callbacks run, so one that cancels all touches, or begins the same id
    // again, does not meet this touch. The map's reference is now held here and released after the
    // dispatch.
    touches_.erase(it);
    touch->moveTo(location);
    dispatchTouch(kEnded, touch);
    touch->release();
}

void EventDispatcher::touchCancelled(int id, const Vec2& location) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Touch* touch = it->second;
    touches_.erase(it);
    touch->moveTo(location);
    dispatchTouch(kCancelled, touch);
    touch->release();
}

void EventDispatcher::cancelAllTouches() {
    while (!touches_.empty()) {
        // Starts from begin() each round because touchCancelled erases the entry and its callbacks
        // may change the map.
        auto it = touches_.begin();
        touchCancelled(it->first, it->second->getLocation());
    }
}

void EventDispatcher::dispatchTouch(int phase, Touch* touch) {
    static const EventTouch::EventCode codes[] = {
        EventTouch::EventCode::Began, EventTouch::EventCode::Moved, EventTouch::EventCode::Ended,
        EventTouch::EventCode::Cancelled};
    EventTouch event(codes[phase]);
    DispatchScope scope(dispatching_);
    // A callback may end or cancel this touch in a nested dispatch, which releases the map's
    // reference; this one keeps the object alive until the loop is done.
    touch->retain();
    for (EventListener* base : ordered(static_cast<int>(EventListener::Type::TouchOneByOne))) {
        if (!callable(base)) continue;  // removed or paused by an earlier listener
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        event.setCurrentTarget(l->node_);
        if (phase == kBegan) {
            // Without an onTouchBegan handler nothing is claimed, and a listener that declines
            // does not swallow, whatever its setting.
            if (!l->onTouchBegan || !l->onTouchBegan(touch, &event)) {
                if (event.isStopped()) break;
                continue;
            }
            // The callback may have removed its own listener, which emptied its claims; a new one
            // must not be added after that.
            if (l->registered_) l->claimed_.push_back(touch);
            if (l->swallow_ || event.isStopped()) break;
            continue;
        }
        if (!l->hasClaimed(touch)) continue;
        if (phase == kMoved) {
            if (l->onTouchMoved) l->onTouchMoved(touch, &event);
        } else {
            // The claim goes before the handler runs, so hasClaimed is already false inside it.
            l->claimed_.erase(std::find(l->claimed_.begin(), l->claimed_.end(), touch));
            auto& handler = phase == kEnded ? l->onTouchEnded : l->onTouchCancelled;
            if (handler) handler(touch, &event);
        }
        // Swallowing stops only moved here; ended and cancelled go on so that other claimers can
        // finish too.
        if ((l->swallow_ && phase == kMoved) || event.isStopped()) break;
    }
    if (phase == kEnded || phase == kCancelled) {
        // Claimers that were paused or disabled meanwhile did not hear the end;
        // forget their claim all the same, the Touch is about to go.
        for (EventListener* base : listeners_)
            if (base->getType() == EventListener::Type::TouchOneByOne) {
                // Claims are bare pointers that hold no reference, so a stale one could match a
                // later Touch allocated at the same address. This also covers claimers cut off by
                // stopPropagation.
                auto& claimed = static_cast<EventListenerTouchOneByOne*>(base)->claimed_;
                claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
            }
    }
    touch->release();
    // A nested dispatch sees 2 or more and leaves the parked listeners to the outermost, whose
    // copy may still contain them.
    if (dispatching_ == 1) releaseRemoved();
}

// --- keys and custom events ------------------------------------------------------

void EventDispatcher::keyPressed(EventKeyboard::KeyCode code) {
    dispatchKey(code, true);
}

void EventDispatcher::keyReleased(EventKeyboard::KeyCode code) {
    dispatchKey(code, false);
}

void EventDispatcher::dispatchKey(EventKeyboard::KeyCode code, bool pressed) {
    EventKeyboard event(code, pressed);
    DispatchScope scope(dispatching_);
    for (EventListener* base : ordered(static_cast<int>(EventListener::Type::Keyboard))) {
        if (!callable(base)) continue;
        auto* l = static_cast<EventListenerKeyboard*>(base);
        event.setCurrentTarget(l->node_);
        // Presses and releases are not paired: a listener added while a key is held hears only its
        // release.
        auto& handler = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (handler) handler(code, &event);
        if (event.isStopped()) break;
    }
    if (dispatching_ == 1) releaseRemoved();
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    EventCustom event(name);
    event.setUserData(userData);
    DispatchScope scope(dispatching_);
    for (EventListener* base : ordered(static_cast<int>(EventListener::Type::Custom))) {
        if (!callable(base)) continue;
        auto* l = static_cast<EventListenerCustom*>(base);
        // Names are compared here, after sorting, so custom listeners of every name are ordered on
        // each dispatch.
        if (l->eventName_ != name) continue;
        event.setCurrentTarget(l->node_);
        if (l->callback_) l->callback_(&event);
        if (event.isStopped()) break;
    }
    if (dispatching_ == 1) releaseRemoved();
}

}  // namespace engine
