#include <gtest/gtest.h>

#include "engine/action/action_manager.h"
#include "engine/action/composite_actions.h"
#include "engine/action/instant_actions.h"
#include "engine/action/interval_actions.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

class ActionTest : public EngineTest {
protected:
    // A node on the running scene.
    Node* stageNode() {
        Node* node = Node::create();
        runScene()->addChild(node);
        return node;
    }
    CallFunc* note(const std::string& text) {
        return CallFunc::create(
            [this, text] { log.push_back(text + "@" + std::to_string(driver.getFrameCount())); });
    }
};

TEST_F(ActionTest, MoveToEndsOnItsFrameExactlyOnTarget) {
    struct Case {
        float duration;
        long frames;
    };
    // 48 float steps of 1/60 land a hair off 0.8; the action still ends on the
    // 48th, and a 1 s move on the 60th.
    for (const Case c : {Case{0.8f, 48}, Case{1.0f, 60}, Case{0.1f, 6}}) {
        SCOPED_TRACE(c.duration);
        Node* node = stageNode();
        node->setPosition(140, 70);
        const Vec2 target(421.3f, 70.0f);
        node->runAction(MoveTo::create(c.duration, target));
        driver.step(static_cast<int>(c.frames) - 1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        EXPECT_NE(node->getPosition(), target);
        driver.step();
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(node->getPosition(), target);  // exact, not near
        director->endAllScenes();
    }
}

TEST_F(ActionTest, MoveByScaleAndFadeReachTheirEndValues) {
    Node* node = stageNode();
    node->setPosition(10, 10);
    node->setOpacity(0);
    node->runAction(Spawn::create(MoveBy::create(0.5f, Vec2(30, -10)), ScaleTo::create(0.25f, 1.2f),
                                  FadeIn::create(0.5f)));
    driver.step(15);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.2f);  // the shorter child is done
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    driver.step(15);
    EXPECT_EQ(node->getPosition(), Vec2(40, 0));
    EXPECT_EQ(node->getOpacity(), 255);
    node->runAction(Sequence::create(ScaleBy::create(0.2f, 0.5f), FadeTo::create(0.1f, 51)));
    driver.step(18);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.6f);
    EXPECT_EQ(node->getOpacity(), 51);
}

TEST_F(ActionTest, SequenceRunsInOrderAndInstantsExactlyOnce) {
    Node* node = stageNode();
    node->runAction(Sequence::create(note("a"), DelayTime::create(0.1f), note("b"), note("c"),
                                     Place::create(Vec2(5, 6)), Hide::create(), note("d"),
                                     DelayTime::create(0.05f), Show::create(), note("e"), nullptr));
    driver.step(20);
    // Instants at the start run on the first frame; those after a 0.1 s delay
    // on the 6th; a 0.05 s delay adds 3 frames.
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@6", "c@6", "d@6", "e@9"}));
    EXPECT_EQ(node->getPosition(), Vec2(5, 6));
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnFinishesEachChildAtItsOwnTime) {
    Node* node = stageNode();
    node->runAction(Spawn::create(Sequence::create(DelayTime::create(0.2f), note("long")),
                                  Sequence::create(DelayTime::create(0.1f), note("short")),
                                  note("now")));
    driver.step(13);
    EXPECT_EQ(log, (std::vector<std::string>{"now@1", "short@6", "long@12"}));
}

