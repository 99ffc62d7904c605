// Sprites, frames and custom drawing, checked by the pixels they leave.
#include <gtest/gtest.h>

#include "engine/action/animate.h"
#include "engine/core/layer_color.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/headless_driver.h"
#include "engine/render/draw_primitives.h"
#include "engine/render/matrix_stack.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_frame.h"
#include "offscreen_fixture.h"

using namespace engine;
using enginetest::paint;
using enginetest::pixel;

namespace {

const Color4B kClear(0, 0, 0, 0);
const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255);
const Color4B kBlack(0, 0, 0, 255), kWhite(255, 255, 255, 255);

class SpriteDrawTest : public enginetest::OffscreenTest {};

// Design (x, y up) to surface pixel on the 800 x 1280 surface.
Color4B at(const Image& image, int x, int yUp) {
    return pixel(image, x, 1279 - yUp);
}

TEST_F(SpriteDrawTest, TrimmedFrameLandsWhereTheUntrimmedPictureWould) {
    // A 40 x 40 picture whose only content is a red 10 x 10 block 5 pixels
    // from its left and top; the sheet keeps just the block, at (3, 7).
    auto tex = paint(32, 32, [](int x, int y) {
        return (x >= 3 && x < 13 && y >= 7 && y < 17) ? kRed : kClear;
    });
    SpriteFrame* frame = SpriteFrame::create(tex.get(), Rect(3, 7, 10, 10), false,
                                             Vec2(5 + 5 - 20, 20 - (5 + 5)), Size(40, 40));
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(40, 40));
    s->setPosition(400, 640);  // the original covers 380..420 x 620..660
    scene_->addChild(s);
    Image img = shot();
    EXPECT_EQ(at(img, 390, 650), kRed);  // block: x 385..395, y 645..655
    EXPECT_EQ(at(img, 386, 654), kRed);
    EXPECT_EQ(at(img, 397, 650), kBlack);
    EXPECT_EQ(at(img, 390, 643), kBlack);
    EXPECT_EQ(at(img, 400, 640), kBlack);
}

TEST_F(SpriteDrawTest, RotatedFrameIsDrawnUprightInPlace) {
    // Upright picture 20 x 10: left half green, right half blue, a red 5 x 5
    // corner at its top left. The sheet stores it turned a quarter clockwise
    // (10 wide, 20 high) at (4, 2).
    auto upright = [](int ux, int uy) {
        if (ux < 5 && uy < 5) return kRed;
        return ux < 10 ? kGreen : kBlue;
    };
    auto tex = paint(16, 24, [&](int x, int y) {
        const int sx = x - 4, sy = y - 2;
        if (sx < 0 || sx >= 10 || sy < 0 || sy >= 20) return kClear;
        // stored (sx, sy) holds upright (sy, 9 - sx)
        return upright(sy, 9 - sx);
    });
    SpriteFrame* frame =
        SpriteFrame::create(tex.get(), Rect(4, 2, 20, 10), true, Vec2(), Size(20, 10));
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    s->setPosition(200, 200);  // covers x 190..210, y 195..205
    scene_->addChild(s);
    Image img = shot();
    EXPECT_EQ(at(img, 192, 203), kRed);
    EXPECT_EQ(at(img, 197, 197), kGreen);
    EXPECT_EQ(at(img, 207, 197), kBlue);
    EXPECT_EQ(at(img, 207, 203), kBlue);
    EXPECT_EQ(at(img, 188, 200), kBlack);
    EXPECT_EQ(at(img, 200, 207), kBlack);

    // Turned at run time too (the geometry path): a half turn swaps the sides.
    s->setRotation(180);
    img = shot();
    EXPECT_EQ(at(img, 193, 203), kBlue);
    EXPECT_EQ(at(img, 207, 203), kGreen);
    EXPECT_EQ(at(img, 208, 197), kRed);
}

