// A container of menu items that turns touches into presses.
#pragma once

#include "engine/core/layer.h"

namespace engine {

class EventListenerTouchOneByOne;
class MenuItem;
class Touch;

// Menu holds MenuItems (and any other nodes) and, while it is on stage,
// listens to single touches at its place in the scene graph, swallowing the
// ones it takes. It takes a touch only when it begins on a visible, enabled
// item of a visible menu (the topmost such item, in reverse draw order); that
// item is selected while the finger is on it, follows the finger to another
// item, and is activated when the finger is released on it. A cancelled touch
// activates nothing. Main thread only.
class Menu : public Layer {
public:
    static Menu* create();

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void onEnter() override;
    void onExit() override;

protected:
    Menu() = default;
    ~Menu() override;

private:
    MenuItem* itemAt(const Touch* touch) const;
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled();

    EventListenerTouchOneByOne* listener_ = nullptr;
    MenuItem* active_ = nullptr;  // retained while pressed
    bool tracking_ = false;
    bool enabled_ = true;
};

}  // namespace engine
