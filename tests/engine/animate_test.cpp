/*
 * Steps animations on a headless driver and checks which frame appears on which step. The fixture
 * makes three frames and puts a logging node on the running scene; when an action hands that node
 * a frame, it adds "index@step" to the fixture's log. The timing tests compare that log with an
 * expected list, while the last one follows reference counts instead.
 */
#include "engine/action/animate.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/action/composite_actions.h"
#include "engine/action/instant_actions.h"
#include "engine/render/sprite_frame.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Shows frames by writing which one it got, with the frame number.
class FrameLog : public Node, public FrameTarget {
public:
    static FrameLog* create(const std::vector<SpriteFrame*>* frames, std::vector<std::string>* log,
                            const HeadlessDriver* driver) {
        auto* node = new FrameLog(frames, log, driver);
        node->autorelease();
        return node;
    }
    // The index comes from comparing pointers, not contents. A frame that is not in the list would
    // be logged as 3, one past the last of the three, so a wrong frame shows up in the log.
    void setSpriteFrame(SpriteFrame* frame) override {
        const auto it = std::find(frames_->begin(), frames_->end(), frame);
        log_->push_back(std::to_string(it - frames_->begin()) + "@" +
                        std::to_string(driver_->getFrameCount()));
    }

private:
    FrameLog(const std::vector<SpriteFrame*>* frames, std::vector<std::string>* log,
             const HeadlessDriver* driver)
        : frames_(frames), log_(log), driver_(driver) {}
    const std::vector<SpriteFrame*>* frames_;
    std::vector<std::string>* log_;
    const HeadlessDriver* driver_;
};

class AnimateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (int i = 0; i < 3; ++i)
            frames.push_back(SpriteFrame::create(nullptr, Rect(0, 0, 8, 8)));
        target = FrameLog::create(&frames, &log, &driver);
        runScene()->addChild(target);
    }
    // Bare pointers that hold no reference: once the autorelease pool is cleared, an Animation
    // built from them has to keep the frames alive.
    std::vector<SpriteFrame*> frames;
    FrameLog* target = nullptr;
};

TEST_F(AnimateTest, ShowsEachFrameAtItsTimeAndKeepsTheLast) {
    // 0.1 s a frame: frame 0 on the first step, 1 after 6 steps, 2 after 12;
    // the animation (0.3 s) ends on the 18th and the callback follows at once.
    Animation* animation = Animation::create(frames, 0.1f);
    target->runAction(Sequence::create(Animate::create(animation),
                                       CallFunc::create([this] { log.push_back("end"); })));
    driver.step(30);
    EXPECT_EQ(log, (std::vector<std::string>{"0@1", "1@6", "2@12", "end"}));
}

TEST_F(AnimateTest, LoopsAndRepeatForeverCycleWithoutDrift) {
    Animation* twice = Animation::create(frames, 0.05f, 2);
    // 3 frames x 0.05 s x 2 loops = 0.3 s.
    EXPECT_NEAR(twice->getDuration(), 0.3, 1e-6);
    target->runAction(RepeatForever::create(Animate::create(Animation::create(frames, 0.1f))));
    driver.step(36);
    // A lap takes 18 steps, and the step that ends it already shows frame 0 of the next one, hence
    // 0@18 and 0@36.
    EXPECT_EQ(log,
              (std::vector<std::string>{"0@1", "1@6", "2@12", "0@18", "1@24", "2@30", "0@36"}));
}

TEST_F(AnimateTest, AnimationHoldsItsFrames) {
    SpriteFrame* frame = frames[0];
    frame->retain();
    Animation* animation = Animation::create(frames, 0.1f);
    animation->retain();
    // Clearing drops the pool's references. The animation was retained first, or it would be
    // destroyed here along with its hold on the frame.
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(frame->getReferenceCount(), 2u);  // ours and the animation's
    animation->release();
    EXPECT_EQ(frame->getReferenceCount(), 1u);
    frame->release();
    frames.clear();
}

}  // namespace
