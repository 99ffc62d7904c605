/*
 * Makes a button and swaps its picture by state; states count from 0 and frames from 1, so state 2
 * shows base name + "3".
 */
#include "ui/switch_menu_item.h"

#include "engine/nodes/sprite.h"
#include "res/frame_mgr.h"

CSwitchMenuItem* CSwitchMenuItem::itemFromFrameName(const std::string& name,
                                                    const Callback& callback) {
    return engine::autoreleased(new CSwitchMenuItem(), [&](CSwitchMenuItem* item) {
        if (!item->Init(name + "1", callback, 1)) return false;
        item->baseName_ = name;
        item->index_ = 0;
        return true;
    });
}

void CSwitchMenuItem::Switch(int index, bool lockSelected) {
    // Returns before lockSelected is looked at, so repeating the current state never changes
    // whether the item is enabled.
    if (index == index_) return;
    index_ = index;
    if (engine::SpriteFrame* frame =
            CFrameMgr::Instance()->GetFrame(baseName_ + std::to_string(index + 1))) {
        if (normalImage_) normalImage_->setSpriteFrame(frame);
    }
    if (lockSelected) setEnabled(index == 0);
}
