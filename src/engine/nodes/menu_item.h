// Buttons: menu items that call back when pressed and released on them.
#pragma once

#include <functional>

#include "engine/core/node.h"

namespace engine {

// MenuItem is a node a Menu can press: enabled or not, selected while a finger
// is on it, and activated (its callback called with the item) when the finger
// is released on it. Its touch area is its content rectangle. The anchor
// defaults to the centre.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Calls the callback when enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The content rectangle in the parent's space.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem();

private:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// MenuItemSprite shows one of up to three image nodes (children of the item):
// the normal one, the selected one while pressed, the disabled one while
// disabled; a missing selected or disabled image falls back to the normal
// one. The item takes the normal image's content size.
class MenuItemSprite : public MenuItem {
public:
    // Null without a normal image.
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  Callback callback = nullptr);
    // False without a normal image.
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;

private:
    void replace(Node*& slot, Node* image);
    void updateImages();

    Node* normal_ = nullptr;  // children of this item, owned by the scene graph
    Node* selected_ = nullptr;
    Node* disabled_ = nullptr;
};

}  // namespace engine
