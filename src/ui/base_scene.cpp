/*
 * Builds a scene's fixed parts in the constructor and then runs its input from onEnter to onExit.
 * The Add helpers funnel into AttachNode, which decides from the parent and the fit flag whether a
 * node is scaled. Touch and key input start in onEnter and end in UnRegTouch, which both ShowScene
 * and onExit call. Buttons and the back key lead to the subclass's OnClose. The leaving flag, once
 * set, is not cleared, so a scene object can end only once.
 */
#include "ui/base_scene.h"

#include "app/audio.h"
#include "app/scene_callback.h"
#include "engine/core/director.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "ui/menu_item_frame.h"
#include "ui/switch_menu_item.h"

namespace {
// onKeyDown gets a plain int and KeyCode is a scoped enum, so the value is cast once here.
constexpr int kBackKey = static_cast<int>(engine::EventKeyboard::KeyCode::Back);
}

CBaseScene::CBaseScene(CSceneCallBack* callback, const std::string& background, bool withClose,
                       bool touchEnabled, bool fitToScreen)
    : callback_(callback), touchEnabled_(touchEnabled) {
    // The background and the menu are added before the fit flag is set: the
    // exact-fit stretch makes the background fill the screen.
    background_ = AddSprite(background, engine::Vec2(400, 640), nullptr, 0);
    // The menu stays unscaled on purpose: its items are scaled one by one in AttachNode, and a
    // scaled parent would apply the factor to them a second time.
    menu_ = AddNode(engine::Menu::create(), engine::Vec2(0, 0), nullptr, 1000);
    fitToScreen_ = fitToScreen;
    if (withClose) {
        // Needs menu_ as parent and the fit flag already set, so that the close button is scaled
        // like items added later.
        closeItem_ = AddMenuItem(
            "exit", [this](engine::Ref* sender) { CloseClick(sender); }, engine::Vec2(765, 1245));
    }
}

void CBaseScene::RequireFile(bool ok, const std::string& file) {
    // Later failures are often a result of the first, so the first name is kept.
    if (!ok && missingFile_.empty()) missingFile_ = file;
}

void CBaseScene::RequireSheet(const std::string& plist) {
    // An empty name means that the scene needs no sheet, so nothing is marked missing.
    if (plist.empty()) return;
    RequireFile(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(plist),
                plist);
}

// The listener's lambdas hold a raw this, so it must not stay registered once the scene is gone.
CBaseScene::~CBaseScene() {
    if (touchListener_)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(
            touchListener_.get());
}

void CBaseScene::AttachNode(engine::Node* node, const engine::Vec2& position, engine::Node* parent,
                            int z) {
    engine::Node* target = parent ? parent : this;
    target->addChild(node, z);
    node->setPosition(position);
    // target is not null here, so a background or menu that does not exist yet cannot match. A
    // node deeper down is left alone because its parent's scale already reaches it.
    const bool direct = target == this || target == background_ || target == menu_;
    if (fitToScreen_ && direct) ApplyScreenScale(node);
}

engine::Sprite* CBaseScene::AddSprite(const std::string& name, const engine::Vec2& position,
                                      engine::Node* parent, int z) {
    // For example "bg3.png" is read from "bg3.png.cpt", while "exit" becomes the frame "exit.png",
    // whose sheet must be in the frame cache by now.
    engine::Sprite* sprite = IsImageFile(name)
                                 ? engine::Sprite::create(name + ".cpt")
                                 : engine::Sprite::createWithSpriteFrameName(name + ".png");
    return AddNode(sprite, position, parent, z);
}

CMenuItemFrame* CBaseScene::AddMenuItem(const std::string& frameName,
                                        const engine::MenuItem::Callback& callback,
                                        const engine::Vec2& position) {
    return AddNode(CMenuItemFrame::Create(frameName, callback), position, menu_, 0);
}

CMenuItemFrame* CBaseScene::AddMenuItem(const std::string& frameName, const std::string& text,
                                        const engine::MenuItem::Callback& callback,
                                        const engine::Vec2& position) {
    return AddNode(CMenuItemFrame::Create(frameName, text, callback), position, menu_, 0);
}

CMenuItemFrame* CBaseScene::AddMenuItem(CMenuItemFrame* item, const engine::Vec2& position) {
    return AddNode(item, position, menu_, 0);
}

CSwitchMenuItem* CBaseScene::AddSwitchMenuItem(const std::string& frameName,
                                               const engine::MenuItem::Callback& callback,
                                               const engine::Vec2& position) {
    return AddNode(CSwitchMenuItem::itemFromFrameName(frameName, callback), position, menu_, 0);
}

void CBaseScene::onEnter() {
    engine::Scene::onEnter();
    if (touchEnabled_) {
        // UnRegTouch drops the listener on exit, so a scene that is entered again builds a new one
        // here.
        if (!touchListener_) {
            touchListener_ = engine::EventListenerTouchOneByOne::create();
            touchListener_->setSwallowTouches(true);
            touchListener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
                return onTouchBegan(t, e);
            };
            touchListener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) {
                onTouchMoved(t, e);
            };
            touchListener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) {
                onTouchEnded(t, e);
            };
            touchListener_->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) {
                onTouchCancelled(t, e);
            };
        }
        // Guards against registering the same listener twice.
        if (!touchListener_->isRegistered()) {
            engine::Director::getInstance()
                ->getEventDispatcher()
                ->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
        }
    }
    // Outside the touch test: a scene without touch still gets the back key.
    JoinKeyMgr();
}

void CBaseScene::onExit() {
    engine::Scene::onExit();
    UnRegTouch(false);
}

void CBaseScene::UnRegTouch(bool disable) {
    // Clearing the flag is what keeps a later onEnter from creating the listener again.
    if (disable && touchEnabled_) touchEnabled_ = false;
    // Runs twice in a normal ending, from ShowScene and then from onExit; the null test makes the
    // second pass skip the listener.
    if (touchListener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(
            touchListener_.get());
        touchListener_.reset();
    }
    LeaveKeyMgr();
}

void CBaseScene::ShowScene(SceneCode code, int arg) {
    if (leaving_) return;
    // Set before anything else, so a call that comes back in during the steps below returns at
    // once.
    leaving_ = true;
    UnRegTouch(false);
    if (menu_) menu_->setVisible(false);
    // Last, because the callback takes over from here and no member is used after it.
    if (callback_) callback_->OnSceneEnd(this, code, arg);
}

void CBaseScene::CloseClick(engine::Ref*) {
    if (leaving_) return;
    CAudio::Instance()->ButtonClick();
    OnClose();
}

// The default claims no touch; a scene that wants the later touch calls overrides this.
bool CBaseScene::onTouchBegan(engine::Touch*, engine::Event*) {
    return false;
}
void CBaseScene::onTouchMoved(engine::Touch*, engine::Event*) {}
void CBaseScene::onTouchEnded(engine::Touch*, engine::Event*) {}
void CBaseScene::onTouchCancelled(engine::Touch*, engine::Event*) {}

bool CBaseScene::onKeyDown(int code) {
    if (code != kBackKey) return false;
    CAudio::Instance()->ButtonClick();
    OnClose();
    return true;
}
