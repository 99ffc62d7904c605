// A button with numbered states, each shown by its own frame.
#pragma once

#include <string>

#include "ui/menu_item_frame.h"

// CSwitchMenuItem shows state i (from 0) with the frame base name + (i + 1) +
// ".png"; it starts at state 0 with base name + "11.png" or base name +
// "1.png". Main thread only.
class CSwitchMenuItem : public CMenuItemFrame {
public:
    // Null when the item has no image for state 0.
    static CSwitchMenuItem* itemFromFrameName(const std::string& name, const Callback& callback);

    // Shows state index (nothing when it is already shown; the image stays
    // when its frame is missing). With lockSelected the item is enabled
    // exactly in state 0, so a chosen option cannot be pressed again.
    void Switch(int index, bool lockSelected);
    int GetIndex() const { return index_; }

protected:
    CSwitchMenuItem() = default;

private:
    std::string baseName_;
    int index_ = 0;
};
