/*
 * Turns single touches into selection and activation of menu items. onEnter registers a listener
 * whose callbacks feed the touch methods, and onExit removes it and drops a press in progress.
 * tracking_ says that a finger is held, while active_ is the retained item under it and is null
 * when the finger has slid off.
 */
#include "engine/nodes/menu.h"

#include "engine/core/director.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"
#include "engine/event/touch.h"
#include "engine/nodes/menu_item.h"

namespace engine {

Menu* Menu::create() {
    return autoreleased(new Menu(), [](Menu* menu) {
        if (!menu->init()) return false;
        // A menu's own space is its parent's: items sit at absolute positions.
        menu->setAnchorPoint(Vec2(0, 0));
        menu->setPosition(0, 0);
        return true;
    });
}

Menu::~Menu() {
    if (active_) active_->release();
}

void Menu::onEnter() {
    Layer::onEnter();
    if (listener_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
    listener_->onTouchCancelled = [this](Touch*, Event*) { touchCancelled(); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                          this);
}

void Menu::onExit() {
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_ = nullptr;
    }
    touchCancelled();
    Layer::onExit();
}

// Children are walked from last to first, so the one drawn on top wins. A hidden or disabled item
// is passed over and does not shield an item beneath it. The touch is tested in the item's own
// space, where its content rectangle starts at (0, 0).
MenuItem* Menu::itemAt(const Touch* touch) const {
    const std::vector<Node*>& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Vec2 p = item->convertTouchToNodeSpace(touch);
        const Size& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(p)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // A second finger is refused until the first one ends or is cancelled.
    if (tracking_ || !enabled_ || !isVisible()) return false;
    for (Node* n = getParent(); n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemAt(touch);
    if (!item) return false;
    tracking_ = true;
    active_ = item;
    active_->retain();
    active_->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!tracking_) return;
    MenuItem* item = itemAt(touch);
    if (item == active_) return;
    // active_ is null here when the finger had left the items; tracking_ stays true, so sliding
    // back onto one selects it again.
    if (active_) {
        active_->unselected();
        active_->release();
    }
    active_ = item;
    if (active_) {
        active_->retain();
        active_->selected();
    }
}

void Menu::touchEnded(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    MenuItem* item = active_;
    // Cleared before the callback runs: if that takes the menu off stage, onExit finds no press
    // left to release a second time.
    active_ = nullptr;
    if (!item) return;
    item->unselected();
    if (itemAt(touch) == item) item->activate();
    item->release();
}

void Menu::touchCancelled() {
    tracking_ = false;
    if (active_) {
        active_->unselected();
        active_->release();
        active_ = nullptr;
    }
}

}  // namespace engine
