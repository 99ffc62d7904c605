#include <gtest/gtest.h>

#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"
#include "engine/event/touch.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

class EventTest : public EngineTest {
protected:
    EventDispatcher* dispatcher() { return director->getEventDispatcher(); }

    // A touch listener that logs every phase under `name` and claims when told.
    EventListenerTouchOneByOne* touchListener(const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch* t, Event*) {
            log.push_back(name + " began " + std::to_string(static_cast<int>(t->getLocation().x)));
            return claim;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) {
            log.push_back(name + " moved from " +
                          std::to_string(static_cast<int>(t->getPreviousLocation().x)));
        };
        l->onTouchEnded = [this, name](Touch* t, Event*) {
            log.push_back(name + " ended start " +
                          std::to_string(static_cast<int>(t->getStartLocation().x)));
        };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + " cancelled"); };
        return l;
    }
};

TEST_F(EventTest, ClaimSwallowAndOrder) {
    Scene* scene = runScene();
    Node* back = Node::create();
    Node* front = Node::create();
    Node* frontChild = Node::create();
    scene->addChild(front, 5);
    scene->addChild(back, 0);         // added later but drawn earlier
    front->addChild(frontChild, -1);  // drawn before front itself

    dispatcher()->addEventListenerWithSceneGraphPriority(touchListener("back", true, true), back);
    dispatcher()->addEventListenerWithSceneGraphPriority(touchListener("child", false, false),
                                                         frontChild);
    dispatcher()->addEventListenerWithSceneGraphPriority(touchListener("front", true, false),
                                                         front);
    dispatcher()->addEventListenerWithFixedPriority(touchListener("late", true, false), 2);
    dispatcher()->addEventListenerWithFixedPriority(touchListener("early", false, false), -1);

    driver.touchDown(Vec2(10, 0));
    driver.touchMove(Vec2(20, 0));
    driver.touchUp(Vec2(30, 0));
    // early (fixed < 0), then topmost first: front, its child, back; back claims
    // and swallows, so "late" never sees the touch. Only claimers get the rest.
    const std::vector<std::string> expected = {
        "early began 10",      "front began 10",     "child began 10",       "back began 10",
        "front moved from 10", "back moved from 10", "front ended start 10", "back ended start 10"};
    EXPECT_EQ(log, expected);
}

TEST_F(EventTest, SwallowingClaimerKeepsMovesFromLaterClaimers) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    dispatcher()->addEventListenerWithSceneGraphPriority(touchListener("scene", true, true), node);
    dispatcher()->addEventListenerWithFixedPriority(touchListener("menu", true, true), -10);
    driver.touchDown(Vec2(1, 0));
    driver.touchMove(Vec2(2, 0));
    driver.touchCancel(Vec2(2, 0));
    EXPECT_EQ(log,
              (std::vector<std::string>{"menu began 1", "menu moved from 1", "menu cancelled"}));
}

TEST_F(EventTest, ListenersOfNodesOffStageAreNotCalled) {
    Scene* scene = runScene();
    Node* node = Node::create();
    node->retain();
    auto* listener = touchListener("node", true, true);
    listener->retain();
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    driver.touchDown(Vec2(1, 0));
    driver.touchUp(Vec2(1, 0));
    EXPECT_TRUE(log.empty());
    scene->addChild(node);
    driver.touchDown(Vec2(1, 0));
    node->removeFromParent();  // exit between began and ended: ended is not delivered
    driver.touchUp(Vec2(1, 0));
    EXPECT_EQ(log, std::vector<std::string>{"node began 1"});
    node->release();
    driver.step();  // drains the pool: the node is destroyed, its listener removed
    EXPECT_FALSE(listener->isRegistered());
    listener->release();
}

// A claimer that was disabled or paused while its touch went on does not hear
// the end, but its claim goes with the touch all the same: it must never
// answer for a Touch that is gone (a later one may get the same address).
TEST_F(EventTest, TouchEndingWhileItsClaimerIsOffDropsTheClaim) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "node paused" : "listener disabled");
        log.clear();
        Scene* scene = runScene();
        Node* node = Node::create();
        scene->addChild(node);
        auto* listener = touchListener("node", true, true);
        Touch* held = nullptr;
        auto began = listener->onTouchBegan;
        listener->onTouchBegan = [&held, began](Touch* t, Event* e) {
            held = t;
            t->retain();  // kept past its end, so the claim can be asked about
            return began(t, e);
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        for (const bool cancel : {false, true}) {
            driver.touchDown(Vec2(1, 0));
            ASSERT_NE(held, nullptr);
            EXPECT_TRUE(listener->hasClaimed(held));
            if (paused) {
                node->pause();
            } else {
                listener->setEnabled(false);
            }
            cancel ? driver.touchCancel(Vec2(1, 0)) : driver.touchUp(Vec2(1, 0));
            EXPECT_FALSE(listener->hasClaimed(held)) << (cancel ? "cancelled" : "ended");
            if (paused) {
                node->resume();
            } else {
                listener->setEnabled(true);
            }
            held->release();
            held = nullptr;
        }
        EXPECT_EQ(log, (std::vector<std::string>{"node began 1", "node began 1"}));
        director->endAllScenes();
    }
}

TEST_F(EventTest, KeyListenerThatRemovesItselfDuringDispatch) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    auto* self = EventListenerKeyboard::create();
    self->retain();  // to look at it after the dispatcher lets it go
    auto* added = EventListenerKeyboard::create();
    added->onKeyReleased = [this](EventKeyboard::KeyCode, Event*) { log.push_back("added"); };
    self->onKeyReleased = [this, self, added](EventKeyboard::KeyCode code, Event*) {
        log.push_back("self " + std::to_string(static_cast<int>(code)));
        dispatcher()->removeEventListener(self);  // the listener being called
        dispatcher()->addEventListenerWithFixedPriority(added, 5);
    };
    auto* after = EventListenerKeyboard::create();
    after->onKeyReleased = [this](EventKeyboard::KeyCode, Event*) { log.push_back("after"); };
    dispatcher()->addEventListenerWithFixedPriority(self, 1);
    dispatcher()->addEventListenerWithSceneGraphPriority(after, node);  // before fixed 1
    dispatcher()->addEventListenerWithFixedPriority(EventListenerKeyboard::create(), 3);

    driver.key(EventKeyboard::KeyCode::Back);
    // The added listener does not get the key being delivered; the removed one
    // never gets another.
    EXPECT_EQ(log, (std::vector<std::string>{"after", "self 6"}));
    driver.key(EventKeyboard::KeyCode::Back);
    EXPECT_EQ(log, (std::vector<std::string>{"after", "self 6", "after", "added"}));
    EXPECT_FALSE(self->isRegistered());
    self->release();
    dispatcher()->removeEventListener(added);
    dispatcher()->removeEventListener(after);
    dispatcher()->removeAllEventListeners();
}

TEST_F(EventTest, TouchCarriesStartPreviousAndLocation) {
    Touch* seen = nullptr;
    Vec2 start, previous, location;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen = t;
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        location = t->getLocation();
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    driver.touchDown(Vec2(100, 200));
    driver.touchMove(Vec2(110, 210));
    driver.touchMove(Vec2(150, 260));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(start, Vec2(100, 200));
    EXPECT_EQ(previous, Vec2(110, 210));
    EXPECT_EQ(location, Vec2(150, 260));
    driver.touchUp(Vec2(150, 260));
    dispatcher()->removeEventListener(l);
}

}  // namespace
