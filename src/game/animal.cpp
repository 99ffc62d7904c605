#include "game/animal.h"

#include "engine/action/animate.h"
#include "engine/action/composite_actions.h"
#include "engine/action/instant_actions.h"
#include "engine/action/interval_actions.h"
#include "engine/render/sprite_frame.h"
#include "game/game_layer.h"

namespace {
constexpr int kAnimalZ = 2;
}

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

void Animal::walkTo(const engine::Vec2& target, float seconds) {
    if (frames_ && !frames_->ForDirection(direction_).empty())
        runAction(engine::RepeatForever::create(
            AnimateFrames(frames_->ForDirection(direction_), BoardRules::kFrameDelay)));
    runAction(
        engine::Sequence::create(engine::MoveTo::create(seconds, target),
                                 engine::CallFunc::create([this, target] { onMoveEnd(target); })));
}
