/*
 * Walks a wolf one cell at a time: MoveTo asks nextPoint for a target and starts the walk, and
 * onMoveEnd records the arrival and calls MoveTo for the next step.
 */
#include "game/wolf.h"

#include "game/game_layer.h"

Wolf* Wolf::create(GameLayer* layer, DIRENTION direction, const engine::Vec2& position,
                   float factor) {
    return engine::autoreleased(new Wolf(layer, direction, factor),
                                [&](Wolf* wolf) { return wolf->initWolf(position); });
}

Wolf::Wolf(GameLayer* layer, DIRENTION direction, float factor)
    : Animal(layer, "wolf", direction), factor_(factor) {}

bool Wolf::initWolf(const engine::Vec2& position) {
    if (!initAnimal()) return false;
    setPosition(position);
    layer_->addChild(this, getLocalZOrder());
    BoardCell cell = positionCell();
    SetRowAndCol(cell.row, cell.col);
    MoveTo(direction_);
    // Marked only after MoveTo has chosen the first step, so that choice sees the grid without
    // this wolf.
    layer_->Grid().Set(cell, BoardGrid::Wolf);
    return true;
}

engine::Vec2 Wolf::nextPoint() {
    BoardRules::WolfStep step =
        BoardRules::WolfNextStep(layer_->Grid(), positionCell(), direction_);
    if (step.dir != direction_) ChangeDirention(step.dir);
    still_ = !step.moves;
    if (still_) return getPosition();
    BoardPoint p = BoardRules::PointByCell(layer_->GetSize(), step.to);
    return {p.x, p.y};
}

void Wolf::MoveTo(DIRENTION) {
    stopAllActions();
    engine::Vec2 target = nextPoint();
    // With no walk started, no arrival follows to call MoveTo again, so the wolf stays where it
    // is.
    if (still_) return;
    walkTo(target, stepTime_ * factor_);
}

void Wolf::onMoveEnd(const engine::Vec2& target) {
    BoardCell arrived = BoardRules::CellByPoint(layer_->GetSize(), {target.x, target.y});
    // GetCell still gives the cell being left, so this must come before SetRowAndCol.
    BoardRules::WolfArrive(layer_->Grid(), GetCell(), arrived);
    SetRowAndCol(arrived.row, arrived.col);
    MoveTo(direction_);
}