TEST_F(SpriteDrawTest, AQuarterTurnTurnsThePictureAndDoesNotMirrorIt) {
    // Red top left, green top right, blue bottom left, white bottom right.
    auto tex = paint(20, 20, [](int x, int y) {
        if (y < 10) return x < 10 ? kRed : kGreen;
        return x < 10 ? kBlue : kWhite;
    });
    Sprite* s = Sprite::createWithTexture(tex.get());
    s->setPosition(300, 300);  // covers x 290..310, y 290..310 (y up)
    s->setRotation(90);        // a quarter turn clockwise: blue, red over white, green
    scene_->addChild(s);
    Image img = shot();
    EXPECT_EQ(at(img, 295, 305), kBlue);
    EXPECT_EQ(at(img, 305, 305), kRed);
    EXPECT_EQ(at(img, 295, 295), kWhite);
    EXPECT_EQ(at(img, 305, 295), kGreen);
    s->setRotation(-90);  // anticlockwise: green, white over red, blue
    img = shot();
    EXPECT_EQ(at(img, 295, 305), kGreen);
    EXPECT_EQ(at(img, 305, 305), kWhite);
    EXPECT_EQ(at(img, 295, 295), kRed);
    EXPECT_EQ(at(img, 305, 295), kBlue);
}

TEST_F(SpriteDrawTest, AnchorScaleOpacityAndColour) {
    auto white = paint(10, 10, [](int, int) { return kWhite; });
    struct Case {
        Vec2 anchor;
        float scale;
        uint8_t opacity;
        Color3B color;
        Vec2 inside, outside;  // design points
        Color4B expected;
    };
    const Case cases[] = {
        {Vec2(0, 0), 2.0f, 255, Color3B::white(), Vec2(119, 119), Vec2(121, 110), kWhite},
        {Vec2(1, 1), 1.0f, 255, Color3B::white(), Vec2(95, 95), Vec2(101, 95), kWhite},
        {Vec2(0.5f, 0.5f), 3.0f, 255, Color3B(255, 0, 0), Vec2(114, 86), Vec2(116, 100), kRed},
        {Vec2(0.5f, 0.5f), 1.0f, 128, Color3B::white(), Vec2(100, 100), Vec2(106, 100),
         Color4B(128, 128, 128, 255)},
    };
    for (const Case& c : cases) {
        Sprite* s = Sprite::createWithTexture(white.get());
        s->setAnchorPoint(c.anchor);
        s->setScale(c.scale);
        s->setOpacity(c.opacity);
        s->setColor(c.color);
        s->setPosition(100, 100);
        scene_->addChild(s);
        Image img = shot();
        const Color4B got = at(img, static_cast<int>(c.inside.x), static_cast<int>(c.inside.y));
        EXPECT_NEAR(got.r, c.expected.r, 1) << "anchor " << c.anchor.x << " scale " << c.scale;
        EXPECT_NEAR(got.g, c.expected.g, 1);
        EXPECT_NEAR(got.b, c.expected.b, 1);
        EXPECT_EQ(at(img, static_cast<int>(c.outside.x), static_cast<int>(c.outside.y)), kBlack);
        s->removeFromParent();
    }
}

TEST_F(SpriteDrawTest, GlobalZOrderBeatsVisitOrderAndSetTextureRectCuts) {
    auto red = paint(8, 8, [](int, int) { return kRed; });
    auto blue = paint(8, 8, [](int, int) { return kBlue; });
    Sprite* a = Sprite::createWithTexture(red.get());
    Sprite* b = Sprite::createWithTexture(blue.get());
    a->setPosition(50, 50);
    b->setPosition(50, 50);
    scene_->addChild(a);
    scene_->addChild(b);
    EXPECT_EQ(at(shot(), 50, 50), kBlue);
    a->setGlobalZOrder(1);
    EXPECT_EQ(at(shot(), 50, 50), kRed);

    // A cut from the left half: content 4 x 8 centred on the position.
    a->setTextureRect(Rect(0, 0, 4, 8), false, Size(4, 8));
    EXPECT_EQ(a->getContentSize(), Size(4, 8));
    Image img = shot();
    EXPECT_EQ(at(img, 49, 50), kRed);
    EXPECT_EQ(at(img, 53, 50), kBlue);
}

