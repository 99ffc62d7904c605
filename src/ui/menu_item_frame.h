// Buttons drawn from sprite frames named after one base name, or from an image file.
#pragma once

#include <string>

#include "engine/core/geometry.h"
#include "engine/nodes/menu_item.h"

namespace engine {
class Sprite;
}

// CMenuItemFrame is a button whose normal, pressed and disabled images are
// the frames B1.png (or B.png when that is missing), B2.png and B3.png of a
// base name B, or a single image file (name ending in .png/.jpg/.jpeg, read
// enciphered with ".cpt" appended). It may carry one content node (a caption)
// centred on it. Main thread only.
class CMenuItemFrame : public engine::MenuItemSprite {
public:
    // Null when there is no normal image.
    static CMenuItemFrame* Create(const std::string& name, const Callback& callback);
    static CMenuItemFrame* Create(const std::string& name, const std::string& text,
                                  const Callback& callback);

    // Looks up at most count (up to 3) images; false without a normal image.
    bool Init(const std::string& name, const Callback& callback, int count);

    engine::Sprite* GetSprite() const { return normalImage_; }
    // A caption in CLocalize's font, half the button's height in size; a
    // second call changes the text of the same caption.
    void SetText(const std::string& text);
    // Replaces the content (the old one is removed) and centres node on the button.
    void SetNode(engine::Node* node);
    engine::Node* GetNode() const { return content_; }
    // Adds a child at an item-local position; it does not become the content.
    void AddNode(engine::Node* node, const engine::Vec2& position);
    // Runs the animation CFrameMgr::GetFrames(name) on the normal image for ever.
    void SetAnimation(const std::string& name, float delay);
    // Shows the frame name + ".png" as the normal image; false (no change) when missing.
    bool SetDisplayFile(const std::string& name);
    // The button in its parent's space: position minus half the size (scale ignored).
    engine::Rect GetRect() const;

protected:
    CMenuItemFrame() = default;

    engine::Rect rect_;
    engine::Sprite* normalImage_ = nullptr;  // children of the item
    engine::Sprite* selectedImage_ = nullptr;
    engine::Sprite* disabledImage_ = nullptr;
    engine::Node* content_ = nullptr;
};
