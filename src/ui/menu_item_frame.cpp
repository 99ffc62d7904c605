/*
 * Finds the images of a button by name, hands them to the engine's sprite menu item and manages
 * what is drawn on top. Init must succeed first: it sets the normal image and rect_, the size from
 * which captions, centring and GetRect are worked out. Create does this and gives null when no
 * normal image is found.
 */
#include "ui/menu_item_frame.h"

#include "app/screen_scale.h"
#include "engine/action/animate.h"
#include "engine/action/composite_actions.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "res/frame_mgr.h"
#include "ui/localize.h"

namespace {

// The cache is asked first so that a missing frame gives null, which Init treats as an absent
// image.
engine::Sprite* FrameSprite(const std::string& frameName) {
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) return nullptr;
    return engine::Sprite::createWithSpriteFrameName(frameName);
}

}  // namespace

CMenuItemFrame* CMenuItemFrame::Create(const std::string& name, const Callback& callback) {
    return engine::autoreleased(
        new CMenuItemFrame(), [&](CMenuItemFrame* item) { return item->Init(name, callback, 3); });
}

CMenuItemFrame* CMenuItemFrame::Create(const std::string& name, const std::string& text,
                                       const Callback& callback) {
    CMenuItemFrame* item = Create(name, callback);
    if (item) item->SetText(text);
    return item;
}

// For the base name "play", the normal image is play1.png or, failing that, play.png. The pressed
// and disabled images are play2.png and play3.png, have no such fallback and may stay null. An
// image file supplies the normal image alone.
bool CMenuItemFrame::Init(const std::string& name, const Callback& callback, int count) {
    normalImage_ = selectedImage_ = disabledImage_ = nullptr;
    // The table of image slots below has three entries, so a larger count would run past its end.
    if (count > 3) count = 3;
    if (IsImageFile(name)) {
        normalImage_ = engine::Sprite::create(name + ".cpt");
        if (normalImage_) rect_ = normalImage_->getTextureRect();
    } else {
        engine::Sprite** images[3] = {&normalImage_, &selectedImage_, &disabledImage_};
        for (int k = 0; k < count; ++k) {
            engine::Sprite* sprite = FrameSprite(name + std::to_string(k + 1) + ".png");
            if (!sprite && k == 0) sprite = FrameSprite(name + ".png");
            if (!sprite) continue;
            *images[k] = sprite;
            if (k == 0) rect_ = sprite->getTextureRect();
        }
    }
    if (!normalImage_) return false;
    return initWithNormalSprite(normalImage_, selectedImage_, disabledImage_, callback);
}

// The caption is made on the first call, at half the height cut to a whole number: 75 gives size
// 37. If SetNode has put something other than a label here, the cast fails and the text is
// dropped.
void CMenuItemFrame::SetText(const std::string& text) {
    if (!content_) {
        const int size = static_cast<int>(rect_.size.height / 2);
        engine::Label* label = engine::Label::createWithTTF(
            engine::TTFConfig(CLocalize::Instance()->GetFontName(), static_cast<float>(size)), text,
            engine::TextHAlignment::CENTER, 0);
        if (label) SetNode(label);
    }
    if (auto* label = dynamic_cast<engine::Label*>(content_)) label->setString(text);
}

// Passing null just removes the current content, after which SetText can create a caption again.
void CMenuItemFrame::SetNode(engine::Node* node) {
    if (content_) removeChild(content_, true);
    content_ = node;
    if (!node) return;
    addChild(node);
    node->setPosition(rect_.size.width / 2, rect_.size.height / 2);
}

void CMenuItemFrame::AddNode(engine::Node* node, const engine::Vec2& position) {
    if (!node) return;
    addChild(node);
    node->setPosition(position);
}

void CMenuItemFrame::SetAnimation(const std::string& name, float delay) {
    const FRAMES& frames = *CFrameMgr::Instance()->GetFrames(name);
    if (!normalImage_ || frames.empty()) return;
    normalImage_->runAction(engine::RepeatForever::create(AnimateFrames(frames, delay)));
}

// rect_ is not updated, so GetRect and the centring of content keep using the size found by Init,
// even if the new frame is larger or smaller.
bool CMenuItemFrame::SetDisplayFile(const std::string& name) {
    engine::SpriteFrame* frame = CFrameMgr::Instance()->GetFrame(name);
    if (!frame || !normalImage_) return false;
    normalImage_->setSpriteFrame(frame);
    return true;
}

// An item at (400, 585) with an image of 200 by 100 gives a rectangle from (300, 535). This holds
// while the item's position is its centre.
engine::Rect CMenuItemFrame::GetRect() const {
    const engine::Vec2& p = getPosition();
    return engine::Rect(p.x - rect_.size.width / 2, p.y - rect_.size.height / 2, rect_.size.width,
                        rect_.size.height);
}
