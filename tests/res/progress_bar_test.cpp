// The progress bar: fill width by value, clamping, and trimmed frames kept aligned.
#include "res/progress_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "../engine/offscreen_fixture.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"

namespace {

using engine::Color4B;
const Color4B kBlack(0, 0, 0, 255), kBlue(0, 0, 255, 255), kRed(255, 0, 0, 255);

Color4B At(const engine::Image& image, int x, int yUp) {
    return enginetest::pixel(image, x, 1279 - yUp);
}

// Registers name1.png (blue, the empty bar) and name2.png (red, the fill).
// Each frame is a solid picture of its trimmed size inside an untrimmed one.
void AddBarFrames(const std::string& name, engine::Size barTrimmed, engine::Vec2 barOffset,
                  engine::Size barOriginal, engine::Size fillTrimmed, engine::Vec2 fillOffset,
                  engine::Size fillOriginal) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    auto solid = [](engine::Size s, Color4B c) {
        return enginetest::paint(static_cast<int>(s.width), static_cast<int>(s.height),
                                 [c](int, int) { return c; });
    };
    auto bar = solid(barTrimmed, kBlue);
    auto fill = solid(fillTrimmed, kRed);
    cache->addSpriteFrame(
        engine::SpriteFrame::create(bar.get(), engine::Rect(engine::Vec2(), barTrimmed), false,
                                    barOffset, barOriginal),
        name + "1.png");
    cache->addSpriteFrame(
        engine::SpriteFrame::create(fill.get(), engine::Rect(engine::Vec2(), fillTrimmed), false,
                                    fillOffset, fillOriginal),
        name + "2.png");
}

class ProgressBarTest : public enginetest::OffscreenTest {
protected:
    CProgressBar* Place(const std::string& name, int max) {
        CProgressBar* bar = CProgressBar::Create(name, max);
        if (bar) {
            bar->setPosition(400, 640);
            scene_->addChild(bar);
        }
        return bar;
    }
};

TEST_F(ProgressBarTest, QuarterFillAndClampingOnUntrimmedFrames) {
    // Both 100 x 20, untrimmed: the bar spans x 350..450, y 630..650.
    AddBarFrames("plain_bar", {100, 20}, {}, {100, 20}, {100, 20}, {}, {100, 20});
    CProgressBar* bar = Place("plain_bar", 4);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetVal(), 0);
    struct Case {
        int set, got;
        int redUntil;  // the fill's right edge in design x (350: none)
    } cases[] = {{1, 1, 375}, {9, 4, 450}, {-3, 0, 350}, {2, 2, 400}, {4, 4, 450}};
    for (const Case& c : cases) {
        bar->SetVal(c.set);
        EXPECT_EQ(bar->GetVal(), c.got) << c.set;
        engine::Image image = shot();
        if (c.redUntil > 350) {
            EXPECT_EQ(At(image, 351, 640), kRed) << c.set;  // the left edges coincide
            EXPECT_EQ(At(image, c.redUntil - 1, 640), kRed) << c.set;
        } else {
            EXPECT_EQ(At(image, 351, 640), kBlue) << c.set;
        }
        if (c.redUntil < 450) {
            EXPECT_EQ(At(image, c.redUntil + 1, 640), kBlue) << c.set;
        }
        EXPECT_EQ(At(image, 349, 640), kBlack) << c.set;
        EXPECT_EQ(At(image, 450, 640), kBlack) << c.set;
        EXPECT_EQ(At(image, 400, 651), kBlack) << c.set;
    }
}

TEST_F(ProgressBarTest, TrimmedFramesStayCentredOverTheEmptyBar) {
    // The empty bar's picture is 100 x 20 inside 120 x 40, its centre moved
    // by (5, -3): centred at (400, 640) it shows x 355..455, y 627..647. The
    // fill's picture is 80 x 10 inside 110 x 30 with offset (-4, 2): full, it
    // must sit centred on the bar's picture, x 365..445 and y 632..642.
    AddBarFrames("trim_bar", {100, 20}, {5, -3}, {120, 40}, {80, 10}, {-4, 2}, {110, 30});
    CProgressBar* bar = Place("trim_bar", 4);
    ASSERT_NE(bar, nullptr);
    bar->SetVal(4);
    engine::Image full = shot();
    EXPECT_EQ(At(full, 366, 637), kRed);
    EXPECT_EQ(At(full, 444, 637), kRed);
    EXPECT_EQ(At(full, 364, 637), kBlue);
    EXPECT_EQ(At(full, 446, 637), kBlue);
    EXPECT_EQ(At(full, 405, 641), kRed);
    EXPECT_EQ(At(full, 405, 643), kBlue);
    EXPECT_EQ(At(full, 405, 631), kBlue);
    EXPECT_EQ(At(full, 354, 637), kBlack);
    EXPECT_EQ(At(full, 455, 637), kBlack);

    // Half: the left edge stays at 365, the right one moves to 405.
    bar->SetVal(2);
    engine::Image half = shot();
    EXPECT_EQ(At(half, 366, 637), kRed);
    EXPECT_EQ(At(half, 404, 637), kRed);
    EXPECT_EQ(At(half, 406, 637), kBlue);
}

TEST_F(ProgressBarTest, SameValueRedrawsOnceUnlessForcedAndMaxZeroNeverFills) {
    AddBarFrames("count_bar", {100, 20}, {}, {100, 20}, {100, 20}, {}, {100, 20});
    CProgressBar* bar = Place("count_bar", 4);
    ASSERT_NE(bar, nullptr);
    const int start = bar->GetRedrawCount();
    bar->SetVal(3);
    bar->SetVal(3);
    EXPECT_EQ(bar->GetRedrawCount(), start + 1);
    bar->SetVal(3, true);
    EXPECT_EQ(bar->GetRedrawCount(), start + 2);

    CProgressBar* empty = CProgressBar::Create("count_bar", 0);
    ASSERT_NE(empty, nullptr);
    empty->setPosition(400, 200);
    scene_->addChild(empty);
    empty->SetVal(5);
    EXPECT_EQ(empty->GetVal(), 0);
    EXPECT_EQ(At(shot(), 351, 200), kBlue);

    EXPECT_EQ(CProgressBar::Create("no_such_bar", 4), nullptr);
}

}  // namespace
