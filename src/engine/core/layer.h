// A full-screen container that can take single touches.
#pragma once

#include "engine/core/node.h"

namespace engine {

class Event;
class Touch;

// A Layer covers the design area (content size = Director::getWinSize at
// construction). Its touch handlers do nothing on their own: a scene or a
// listener forwards touches to them, so subclasses override only what they
// use. onTouchBegan returns whether the touch is claimed (default: not).
class Layer : public Node {
public:
    static Layer* create();
    Layer();

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
};

}  // namespace engine
