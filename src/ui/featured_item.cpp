/*
 * Builds a button tile for one game and later refills the same tile with another. Build reports
 * failure only when the frame set-up in Init fails; a label that cannot be made, or a null sprite,
 * just leaves its pointer null. Set therefore tests each pointer before using it, and both paths
 * pass the title through NameStr so that it stays on one line.
 */
#include "ui/featured_item.h"

#include "app/screen_scale.h"
#include "data/split_text.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"

CFeaturedItem* CFeaturedItem::Create(const Callback& callback, engine::Sprite* sprite,
                                     const std::string& name, const std::string& info,
                                     const std::string& font) {
    return engine::autoreleased(new CFeaturedItem(), [&](CFeaturedItem* item) {
        return item->Build(callback, sprite, name, info, font);
    });
}

bool CFeaturedItem::Build(const Callback& callback, engine::Sprite* sprite, const std::string& name,
                          const std::string& info, const std::string& font) {
    if (!Init("start_focusframe_800x1280", callback, 3)) return false;
    nameLabel_ = engine::Label::createWithTTF(engine::TTFConfig(font, kNamePoints), NameStr(name),
                                              engine::TextHAlignment::CENTER, 0,
                                              engine::Color4B(255, 255, 0, 255));
    if (nameLabel_) {
        AddNode(nameLabel_, engine::Vec2(360, 300));
        ApplyScreenScale(nameLabel_);
    }
    infoLabel_ = engine::Label::createWithTTF(engine::TTFConfig(font, kInfoPoints), info,
                                              engine::TextHAlignment::CENTER, 540);
    if (infoLabel_) {
        // The top centre is the anchor, so the upper edge stays at y 245 and text wrapped at 540
        // grows downwards, away from the title.
        infoLabel_->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        AddNode(infoLabel_, engine::Vec2(420, 245));
        ApplyScreenScale(infoLabel_);
    }
    if (sprite) {
        icon_ = sprite;
        AddNode(icon_, engine::Vec2(90, 190));
        ApplyScreenScale(icon_);
    }
    return true;
}

void CFeaturedItem::Set(engine::Sprite* sprite, const std::string& name, const std::string& info) {
    // Only the frame is taken over; a tile built without an icon does not gain one here.
    if (icon_ && sprite) {
        engine::SpriteFrame* frame = sprite->getSpriteFrame();
        icon_->setSpriteFrame(frame);
    }
    if (nameLabel_) nameLabel_->setString(NameStr(name));
    if (infoLabel_) infoLabel_->setString(info);
}

std::string CFeaturedItem::NameStr(const std::string& name) {
    std::string line;
    for (const std::string& piece : SplitText(name, "\n", true)) {
        // Testing line, not the piece's index, avoids a leading blank after empty pieces:
        // "Big\nRed Car" gives "Big Red Car".
        if (!line.empty()) line += ' ';
        line += piece;
    }
    return line;
}
