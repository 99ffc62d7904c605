/*
 * Builds a node holding a game's icon with its title hanging below. The constructor makes the
 * sprite first and stops if there is none, since the hit area and the title's place both come from
 * the sprite's size. The title is a child of the sprite, so it moves and scales with it.
 */
#include "ui/icon_with_label.h"

#include "app/screen_scale.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "res/image_package_interface.h"

namespace {
constexpr float kTitleSize = CIconWithLabel::kTitlePoints;
constexpr float kTitleDrawnSize = 18.0f;
// Dark text: the strip lies on a light panel.
constexpr engine::Color4B kTitleColour(70, 45, 25, 255);
}  // namespace

CIconWithLabel* CIconWithLabel::Create(ImagePackageInterface* imagePackage, const std::string& icon,
                                       const std::string& name, const std::string& data,
                                       const std::string& font, int width) {
    return engine::autoreleased(new CIconWithLabel(imagePackage, icon, name, data, font, width));
}

CIconWithLabel::CIconWithLabel(ImagePackageInterface* imagePackage, const std::string& icon,
                               const std::string& name, const std::string& data,
                               const std::string& font, int width)
    : data_(data) {
    sprite_ = imagePackage ? imagePackage->CreateSprite(icon) : nullptr;
    if (!sprite_) return;
    // The picture's own size: an atlas sprite's texture is the whole atlas.
    const engine::Size size = sprite_->getContentSize();
    rect_ = engine::Rect(0, 0, size.width, size.height);
    addChild(sprite_, 0);
    // The wrap width applies at the rendered size, before the scaling below: a width of 110 is
    // drawn 90 wide (110 x 18 / 22).
    label_ = engine::Label::createWithTTF(engine::TTFConfig(font, kTitleSize), name,
                                          engine::TextHAlignment::CENTER, width, kTitleColour);
    if (label_) {
        label_->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        sprite_->addChild(label_);
        // In the sprite's coordinates y 0 is the icon's lower edge, so the title's top lies 5
        // units beneath it.
        label_->setPosition(engine::Vec2(size.width / 2, -5));
        label_->setScale(kTitleDrawnSize / kTitleSize);
    }
    ApplyScreenScale(this);
}

bool CIconWithLabel::IsIn(const engine::Vec2& point) const {
    // Without a sprite rect_ keeps its default value, so IsOk() has to be asked first.
    return IsOk() && rect_.containsPoint(point);
}
