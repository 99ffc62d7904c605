// Frame animation: a list of frames shown one after another on a target.
#pragma once

#include <vector>

#include "engine/action/action.h"
#include "engine/core/ref.h"

namespace engine {

class SpriteFrame;

// What Animate needs of its target: something that shows a sprite frame.
// Sprites implement it; Animate on any other node does nothing.
class FrameTarget {
public:
    virtual void setSpriteFrame(SpriteFrame* frame) = 0;

protected:
    ~FrameTarget() = default;
};

// A list of frames, a delay per frame in seconds and a loop count. Frames are
// retained. The factories are templates so that this header needs only the
// declaration of SpriteFrame: they are instantiated where SpriteFrame is complete.
class Animation : public Ref {
public:
    template <class Frame = SpriteFrame>
    static Animation* create(const std::vector<Frame*>& frames, float delayPerFrame,
                             unsigned loops = 1) {
        Animation* animation = new Animation(delayPerFrame, loops);
        for (Frame* frame : frames) animation->addSpriteFrame(frame);
        return autoreleased(animation);
    }
    static Animation* create(float delayPerFrame, unsigned loops = 1);

    // Null frames are skipped.
    template <class Frame = SpriteFrame>
    void addSpriteFrame(Frame* frame) {
        if (!frame) return;
        frames_.push_back(frame);
        owners_.emplace_back(static_cast<Ref*>(frame));
    }

    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    // frames x delay x loops.
    double getDuration() const;

private:
    Animation(float delayPerFrame, unsigned loops) : delayPerUnit_(delayPerFrame), loops_(loops) {}

    std::vector<SpriteFrame*> frames_;
    std::vector<RefPtr<Ref>> owners_;
    float delayPerUnit_;
    unsigned loops_;
};

// Shows the frames of an Animation on a FrameTarget: frame i from time
// i x delay of each loop, the first one at the start. When it completes the
// last frame stays. Retains the animation.
class Animate : public FiniteTimeAction {
public:
    static Animate* create(Animation* animation);

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double time) override;
    Animation* getAnimation() const { return animation_.get(); }

protected:
    explicit Animate(Animation* animation);

private:
    RefPtr<Animation> animation_;
    FrameTarget* frameTarget_ = nullptr;
    long shown_ = -1;  // index over all loops of the frame last shown
};

}  // namespace engine
