/*
 * Turns a piece's direction and position into pictures, cells and timed moves. The constructor
 * only looks up the frame lists, so initAnimal has to succeed before the piece is shown. walkTo
 * gets the actions of a step from walkFor, or builds single-use ones, and the step's last action
 * reports its end through onMoveEnd. The cell worked out from the sprite's position and the one
 * stored by SetRowAndCol are separate, and neither updates the other here.
 */
#include "game/animal.h"

#include "engine/action/animate.h"
#include "engine/action/composite_actions.h"
#include "engine/action/instant_actions.h"
#include "engine/action/interval_actions.h"
#include "engine/render/sprite_frame.h"
#include "game/game_layer.h"

namespace {
constexpr int kAnimalZ = 2;

// The walking frames, looped at kFrameDelay each; null without frames.
engine::Action* LoopFrames(const CFrameMgr::CharFrames* frames, DIRENTION direction) {
    if (!frames || frames->ForDirection(direction).empty()) return nullptr;
    return engine::RepeatForever::create(
        AnimateFrames(frames->ForDirection(direction), BoardRules::kFrameDelay));
}
}  // namespace

Animal::Animal(GameLayer* layer, const std::string& name, DIRENTION direction)
    : layer_(layer), name_(name), direction_(direction) {
    frames_ = CFrameMgr::Instance()->GetCharFrames(name);
}

Animal::~Animal() = default;

bool Animal::initAnimal() {
    if (!Sprite::init()) return false;
    showFirstFrame();
    setLocalZOrder(kAnimalZ);
    return true;
}

FRAMES Animal::getFramesByDir(DIRENTION) const {
    if (!frames_) return FRAMES();
    return frames_->ForDirection(direction_);
}

void Animal::showFirstFrame() {
    if (!frames_) return;
    const FRAMES& list = frames_->ForDirection(direction_);
    if (!list.empty()) setSpriteFrame(list.front().get());
}

void Animal::ChangeDirention(DIRENTION direction) {
    direction_ = direction;
    showFirstFrame();
    // A step cut short here never reaches its closing call, so onMoveEnd does not run for it.
    stopAllActions();
}

BoardCell Animal::positionCell() const {
    const engine::Vec2& p = getPosition();
    return BoardRules::CellByPoint(layer_->GetSize(), {p.x, p.y});
}

engine::Vec2 Animal::nextCoordinatePoint(DIRENTION direction) const {
    BoardCell c = BoardRules::Neighbour(positionCell(), direction);
    return {static_cast<float>(c.row), static_cast<float>(c.col)};
}

void Animal::SetRowAndCol(int row, int col) {
    row_ = row;
    col_ = col;
}

BoardBox Animal::GetBox() const {
    const engine::Vec2& p = getPosition();
    const engine::Size& s = getTextureRect().size;
    return BoardRules::AnimalBox({p.x, p.y}, s.width, s.height);
}

Animal::Walk& Animal::walkFor(const engine::Vec2& delta, float seconds) {
    const int d = static_cast<int>(direction_);
    Walk& walk = walks_[d >= 0 && d < 4 ? d : 0];
    // Time and distance must match exactly. An unused slot holds -1 seconds, so a first step of,
    // say, 0.25 seconds fails the test and is built.
    if (walk.seconds == seconds && walk.delta == delta) return walk;
    walk = Walk();
    walk.delta = delta;
    walk.seconds = seconds;
    walk.frames = LoopFrames(frames_, direction_);
    for (auto& step : walk.steps)
        step = engine::Sequence::create(engine::MoveBy::create(seconds, delta),
                                        engine::CallFunc::create([this] {
                                            // Copied because onMoveEnd may start the next step,
                                            // and walkTo would then overwrite walkTarget_ while
                                            // the reference passed on is still in use.
                                            const engine::Vec2 target = walkTarget_;
                                            onMoveEnd(target);
                                        }));
    return walk;
}

void Animal::walkTo(const engine::Vec2& target, float seconds) {
    const engine::Vec2 from = getPosition();
    const engine::Vec2 delta(target.x - from.x, target.y - from.y);
    Walk& walk = walkFor(delta, seconds);
    engine::Sequence* step = walk.steps[nextStep_].get();
    // A step by delta must end exactly where a move to target would (whole
    // board units always do), and nothing of the walk may still be running.
    const bool reusable =
        from + delta == target && !step->getTarget() && (!walk.frames || !walk.frames->getTarget());
    // Looping frames keep their target until stopped, as ChangeDirention does, so a walk continued
    // without that comes here. The new sequence carries its own target and leaves walkTarget_ and
    // nextStep_ alone.
    if (!reusable) {
        if (engine::Action* frames = LoopFrames(frames_, direction_)) runAction(frames);
        runAction(engine::Sequence::create(
            engine::MoveTo::create(seconds, target),
            engine::CallFunc::create([this, target] { onMoveEnd(target); })));
        return;
    }
    // The index is shared by all four directions: after steps[0] of one, the next reused step is
    // steps[1], even of another.
    nextStep_ ^= 1;
    walkTarget_ = target;
    if (walk.frames) runAction(walk.frames.get());
    runAction(step);
}
