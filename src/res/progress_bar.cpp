/*
 * Shows a value by cutting the texture rectangle of a child sprite and moving the child so that
 * its left edge stays put. initBar measures both frames once; SetVal works from those
 * measurements, and SetMax redraws through it.
 */
#include "res/progress_bar.h"

#include "res/frame_mgr.h"

CProgressBar* CProgressBar::Create(const std::string& name, int max) {
    return engine::autoreleased(new CProgressBar(max),
                                [&](CProgressBar* bar) { return bar->initBar(name); });
}

CProgressBar::CProgressBar(int max) : maximum_(max), scale_(max) {}

bool CProgressBar::initBar(const std::string& name) {
    CFrameMgr* frames = CFrameMgr::Instance();
    engine::SpriteFrame* empty = frames->GetFrame(name + "1");
    if (!empty || !initWithSpriteFrame(empty)) return false;
    barRect_ = empty->getRect();
    const engine::Size& untrimmed = empty->getOriginalSize();
    // This is the lower left corner of the trimmed picture within the untrimmed frame: widths 100
    // and 90 with offset 3 give x = 5 + 3 = 8.
    barOrigin_ = engine::Vec2((untrimmed.width - barRect_.size.width) / 2 + empty->getOffset().x,
                              (untrimmed.height - barRect_.size.height) / 2 + empty->getOffset().y);

    engine::SpriteFrame* full = frames->GetFrame(name + "2");
    fill_ = engine::Sprite::createWithSpriteFrame(full);
    if (fill_) {
        addChild(fill_, 0);
        FillRect(full);
    }
    // value_ starts at -1, so this call is not skipped as unchanged and the fill starts cut to
    // nothing.
    SetVal(0);
    return true;
}

void CProgressBar::SetMax(int max) {
    if (max == maximum_) return;
    maximum_ = max;
    scale_ = max;
    // The value may be the same while its share of the bar is not, hence the force.
    SetVal(value_, true);
}

void CProgressBar::FillRect(engine::SpriteFrame* frame) {
    if (!frame) return;
    fillRect_ = frame->getRect();
    fillOffset_ = frame->getOffset();
    fillRotated_ = frame->isRotated();
}

void CProgressBar::SetVal(int value, bool force) {
    if (!force && value == value_) return;
    if (value > maximum_) value = maximum_;
    if (value < 0) value = 0;
    value_ = value;
    ++redraws_;
    if (!fill_) return;

    engine::Rect r = fillRect_;
    r.size.width = scale_ != 0 ? r.size.width * static_cast<float>(value_) / scale_ : 0.0f;
    fill_->setTextureRect(r, fillRotated_, r.size);
    // With bar origin 8, bar width 90, fill width 80 and no offset, half full gives 8 + 20 + 5 =
    // 33 and full gives 53; the left edge is at 13 both times.
    fill_->setPosition(barOrigin_.x + r.size.width / 2 - fillOffset_.x +
                           (barRect_.size.width - fillRect_.size.width) / 2,
                       barOrigin_.y + barRect_.size.height / 2 - fillOffset_.y);
}
