/*
 * Builds a panel with a looping picture, a line of text and a pulsing finger, and keeps the level
 * waiting behind it until a tap. The tip's name selects a row of a fixed table, from which the
 * nodes are built before the layer is handed out. Entering the scene pauses the held nodes, and
 * closing resumes them. One flag, open at first and never set again after closing, decides both
 * whether touches are swallowed and whether entering pauses anything.
 */
#include "game/tip_layer.h"

#include "app/screen_scale.h"
#include "engine/action/animate.h"
#include "engine/action/composite_actions.h"
#include "engine/action/interval_actions.h"
#include "engine/core/director.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"
#include "engine/nodes/sprite.h"
#include "res/frame_mgr.h"
#include "ui/localize.h"
#include "ui/localize_label.h"

namespace {

// What a tip shows: the animation of the piece at work and its line of text.
struct TipPicture {
    const char* tip;
    const char* animation;
    const char* textKey;
    const char* english;  // when the dictionary has no text for it
};
// Knows, create and build all go through this table, so a name without a row here has no tip.
const TipPicture kTips[] = {
    {"trap", "trap_rabbit", "tip_trap", "Traps end the run: steer round them"},
    {"wolf", "rabbit_wolf", "tip_wolf", "Wolves catch rabbits: time your run"},
};

// The pointer leads into the static table and stays valid for the whole run; null means the name
// is unknown.
const TipPicture* pictureOf(const std::string& tip) {
    for (const TipPicture& p : kTips)
        if (tip == p.tip) return &p;
    return nullptr;
}

// Design units, from the middle of the panel.
constexpr float kPanelX = 400.0f;
constexpr float kPanelY = 660.0f;
constexpr float kPictureY = 40.0f;
constexpr float kTextY = -258.0f;
constexpr float kTextWidth = 540.0f;
constexpr float kTextSize = 36.0f;
constexpr float kFingerX = 265.0f;
constexpr float kFingerY = -345.0f;
constexpr float kFrameDelay = 0.2f;  // seconds per picture frame, as the result scene plays it
// Seconds for each half of the pulse: shrinking to 0.85 and growing back take 1 second together.
constexpr float kFingerPulse = 0.5f;

}  // namespace

bool TipLayer::Knows(const std::string& tip) {
    return pictureOf(tip) != nullptr;
}

TipLayer* TipLayer::create(const std::string& tip, const std::vector<engine::Node*>& held) {
    // Refused before anything is built, which is why build() can use its table row without a null
    // check.
    if (!Knows(tip)) return nullptr;
    auto* layer = new TipLayer(tip, held);
    layer->build();
    layer->autorelease();
    return layer;
}

TipLayer::TipLayer(const std::string& tip, const std::vector<engine::Node*>& held) : tip_(tip) {
    // The layer shares ownership of the nodes, so they outlive it even if the board drops them.
    // Nulls are left out here, and hold() need not test for them.
    for (engine::Node* n : held)
        if (n) held_.emplace_back(n);
}

void TipLayer::build() {
    const TipPicture* p = pictureOf(tip_);
    // The panel and what is on it keep their proportions on any screen.
    engine::Node* panel = engine::Node::create();
    addChild(panel);
    panel->setPosition(engine::Vec2(kPanelX, kPanelY));
    ApplyScreenScale(panel);
    CFrameMgr* frames = CFrameMgr::Instance();
    // A missing frame costs only that part: the panel, the picture and the finger are each added
    // independently.
    if (engine::SpriteFrame* bg = frames->GetFrame("shop_bg"))
        panel->addChild(engine::Sprite::createWithSpriteFrame(bg));

    FRAMES* animation = frames->GetFrames(p->animation);
    if (animation && !animation->empty()) {
        // The first frame gives the sprite its picture at once; the animation then runs through
        // the whole list, five frames taking 1 second.
        engine::Sprite* picture = engine::Sprite::createWithSpriteFrame(animation->front().get());
        panel->addChild(picture);
        picture->setPosition(engine::Vec2(0, kPictureY));
        std::vector<engine::SpriteFrame*> list;
        for (const auto& f : *animation) list.push_back(f.get());
        picture->runAction(engine::RepeatForever::create(
            engine::Animate::create(engine::Animation::create(list, kFrameDelay))));
    }

    CLocalize* localize = CLocalize::Instance();
    CLocalizeLabel* text = CLocalizeLabel::createWithTTF(
        engine::TTFConfig(localize->GetFontName(), kTextSize),
        localize->ToStr(p->textKey, p->english), engine::TextHAlignment::CENTER,
        static_cast<int>(kTextWidth), engine::Color4B(90, 55, 25, 255));
    if (text) {
        panel->addChild(text);
        text->setPosition(engine::Vec2(0, kTextY));
    }

    // The finger says "tap" without words.
    if (engine::SpriteFrame* f = frames->GetFrame("finger")) {
        engine::Sprite* finger = engine::Sprite::createWithSpriteFrame(f);
        panel->addChild(finger);
        finger->setPosition(engine::Vec2(kFingerX, kFingerY));
        finger->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(kFingerPulse, 0.85f),
                                     engine::ScaleTo::create(kFingerPulse, 1.0f))));
    }

    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    // Once closed, the layer is still in the scene but claims no touch, so touches reach the board
    // again.
    listener_->onTouchBegan = [this](engine::Touch*, engine::Event*) { return open_; };
    // Closing on the lift rather than the press keeps the whole tap here: the board sees no part
    // of it as a swipe.
    listener_->onTouchEnded = [this](engine::Touch*, engine::Event*) { Close(); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener_, this);
}

void TipLayer::onEnter() {
    engine::Layer::onEnter();
    // A layer that enters again after it was closed must not pause the nodes, since Close() would
    // then return early and never resume them.
    if (open_) hold(true);
}

TipLayer::~TipLayer() {
    // The listener's callbacks point at this layer.
    if (listener_)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
}

void TipLayer::Close() {
    // A tap and a key can both ask to close; the second call must not resume nodes that something
    // else may have paused since.
    if (!open_) return;
    open_ = false;
    // Hidden, not removed: the layer remains a child, so the play scene's pointer to it stays good
    // for IsOpen().
    setVisible(false);
    hold(false);
}

void TipLayer::hold(bool on) {
    for (const auto& n : held_) {
        if (on)
            n->pause();
        else
            n->resume();
    }
}
