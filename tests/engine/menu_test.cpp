// Menus and sprite menu items driven by injected touches.
#include "engine/nodes/menu.h"

#include <gtest/gtest.h>

#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"
#include "engine/nodes/menu_item.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/headless_driver.h"
#include "offscreen_fixture.h"

using namespace engine;

namespace {

// Puts one 100 x 50 item in a menu, with a catch-all listener behind it. Each test injects touches
// and reads two counters: activations_ for the item's callback and fallThrough_ for touches the
// menu left alone.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        tex_ = enginetest::paint(100, 50, [](int, int) { return Color4B(255, 0, 0, 255); });
        scene_ = Scene::create();
        menu_ = Menu::create();
        scene_->addChild(menu_);
        // The three images share one texture, so the item's area is the same in its normal,
        // selected and disabled states.
        item_ = MenuItemSprite::create(Sprite::createWithTexture(tex_.get()),
                                       Sprite::createWithTexture(tex_.get()),
                                       Sprite::createWithTexture(tex_.get()), [this](Ref* sender) {
                                           EXPECT_EQ(sender, item_);
                                           ++activations_;
                                       });
        ASSERT_NE(item_, nullptr);
        item_->setPosition(400, 300);  // covers 350..450 x 275..325
        item_->setTag(7);
        menu_->addChild(item_);
        // Whatever the menu does not take falls through to this one.
        below_ = EventListenerTouchOneByOne::create();
        below_->onTouchBegan = [this](Touch*, Event*) {
            ++fallThrough_;
            return true;
        };
        // A positive fixed priority comes after the scene's own listeners, so the menu has the
        // first chance to claim and swallow a touch.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(below_,
                                                                                         10);
        Director::getInstance()->runWithScene(scene_);
    }
    void TearDown() override {
        // This listener was added with a fixed priority and belongs to no node, so it has to be
        // removed by hand rather than going with the scene.
        Director::getInstance()->getEventDispatcher()->removeEventListener(below_);
        Director::getInstance()->endAllScenes();
        AutoreleasePool::getInstance()->clear();
    }

    RefPtr<Texture2D> tex_;
    Scene* scene_ = nullptr;
    Menu* menu_ = nullptr;
    MenuItemSprite* item_ = nullptr;
    EventListenerTouchOneByOne* below_ = nullptr;
    int activations_ = 0;
    int fallThrough_ = 0;
    HeadlessDriver driver_;
};

TEST_F(MenuTest, SelectedWhilePressedActivatedOnReleaseInside) {
    EXPECT_EQ(menu_->getChildByTag(7), item_);
    driver_.touchDown(Vec2(420, 310));
    EXPECT_TRUE(item_->isSelected());
    EXPECT_TRUE(item_->getSelectedImage()->isVisible());
    EXPECT_FALSE(item_->getNormalImage()->isVisible());
    EXPECT_EQ(activations_, 0);
    // Released a little away from the press but still inside the item, which is enough to activate
    // it.
    driver_.touchUp(Vec2(421, 311));
    EXPECT_FALSE(item_->isSelected());
    EXPECT_TRUE(item_->getNormalImage()->isVisible());
    EXPECT_EQ(activations_, 1);
    EXPECT_EQ(fallThrough_, 0);
}

TEST_F(MenuTest, ReleaseOutsideOrCancelActivatesNothing) {
    driver_.touchDown(Vec2(400, 300));
    // Dragging off the item deselects it before the finger lifts, so the release outside finds
    // nothing to activate.
    driver_.touchMove(Vec2(600, 600));
    EXPECT_FALSE(item_->isSelected());
    driver_.touchUp(Vec2(600, 600));
    driver_.touchDown(Vec2(400, 300));
    // The cancel happens inside the item, which shows that the kind of ending decides and not only
    // the place.
    driver_.touchCancel(Vec2(400, 300));
    EXPECT_FALSE(item_->isSelected());
    EXPECT_EQ(activations_, 0);
}

TEST_F(MenuTest, ClaimsOnlyTouchesOnEnabledVisibleItems) {
    // In each row exactly one of the two counts is 1: a tap goes either to the item or to the
    // listener below.
    struct Case {
        const char* what;
        bool enabled, menuVisible;
        Vec2 at;
        int activations, fallThrough;
    };
    // The edge row taps the item's far corner, 400 + 50 by 300 + 25, so the upper bounds belong to
    // the item.
    const Case cases[] = {
        {"hit", true, true, Vec2(400, 300), 1, 0},
        {"miss", true, true, Vec2(100, 100), 0, 1},
        {"edge", true, true, Vec2(450, 325), 1, 0},
        {"disabled", false, true, Vec2(400, 300), 0, 1},
        {"hidden menu", true, false, Vec2(400, 300), 0, 1},
    };
    for (const Case& c : cases) {
        // The item and menu are shared by all rows, so the counters are cleared and both flags set
        // anew each time; otherwise one row would affect the next.
        activations_ = fallThrough_ = 0;
        item_->setEnabled(c.enabled);
        menu_->setVisible(c.menuVisible);
        driver_.tap(c.at);
        EXPECT_EQ(activations_, c.activations) << c.what;
        EXPECT_EQ(fallThrough_, c.fallThrough) << c.what;
    }
    // The last row left the item enabled, so it is disabled again to look at its images.
    item_->setEnabled(false);
    EXPECT_TRUE(item_->getDisabledImage()->isVisible());
    EXPECT_FALSE(item_->getNormalImage()->isVisible());
}

}  // namespace
