// The start screen's large tile of one featured game, a button.
#pragma once

#include <string>

#include "ui/menu_item_frame.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// The fields of one showcase game as its document gives them.
struct FeatredItemInfo {
    std::string icon;
    std::string name;
    std::string info;
    std::string appid;
    // True when no field is empty: only such games may be featured.
    bool Check() const { return !icon.empty() && !name.empty() && !info.empty() && !appid.empty(); }
};

// CFeaturedItem is a button drawn from the frames "start_focusframe_800x1280"
// that shows a game's icon, its title on one line in yellow and its short
// description. Set() shows another game on the same tile. A label whose font
// cannot be made is left out; the tile still works as a button. Main thread
// only.
class CFeaturedItem : public CMenuItemFrame {
public:
    // Autoreleased; null when the tile's frames are missing. sprite becomes
    // the tile's icon (a child of the tile).
    static CFeaturedItem* Create(const Callback& callback, engine::Sprite* sprite,
                                 const std::string& name, const std::string& info,
                                 const std::string& font);

    // The icon shows sprite's picture (sprite itself is not kept); the labels
    // show NameStr(name) and info.
    void Set(engine::Sprite* sprite, const std::string& name, const std::string& info);

    // The title's lines, each trimmed, joined by single blanks into one line.
    static std::string NameStr(const std::string& name);

    // The sizes of the name and of the description (points).
    static constexpr int kNamePoints = 48;
    static constexpr int kInfoPoints = 36;

    engine::Sprite* GetIcon() const { return icon_; }
    engine::Label* GetNameLabel() const { return nameLabel_; }
    engine::Label* GetInfoLabel() const { return infoLabel_; }

private:
    CFeaturedItem() = default;
    bool Build(const Callback& callback, engine::Sprite* sprite, const std::string& name,
               const std::string& info, const std::string& font);

    engine::Sprite* icon_ = nullptr;  // children of the tile
    engine::Label* nameLabel_ = nullptr;
    engine::Label* infoLabel_ = nullptr;
};
