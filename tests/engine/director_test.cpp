/*
 * Drives the director frame by frame and checks when scenes change, what a frame does in which
 * order, and how window points map to the design area. Scene changes are requested first and take
 * effect at a later step, so the tests step the driver before looking at the result. Order is read
 * from the fixture's shared log, which scenes, hooks and callbacks append to. Tests that install a
 * renderer of their own on the stack take it off the director again before they return.
 */
#include <gtest/gtest.h>

#include "engine/action/interval_actions.h"
#include "engine/core/layer_color.h"
#include "engine/core/scheduler.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::CountingRenderer;
using enginetest::EngineTest;

namespace {

class DirectorTest : public EngineTest {};

// A scene made with new, the way the game's scene manager makes them.
class LogScene : public Scene {
public:
    // The log is borrowed and is written to even by the destructor, so it must outlive the scene.
    LogScene(const std::string& name, std::vector<std::string>* log) : name_(name), log_(log) {}
    ~LogScene() override { log_->push_back("destroy " + name_); }
    void onEnter() override {
        Scene::onEnter();
        // Logged after the base class has entered, while onExit logs before the base class exits,
        // so both lines are written while the scene is entered.
        log_->push_back("enter " + name_);
    }
    void onExit() override {
        log_->push_back("exit " + name_);
        Scene::onExit();
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

TEST_F(DirectorTest, ReplaceHappensBetweenFramesInOrder) {
    auto* first = new LogScene("first", &log);
    director->runWithScene(first);
    first->release();  // the director holds it now
    EXPECT_EQ(director->getRunningScene(), first);

    auto* second = new LogScene("second", &log);
    // Asked for from inside the frame, as a scene ending itself would.
    first->scheduleOnce(
        [&](float) {
            director->replaceScene(second);
            // Drops the reference from new; the director's pending request keeps the scene alive
            // until the switch.
            second->release();
            log.push_back("asked");
        },
        0.0f, "end");
    driver.step();
    EXPECT_EQ(director->getRunningScene(), first);  // not during the frame
    driver.step();
    EXPECT_EQ(director->getRunningScene(), second);
    // The old scene is destroyed last, after the new one has entered, so the two exist side by
    // side for a moment.
    EXPECT_EQ(log, (std::vector<std::string>{"enter first", "asked", "exit first", "enter second",
                                             "destroy first"}));
}

TEST_F(DirectorTest, ReplacedSceneHeldElsewhereSurvives) {
    Scene* first = runScene();
    first->retain();
    director->replaceScene(Scene::create());
    driver.step();
    EXPECT_FALSE(first->isRunning());
    // The count of 1 is the test's own retain: the director has let go of the scene completely.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
}

// A replaced scene is cleaned up even while someone else still holds it: its
// callbacks and the actions of its nodes never run again. A scene pushed over
// stays as it was, to go on when it is back on top.
TEST_F(DirectorTest, ReplacedSceneIsCleanedUpAndAPushedOneIsNot) {
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replaced" : "pushed over");
        Scene* first = runScene();
        first->retain();
        Node* child = Node::create();
        first->addChild(child);
        int ticks = 0;
        first->schedule([&ticks](float) { ++ticks; }, 0.0f, "tick");
        // At 600 units in 10 s the move covers about one unit a frame, so it is far from finished
        // in the few frames stepped here and cannot end by itself.
        child->runAction(MoveBy::create(10.0f, Vec2(600, 0)));
        driver.step();
        ASSERT_EQ(ticks, 1);
        if (replace) {
            director->replaceScene(Scene::create());
        } else {
            director->pushScene(Scene::create());
        }
        driver.step(2);
        // The action count tells the cases apart while the scene is off stage: cleanup removes the
        // move, whereas a push leaves it in place.
        EXPECT_EQ(child->getNumberOfRunningActions(), replace ? 0u : 1u);
        // Back on top, only a scene that was not cleaned up goes on.
        const Vec2 where = child->getPosition();
        if (replace) {
            director->replaceScene(first);
        } else {
            director->popScene();
        }
        driver.step(3);
        ASSERT_EQ(director->getRunningScene(), first);
        // ticks was 1 before the switch. The replaced scene stays at 1 even though it runs again,
        // because its schedule was removed; the pushed-over scene counts on.
        EXPECT_EQ(ticks > 1, !replace);
        EXPECT_EQ(child->getPosition() != where, !replace);
        director->endAllScenes();
        first->release();
    }
}

TEST_F(DirectorTest, PushAndPopKeepTheSceneBelow) {
    auto* base = new LogScene("base", &log);
    director->runWithScene(base);
    base->release();
    auto* top = new LogScene("top", &log);
    director->pushScene(top);
    top->release();
    driver.step();
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    director->popScene();
    driver.step();
    EXPECT_EQ(director->getRunningScene(), base);
    // The push exits base without destroying it, and the pop enters the same object again. The
    // popped scene is destroyed after base is back.
    EXPECT_EQ(log, (std::vector<std::string>{"enter base", "exit base", "enter top", "exit top",
                                             "enter base", "destroy top"}));
    director->popScene();
    driver.step();
    // Popping the last scene leaves no running scene, so code that runs after it has to expect
    // null.
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(log.back(), "destroy base");
}

TEST_F(DirectorTest, FrameRunsHooksThenSchedulerThenRenderThenDrainsPool) {
    CountingRenderer renderer;
    director->setRenderer(&renderer);
    Scene* scene = runScene();
    // Empties the pool of what the setup left there, so that the size of 1 checked below is the
    // single node made for this test.
    AutoreleasePool::getInstance()->clear();  // the director holds the scene
    const int hook = director->addFrameStartHook([&] {
        log.push_back("hook");
        // In frame n the renderer has begun n - 1 times, so the hook runs before this frame's
        // render.
        EXPECT_EQ(renderer.begun, static_cast<int>(driver.getFrameCount()) - 1);
    });
    // Starts at -1 so that a probe that never ran is not mistaken for one that ran before the
    // first render, which gives 0.
    int rendered = -1;
    scene->schedule([&](float) { rendered = renderer.begun; }, 0.0f, "probe");
    Node::create();  // autoreleased, gone at the end of the frame
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 1u);
    driver.step();
    EXPECT_EQ(log, std::vector<std::string>{"hook"});
    EXPECT_EQ(rendered, 0);  // the scheduler ran before the render
    EXPECT_EQ(renderer.begun, 1);
    EXPECT_EQ(renderer.ended, 1);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
    director->removeFrameStartHook(hook);
    driver.step();
    EXPECT_EQ(log.size(), 1u);
    // The renderer is a local variable; the director must not keep its address after the test
    // returns.
    director->setRenderer(nullptr);
}

TEST_F(DirectorTest, StoppedAnimationAdvancesNothing) {
    Scene* scene = runScene();
    int updates = 0;
    scene->schedule([&](float) { ++updates; }, 0.0f, "count");
    director->stopAnimation();
    driver.step(10);
    EXPECT_EQ(updates, 0);
    director->startAnimation();
    driver.step(2);
    // Two updates for two steps: the ten stopped frames are not made up for.
    EXPECT_EQ(updates, 2);
}

TEST_F(DirectorTest, ExactFitConvertsWindowPointsPerAxis) {
    // The fixture's window is 400 x 640 pixels for an 800 x 1280 design.
    struct Case {
        Size frame;
        Vec2 window;
        Vec2 design;
    };
    const Case cases[] = {
        {{400, 640}, {0, 0}, {0, 1280}},         // top left of the window
        {{400, 640}, {200, 320}, {400, 640}},    // centre
        {{1000, 1280}, {1000, 1280}, {800, 0}},  // wider than the design: x squeezed
        {{800, 1000}, {400, 500}, {400, 640}},
    };
    for (const Case& c : cases) {
        director->getView()->setFrameSize(c.frame);
        // Each axis scales on its own, and y is flipped because window points count down from the
        // top. For the 800 x 1000 window, (400, 500) gives x = 400 x 800 / 800 = 400 and y = 1280
        // - 500 x 1280 / 1000 = 640.
        const Vec2 design = director->convertToGL(c.window);
        EXPECT_FLOAT_EQ(design.x, c.design.x);
        EXPECT_FLOAT_EQ(design.y, c.design.y);
        EXPECT_EQ(director->getWinSize(), Size(800, 1280));
    }
    director->getView()->setFrameSize(Size(1000, 1280));
    // 1000 / 800 = 1.25 across and 1280 / 1280 = 1 down; the scales may differ, as the picture is
    // stretched to fit.
    EXPECT_FLOAT_EQ(director->getView()->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(director->getView()->getScaleY(), 1.0f);
    EXPECT_EQ(Scene::create()->getContentSize(), Size(800, 1280));
}

TEST_F(DirectorTest, ScreenshotWithoutHandlerIsANoOp) {
    // With no handler set the call reports success; once one is set, its return value is passed
    // back to the caller.
    EXPECT_TRUE(director->screenshot("x.png"));
    std::string asked;
    director->setScreenshotHandler([&](const std::string& file) {
        asked = file;
        return false;
    });
    EXPECT_FALSE(director->screenshot("y.png"));
    EXPECT_EQ(asked, "y.png");
    director->setScreenshotHandler(nullptr);
}

TEST_F(DirectorTest, LayerColorDrawsItsDisplayedColour) {
    struct RectRenderer : CountingRenderer {
        void drawSolidRect(const AffineTransform& t, const Rect& r, const Color4B& c) override {
            // The rectangle arrives in the layer's own coordinates, so its corner goes through the
            // transform: (0, 0) moved by the layer's position gives (5, 6). The size is stored
            // untransformed.
            corner = t.apply(r.origin);
            size = r.size;
            color = c;
        }
        Vec2 corner;
        Size size;
        Color4B color;
    } renderer;
    director->setRenderer(&renderer);
    Scene* scene = runScene();
    LayerColor* layer = LayerColor::create(Color4B(10, 20, 30, 200), 100, 50);
    layer->setPosition(5, 6);
    scene->addChild(layer);
    driver.step();
    EXPECT_EQ(renderer.corner, Vec2(5, 6));
    EXPECT_EQ(renderer.size, Size(100, 50));
    EXPECT_EQ(renderer.color, Color4B(10, 20, 30, 200));
    director->setRenderer(nullptr);
}

}  // namespace
