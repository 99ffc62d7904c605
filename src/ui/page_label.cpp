/*
 * Lays out one sprite per page and marks the current page by swapping frames between two dots. The
 * frame list must be fetched before the dots are made, since Frame() reads it. curPage_ remembers
 * which dot to restore on the next change.
 */
#include "ui/page_label.h"

#include "engine/nodes/sprite.h"

namespace {
constexpr float kDotSpacing = 36.0f;
constexpr float kDotY = 56.0f;
}  // namespace

CPageLabel* CPageLabel::Create(const std::string& frameName, int pageCount) {
    return engine::autoreleased(new CPageLabel(frameName, pageCount));
}

CPageLabel::CPageLabel(const std::string& frameName, int pageCount) {
    frames_ = CFrameMgr::Instance()->GetFrames(frameName);
    // Three pages give -18 * 2 = -36, so the dots stand at -36, 0 and 36.
    const float first = -kDotSpacing / 2 * static_cast<float>(pageCount - 1);
    for (int i = 0; i < pageCount; ++i)
        dots_.push_back(AddSprite(Frame(0), engine::Vec2(first + kDotSpacing * i, kDotY)));
    ShowPage(0);
}

engine::SpriteFrame* CPageLabel::Frame(size_t index) const {
    if (!frames_ || frames_->empty()) return nullptr;
    // A missing second frame falls back to the last one there is.
    if (index >= frames_->size()) index = frames_->size() - 1;
    return (*frames_)[index].get();
}

engine::Sprite* CPageLabel::AddSprite(engine::SpriteFrame* frame, const engine::Vec2& position) {
    engine::Sprite* sprite =
        frame ? engine::Sprite::createWithSpriteFrame(frame) : engine::Sprite::create();
    addChild(sprite);
    sprite->setPosition(position);
    return sprite;
}

void CPageLabel::ShowPage(int page) {
    if (page < 0 || page >= GetSize() || page == curPage_) return;
    // At the first call curPage_ is -1, so there is no old dot to restore.
    if (curPage_ >= 0 && Frame(0)) dots_[curPage_]->setSpriteFrame(Frame(0));
    if (Frame(1)) dots_[page]->setSpriteFrame(Frame(1));
    curPage_ = page;
}

engine::Sprite* CPageLabel::GetDot(int page) const {
    return page >= 0 && page < GetSize() ? dots_[page] : nullptr;
}
