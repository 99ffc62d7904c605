// This game's own tile on the start screen: icon, title and "Play Now".
#pragma once

#include "engine/core/node.h"
#include "engine/nodes/menu_item.h"
#include "res/image.h"

class CMenuItemFrame;

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// CStartItem shows the icon and the title from "me.pkg" (the title in the
// device language when the package has it) and the "Play Now" button, which
// calls callback. Without the package only the button is shown. It keeps the
// icon's picture, so the icon comes back after a graphics restore. Main
// thread only.
class CStartItem : public engine::Node {
public:
    static CStartItem* Create(const engine::MenuItem::Callback& callback);

    // The size of the title and of "Play Now" (points).
    static constexpr int kCaptionPoints = 40;

    engine::Sprite* GetIcon() const { return icon_; }
    engine::Label* GetTitle() const { return title_; }
    CMenuItemFrame* GetPlayButton() const { return play_; }

private:
    explicit CStartItem(const engine::MenuItem::Callback& callback);

    CImage image_;
    engine::Sprite* icon_ = nullptr;  // children
    engine::Label* title_ = nullptr;
    CMenuItemFrame* play_ = nullptr;
};
