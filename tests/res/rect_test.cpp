// The filled rectangle node, checked by the pixels it leaves.
#include "res/rect.h"

#include <gtest/gtest.h>

#include "../engine/offscreen_fixture.h"

namespace {

using engine::Color4B;
const Color4B kBlack(0, 0, 0, 255), kWhite(255, 255, 255, 255), kRed(255, 0, 0, 255);

// Design (x, y up) to surface pixel on the 800 x 1280 surface.
Color4B At(const engine::Image& image, int x, int yUp) {
    // Rows count from the top: design y 0 is row 1279 and design y 1279 is row 0.
    return enginetest::pixel(image, x, 1279 - yUp);
}

class RectTest : public enginetest::OffscreenTest {};

TEST_F(RectTest, FullScreenBackdropCoversTheDesignArea) {
    CRect* rect = CRect::CreateInstance(800, 1280, kWhite, true);
    // The position is the centre, so half sizes of 400 and 640 reach exactly from (0, 0) to the
    // far corners.
    rect->setPosition(400, 640);
    scene_->addChild(rect);
    engine::Image image = shot();
    for (auto p : {std::make_pair(0, 0), {799, 0}, {0, 1279}, {799, 1279}, {400, 640}})
        EXPECT_EQ(At(image, p.first, p.second), kWhite) << p.first << "," << p.second;
}

TEST_F(RectTest, HalfSizesAreWholeUnitsSoAnOddWidthLosesOne) {
    // 5 x 7 at (100, 200): half sizes 2 and 3, so x 98..102 and y 197..203.
    CRect* rect = CRect::CreateInstance(5, 7, kRed, false);  // drawn filled all the same
    rect->setPosition(100, 200);
    scene_->addChild(rect);
    // The getters still give the requested size, though only 4 x 6 pixels are drawn.
    EXPECT_EQ(rect->GetW(), 5);
    EXPECT_EQ(rect->GetH(), 7);
    engine::Image image = shot();
    // The right and top edges are exclusive: x 98 to 101 and y 197 to 202 are red, and the pixel
    // next to each end stays black.
    struct Case {
        int x, y;
        Color4B want;
    } cases[] = {
        {98, 200, kRed},  {101, 200, kRed}, {97, 200, kBlack},  {102, 200, kBlack},
        {100, 197, kRed}, {100, 202, kRed}, {100, 196, kBlack}, {100, 203, kBlack},
    };
    for (const Case& c : cases) EXPECT_EQ(At(image, c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST_F(RectTest, ColourAndSizeChangesShowAtTheNextFrameAndAlphaZeroIsInvisible) {
    CRect* rect = CRect::CreateInstance(20, 20, kRed, true);
    rect->setPosition(50, 50);
    scene_->addChild(rect);
    EXPECT_EQ(At(shot(), 50, 50), kRed);
    rect->SetColor(Color4B(255, 255, 255, 0));
    EXPECT_EQ(At(shot(), 50, 50), kBlack);
    rect->SetColor(Color4B(0, 0, 255, 255));
    // Half of 40 is 20, so x now runs from 30 to 69. Pixel 32 lies outside the old 40 to 59, which
    // proves the new size, and 28 is still outside.
    rect->SetSize(40, 40);
    engine::Image image = shot();
    EXPECT_EQ(At(image, 50, 50), Color4B(0, 0, 255, 255));
    EXPECT_EQ(At(image, 32, 50), Color4B(0, 0, 255, 255));
    EXPECT_EQ(At(image, 28, 50), kBlack);
    // Half transparent over black.
    rect->SetColor(Color4B(255, 255, 255, 128));
    // 255 * 128 / 255 gives 128; the tolerance of 2 leaves room for rounding in the blend.
    Color4B half = At(shot(), 50, 50);
    EXPECT_NEAR(half.r, 128, 2);
}

}  // namespace