TEST_F(ActionTest, RepeatRestartsFromTheCurrentValues) {
    Node* node = stageNode();
    node->runAction(
        Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), note("lap")), 3));
    driver.step(18);
    EXPECT_EQ(log, (std::vector<std::string>{"lap@6", "lap@12", "lap@18"}));
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverDoesNotDrift) {
    // Like a wolf shuttling: 1 s out, 1 s back, forever; after 100 laps it is
    // exactly home on the 12,000th frame.
    Node* node = stageNode();
    int laps = 0;
    node->runAction(RepeatForever::create(Sequence::create(MoveBy::create(1.0f, Vec2(140, 0)),
                                                           MoveBy::create(1.0f, Vec2(-140, 0)),
                                                           CallFunc::create([&laps] { ++laps; }))));
    driver.step(12000);
    EXPECT_EQ(laps, 100);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// A frame that runs past the end of a lap carries the rest into the next lap
// (and the one after): a long frame does not lose time, and a frame time that
// does not divide the lap does not stretch it.
TEST_F(ActionTest, RepeatForeverCarriesTheLeftoverTimeIntoTheNextLap) {
    struct Case {
        float frame;  // seconds
        int frames;
        int laps;
        float x;  // 100 per lap of 0.25 s
    } cases[] = {
        {0.6f, 1, 2, 240.0f},   // two laps and 0.1 s of the third in one frame
        {0.1f, 10, 4, 400.0f},  // laps end 0.05 s into the 3rd and 8th frames
        {1.0f, 1, 4, 400.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        Node* node = stageNode();
        int laps = 0;
        node->runAction(RepeatForever::create(Sequence::create(
            MoveBy::create(0.25f, Vec2(100, 0)), CallFunc::create([&laps] { ++laps; }))));
        for (int i = 0; i < c.frames; ++i) director->drawScene(c.frame);
        EXPECT_EQ(laps, c.laps);
        EXPECT_NEAR(node->getPositionX(), c.x, 0.01f);
        director->endAllScenes();
    }
}

TEST_F(ActionTest, StopAllActionsFromInsideACallback) {
    Node* node = stageNode();
    Node* other = Node::create();
    node->addChild(other);
    other->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    node->runAction(MoveBy::create(1.0f, Vec2(0, 100)));
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         log.push_back("stop");
                                         node->stopAllActions();
                                         other->stopAllActions();
                                     }),
                                     note("after stop")));
    driver.step(10);
    EXPECT_EQ(log, std::vector<std::string>{"stop"});
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    const Vec2 where = node->getPosition();
    driver.step(5);
    EXPECT_EQ(node->getPosition(), where);
}

TEST_F(ActionTest, ActionRunFromACallbackStartsNextFrame) {
    // The rabbit's run: each 0.8 s cell ends by stopping everything and
    // starting the next cell; cells stay exactly 48 frames apart.
    Node* node = stageNode();
    int cells = 0;
    std::function<void()> nextCell = [&] {
        log.push_back("cell@" + std::to_string(driver.getFrameCount()));
        node->stopAllActions();
        if (++cells < 3)
            node->runAction(
                Sequence::create(MoveBy::create(0.8f, Vec2(140, 0)), CallFunc::create(nextCell)));
    };
    node->runAction(
        Sequence::create(MoveBy::create(0.8f, Vec2(140, 0)), CallFunc::create(nextCell)));
    driver.step(200);
    EXPECT_EQ(log, (std::vector<std::string>{"cell@48", "cell@96", "cell@144"}));
    EXPECT_EQ(node->getPosition(), Vec2(420, 0));
}

TEST_F(ActionTest, RemovingTheTargetFromItsOwnCallbackIsSafe) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(Sequence::create(DelayTime::create(0.05f),
                                     CallFunc::create([node] { node->removeFromParent(); }),
                                     CallFunc::create([this] { log.push_back("late"); })));
    driver.step(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_TRUE(log.empty());
}

TEST_F(ActionTest, ActionsOfNodesOffStageWaitAndTagsFindThem) {
    Node* node = Node::create();
    node->retain();
    Action* move = node->runAction(MoveTo::create(0.1f, Vec2(10, 10)));
    move->setTag(3);
    EXPECT_EQ(node->getActionByTag(3), move);
    driver.step(10);
    EXPECT_EQ(node->getPosition(), Vec2());  // paused until it enters
    runScene()->addChild(node);
    driver.step(6);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    node->release();
}

}  // namespace
