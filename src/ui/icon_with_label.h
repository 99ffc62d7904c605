// One game of the showcase strip: its icon with its title underneath.
#pragma once

#include <string>

#include "engine/core/geometry.h"
#include "engine/core/node.h"

class ImagePackageInterface;

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// CIconWithLabel shows an icon from an image collection centred on its own
// origin, with the title (size 22 drawn at 18) centred under it, wrapped at a
// given width. It carries the game's store reference as its data. Its
// proportions are corrected for the screen (ApplyScreenScale). Main thread
// only.
class CIconWithLabel : public engine::Node {
public:
    // An autoreleased node; check IsOk(): without the icon's sprite it holds
    // nothing else. A missing font only leaves the title out.
    static CIconWithLabel* Create(ImagePackageInterface* imagePackage, const std::string& icon,
                                  const std::string& name, const std::string& data,
                                  const std::string& font, int width);

    bool IsOk() const { return sprite_ != nullptr; }

    // The size the title is rendered at (points); it is drawn smaller.
    static constexpr int kTitlePoints = 22;
    // (0, 0, the icon's size in pixels).
    const engine::Rect& GetRect() const { return rect_; }
    // point in the icon's own unscaled coordinates, origin at its lower left.
    bool IsIn(const engine::Vec2& point) const;
    const std::string& GetData() const { return data_; }
    engine::Label* GetLabel() const { return label_; }

private:
    CIconWithLabel(ImagePackageInterface* imagePackage, const std::string& icon,
                   const std::string& name, const std::string& data, const std::string& font,
                   int width);

    engine::Sprite* sprite_ = nullptr;  // child
    engine::Rect rect_;
    std::string data_;
    engine::Label* label_ = nullptr;  // child of the sprite
};
