// The window as the engine sees it: its size and how design space maps onto it.
#pragma once

#include <string>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"

namespace engine {

enum class ResolutionPolicy {
    // The design area is stretched to fill the window: separate x and y
    // factors, aspect ratio not kept, no borders.
    ExactFit,
};

// View holds the frame size (the window, in pixels) and the design resolution
// the game lays out in. Window points have their origin at the top left with
// y downwards; design points at the bottom left with y upwards. The window
// backends set the frame size when the window opens or is resized.
class View : public Ref {
public:
    // The default frame size when nothing else says: 800 x 1280 pixels.
    static constexpr Size kDefaultFrameSize{800.0f, 1280.0f};

    // Autoreleased.
    static View* create(const std::string& title);
    static View* create(const std::string& title, const Size& frameSize);

    const std::string& getTitle() const { return title_; }
    void setFrameSize(const Size& size);
    const Size& getFrameSize() const { return frameSize_; }

    // Until it is set, the design size equals the frame size.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // Window pixels per design unit along each axis.
    float getScaleX() const;
    float getScaleY() const;

    Vec2 convertToDesignPoint(const Vec2& windowPoint) const;
    Vec2 convertToWindowPoint(const Vec2& designPoint) const;

private:
    View(const std::string& title, const Size& frameSize);

    std::string title_;
    Size frameSize_;
    Size designSize_;
    bool designSet_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

}  // namespace engine