// A node drawing a centred rectangle through a custom command and the
// matrix stack, as the game's filled rectangle does.
class BoxNode : public Node {
public:
    static BoxNode* create() {
        auto* n = new BoxNode();
        n->autorelease();
        return n;
    }
    void draw(Renderer* renderer, const AffineTransform& transform) override {
        command_.init(getGlobalZOrder());
        command_.func = [this, transform] {
            MatrixStack* ms = MatrixStack::getModelView();
            ms->push();
            ms->load(transform);
            const Vec2 corners[4] = {Vec2(-50, 20), Vec2(50, 20), Vec2(50, -20), Vec2(-50, -20)};
            drawSolidPoly(corners, 4, Color4F(0, 1, 0, 1));
            const Vec2 tri[3] = {Vec2(-50, 30), Vec2(50, 30), Vec2(0, 60)};
            drawSolidPoly(tri, 3, Color4F(0, 0, 1, 1));
            ms->pop();
        };
        renderer->addCommand(&command_);
    }

private:
    CustomCommand command_;
};

TEST_F(SpriteDrawTest, CustomCommandsDrawSolidPolygonsUnderTheMatrixStack) {
    LayerColor* backdrop = LayerColor::create(Color4B(255, 255, 255, 255));
    scene_->addChild(backdrop);
    BoxNode* box = BoxNode::create();
    box->setPosition(400, 640);
    box->setScale(2);
    scene_->addChild(box);
    Image img = shot();
    EXPECT_EQ(at(img, 10, 10), kWhite);
    EXPECT_EQ(at(img, 400, 640), kGreen);
    EXPECT_EQ(at(img, 302, 602), kGreen);  // corner (-49, -19) x 2
    EXPECT_EQ(at(img, 400, 598), kWhite);  // just below
    EXPECT_EQ(at(img, 400, 700), kBlue);   // inside the triangle
    EXPECT_EQ(at(img, 320, 750), kWhite);  // beside its apex
    EXPECT_EQ(MatrixStack::getModelView()->depth(), 1u);
}

TEST_F(SpriteDrawTest, AnimateShowsEachFrameInTurnAndKeepsTheLast) {
    auto strip = paint(30, 10, [](int x, int) { return x < 10 ? kRed : x < 20 ? kGreen : kBlue; });
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(SpriteFrame::create(strip.get(), Rect(i * 10.0f, 0, 10, 10)));
    Sprite* s = Sprite::createWithSpriteFrame(frames[0]);
    s->setPosition(300, 300);
    scene_->addChild(s);
    s->runAction(Animate::create(Animation::create(frames, 0.1f)));
    HeadlessDriver driver;
    const Color4B expected[] = {kRed, kGreen, kBlue, kBlue};
    for (const Color4B& c : expected) {
        EXPECT_EQ(at(shot(), 300, 300), c);
        driver.step(6);  // 0.1 s
    }
}

class ExactFitTest : public enginetest::OffscreenTest {
protected:
    void SetUp() override { openSurface(450, 720); }
};

TEST_F(ExactFitTest, DesignIsStretchedOntoTheWholeSurface) {
    // The lower-left quarter of the design (400 x 640) becomes 225 x 360 pixels.
    auto red = paint(4, 4, [](int, int) { return kRed; });
    Sprite* s = Sprite::createWithTexture(red.get());
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(100, 160);
    scene_->addChild(s);
    Image img = shot();
    ASSERT_EQ(img.getWidth(), 450);
    ASSERT_EQ(img.getHeight(), 720);
    EXPECT_EQ(pixel(img, 2, 717), kRed);
    EXPECT_EQ(pixel(img, 222, 363), kRed);
    EXPECT_EQ(pixel(img, 228, 500), kBlack);
    EXPECT_EQ(pixel(img, 100, 357), kBlack);
    // A touch at the surface's centre is the design's centre.
    const Vec2 centre = Director::getInstance()->convertToGL(Vec2(225, 360));
    EXPECT_FLOAT_EQ(centre.x, 400);
    EXPECT_FLOAT_EQ(centre.y, 640);
}

}  // namespace
