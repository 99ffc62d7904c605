/*
 * Runs a button's callback and keeps its image children in step with its state. MenuItemSprite
 * passes a state change to MenuItem first and then calls updateImages, which reads the enabled and
 * selected flags back to pick the visible node.
 */
#include "engine/nodes/menu_item.h"

namespace engine {

MenuItem::MenuItem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item; hold it until the call returns.
    retain();
    // A copy is called, so the callback may replace itself through setCallback without destroying
    // the function that is running.
    Callback cb = callback_;
    cb(this);
    release();
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       Callback callback) {
    return autoreleased(new MenuItemSprite(), [&](MenuItemSprite* item) {
        return item->initWithNormalSprite(normal, selected, disabled, std::move(callback));
    });
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          Callback callback) {
    if (!normal || !init()) return false;
    setCallback(std::move(callback));
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replace(Node*& slot, Node* image) {
    // Setting the same node again must stop here, since removing it could free the node about to
    // be added.
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
        addChild(image);
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    replace(normal_, image);
    // Clearing the normal image keeps the last content size, and with it the touch area.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImages();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replace(selected_, image);
    updateImages();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replace(disabled_, image);
    updateImages();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

void MenuItemSprite::updateImages() {
    Node* shown = normal_;
    // Disabled wins over selected: an item that is both shows its disabled image, or the normal
    // one if it has none.
    if (!isEnabled() && disabled_)
        shown = disabled_;
    else if (isEnabled() && isSelected() && selected_)
        shown = selected_;
    for (Node* n : {normal_, selected_, disabled_})
        if (n) n->setVisible(n == shown);
}

}  // namespace engine
