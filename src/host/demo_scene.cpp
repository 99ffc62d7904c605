/*
 * Loads the demo sheet into the shared frame cache first, because the sprites are then looked up
 * there by name. Nodes join one scene from background to caption, and the carrot's tap handler
 * reaches back to the rabbit to flip it. Positions fit the 800 by 1280 design size the caller
 * sets.
 */
#include "demo_scene.h"

#include "engine/action/composite_actions.h"
#include "engine/action/interval_actions.h"
#include "engine/core/layer_color.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/menu_item.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/render/sprite_frame_cache.h"

namespace {
const char* kCaptionFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

engine::Scene* CreateDemoScene() {
    using namespace engine;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("demo.plist");
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(150, 205, 245, 255)));

    // 25 columns of 32 units span the 800-unit width; 8 rows reach a height of 256.
    for (int i = 0; i < 25; ++i)
        for (int row = 0; row < 8; ++row) {
            Sprite* g = Sprite::createWithSpriteFrameName("grass.png");
            // Leaves only the inner loop, so a missing frame is looked up once per column.
            if (!g) break;
            g->setAnchorPoint(Vec2(0, 0));
            g->setPosition(i * 32.0f, row * 32.0f);
            scene->addChild(g);
        }

    Sprite* rabbit = Sprite::createWithSpriteFrameName("rabbit.png");
    if (rabbit) {
        rabbit->setScale(4);
        rabbit->setPosition(400, 380);
        scene->addChild(rabbit, 2);
        // The two moves cancel out, so the endless hop never drifts from y 380.
        rabbit->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.35f, Vec2(0, 90)),
                             MoveBy::create(0.35f, Vec2(0, -90)), DelayTime::create(0.3f))));
    }

    Sprite* carrot = Sprite::createWithSpriteFrameName("carrot.png");
    // A second sprite, since tinting a shared one would colour the normal state too.
    Sprite* pressed = Sprite::createWithSpriteFrameName("carrot.png");
    if (carrot && pressed) {
        pressed->setColor(Color3B(255, 200, 150));
        // The rabbit may be null here: the carrot is shown even without it.
        MenuItemSprite* item = MenuItemSprite::create(carrot, pressed, nullptr, [rabbit](Ref*) {
            if (rabbit) rabbit->setFlippedX(!rabbit->isFlippedX());
        });
        item->setScale(3);
        item->setPosition(620, 330);
        Menu* menu = Menu::create();
        menu->addChild(item);
        scene->addChild(menu, 3);
    }

    if (FileUtils::getInstance()->isFileExist(kCaptionFont)) {
        Label* caption =
            Label::createWithTTF(TTFConfig(kCaptionFont, 96), "Hop Home", TextHAlignment::CENTER);
        if (caption) {
            caption->setColor(Color3B(60, 90, 160));
            caption->setPosition(400, 980);
            scene->addChild(caption, 4);
        }
    }
    return scene;
}
