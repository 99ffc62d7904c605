// The row of dots under the showcase strip that tells which page is shown.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "res/frame_mgr.h"

namespace engine {
class Sprite;
}

// CPageLabel shows one dot a page, 36 design units apart at y 56 and centred
// on its own origin (two pages: x -18 and 18). Dots of pages not shown use
// the first frame of the indicator's animation, the page shown the second.
// With fewer frames in the sheet the dots still exist and keep their places:
// with one frame every dot shows it, with none they show nothing. Main thread
// only.
class CPageLabel : public engine::Node {
public:
    // An autoreleased indicator of pageCount dots (none below 1), page 0 shown.
    static CPageLabel* Create(const std::string& frameName, int pageCount);

    // Shows page when it is one of the dots and not already shown; other
    // values change nothing.
    void ShowPage(int page);
    int GetSize() const { return static_cast<int>(dots_.size()); }
    // -1 while there are no dots.
    int GetCurPage() const { return curPage_; }
    engine::Sprite* GetDot(int page) const;
    // A sprite of frame (empty when null) added as a child at position.
    engine::Sprite* AddSprite(engine::SpriteFrame* frame, const engine::Vec2& position);

private:
    CPageLabel(const std::string& frameName, int pageCount);
    engine::SpriteFrame* Frame(size_t index) const;

    std::vector<engine::Sprite*> dots_;  // children
    FRAMES* frames_ = nullptr;
    int curPage_ = -1;
};
