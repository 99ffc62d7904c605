/*
 * Runs a rabbit cell by cell until BoardRules stops it. MoveTo picks the next cell and starts the
 * walk; onMoveEnd handles the arrival and either calls MoveTo again or ends the run in the house
 * or a trap, while update tests for wolves each frame. running_ keeps a second swipe out during a
 * run, and history_ holds the resting places for undo. Each losing or winning end asks the board's
 * EndGame first, and only an accepted one stores the record.
 */
#include "game/rabbit.h"

#include "app/audio.h"
#include "app/gdata.h"
#include "data/game_record.h"
#include "data/storage_data.h"
#include "engine/action/animate.h"
#include "engine/action/composite_actions.h"
#include "engine/action/instant_actions.h"
#include "engine/action/interval_actions.h"
#include "engine/render/sprite_frame.h"
#include "game/game_layer.h"
#include "game/wolf.h"

namespace {
constexpr int kBeatZ = 100;
constexpr float kHomePulse = 0.2f;   // seconds each way
constexpr float kTrapFrame = 0.2f;   // seconds per "trapH" frame
constexpr float kBeatFrame = 0.5f;   // seconds per "beat" frame
constexpr float kTrapRaise = 45.0f;  // board units
}  // namespace

Rabbit* Rabbit::create(GameLayer* layer, const engine::Vec2& position, DIRENTION direction) {
    return engine::autoreleased(new Rabbit(layer, direction),
                                [&](Rabbit* rabbit) { return rabbit->initRabbit(position); });
}

Rabbit::Rabbit(GameLayer* layer, DIRENTION direction) : Animal(layer, "rabbit", direction) {}

Rabbit::~Rabbit() {
    unscheduleUpdate();
}

bool Rabbit::initRabbit(const engine::Vec2& position) {
    if (!initAnimal()) return false;
    setPosition(position);
    layer_->addChild(this, getLocalZOrder());
    // The starting place is the first entry. GetLastPos needs two entries before it drops one, so
    // this one stays.
    history_.push_back({position, direction_});
    BoardCell cell = positionCell();
    SetRowAndCol(cell.row, cell.col);
    // BoardRules decides moves from this grid, so the rabbit must be marked on it before a run is
    // asked for.
    layer_->Grid().Set(cell, BoardGrid::Rabbit);
    scheduleUpdate();
    return true;
}

void Rabbit::rest() {
    running_ = false;
    // Recorded even when the rabbit has not left its cell, so a blocked swipe adds an entry just
    // as a real run does.
    history_.push_back({getPosition(), direction_});
}

void Rabbit::MoveTo(DIRENTION direction) {
    // onMoveEnd clears running_ just before it calls MoveTo for the next cell; without that, this
    // test would end each run after one cell.
    if (running_) return;
    running_ = true;
    ChangeDirention(direction);
    BoardCell next;
    // Without a next cell the run is over, be it at the first step or at a later one reached
    // through onMoveEnd.
    if (!BoardRules::RabbitNextStep(layer_->Grid(), positionCell(), direction, &next)) {
        rest();
        return;
    }
    BoardPoint target = BoardRules::PointByCell(layer_->GetSize(), next);
    walkTo({target.x, target.y}, stepTime_);
}

void Rabbit::onMoveEnd(const engine::Vec2& target) {
    stopAllActions();
    // The old cell has to be read before SetRowAndCol replaces it, since RabbitArrive needs both.
    // The new cell is worked out from the target of the walk, not from where the sprite happens to
    // be.
    BoardCell left = GetCell();
    BoardCell arrived = BoardRules::CellByPoint(layer_->GetSize(), {target.x, target.y});
    SetRowAndCol(arrived.row, arrived.col);
    switch (BoardRules::RabbitArrive(layer_->Grid(), left, arrived)) {
        case BoardRules::Arrival::Home:
            running_ = false;
            // A rabbit in the house is no longer tested against the wolves, until ReturnFromHome
            // starts the update again.
            unscheduleUpdate();
            goHome();
            // The house counts as a resting place too, so an undo can go back to the place before
            // it.
            history_.push_back({getPosition(), direction_});
            break;
        case BoardRules::Arrival::Trap:
            // Still "running": no further swipe or undo is taken.
            unscheduleUpdate();
            fallIntoTrap({static_cast<float>(arrived.row), static_cast<float>(arrived.col)});
            break;
        case BoardRules::Arrival::Continue:
            running_ = false;
            MoveTo(direction_);
            break;
    }
}

bool Rabbit::GetLastPos(engine::Vec2& position, DIRENTION& direction) {
    // With start, A and B in the history the rabbit stands at B: the call drops B and gives A, the
    // next gives start, and a third returns false and keeps start.
    if (history_.size() < 2) return false;
    history_.pop_back();
    position = history_.back().position;
    direction = history_.back().direction;
    return true;
}

void Rabbit::ReturnFromHome() {
    // An undo may come during the pulse of goHome, which scales up to 1.2, so the size is put
    // back. The board's home count is not touched here.
    setScale(1.0f);
    scheduleUpdate();
}

void Rabbit::update(float) {
    // Runs every frame for every rabbit against every wolf: plain boxes, no
    // allocation until a catch.
    BoardBox mine = GetBox();
    for (Wolf* wolf : layer_->GetWolves()) {
        if (!BoardRules::BoxesTouch(mine, wolf->GetBox())) continue;
        // Wolf and rabbit both stop where they touched. With the update off, later frames do not
        // find the same catch again.
        wolf->stopAllActions();
        stopAllActions();
        unscheduleUpdate();
        catchByWolf();
    }
}

void Rabbit::goHome() {
    CAudio::Instance()->success();
    const FRAMES& home = *CFrameMgr::Instance()->GetFrames("rabbit_home");
    if (!home.empty()) setSpriteFrame(home.front().get());
    layer_->AddHomeCount(1);
    // The count already includes this rabbit: with three rabbits, the third arrival makes 3 == 3
    // and wins.
    bool won = layer_->GetHomeCount() == static_cast<int>(layer_->GetRabbits().size());
    GameLayer* layer = layer_;
    // Stays null unless this arrival wins the game; then the report waits until the pulse has been
    // played.
    engine::FiniteTimeAction* after = nullptr;
    // A rabbit still running when another was caught may reach the last
    // house; the game is lost all the same.
    if (won && layer_->EndGame(REASON_HOME)) {
        setCurRecord(true);
        CGStorageData::Instance()->GameData_.AddUncatchByWolf(
            static_cast<int>(layer_->GetWolves().size()));
        after = engine::CallFunc::create([layer] { layer->ReportGameOver(REASON_HOME); });
    }
    runAction(engine::Sequence::create(engine::ScaleTo::create(kHomePulse, 1.2f),
                                       engine::ScaleTo::create(kHomePulse, 1.0f), after));
}

void Rabbit::fallIntoTrap(const engine::Vec2&) {
    CAudio::Instance()->falling();
    // If the game already had an outcome, EndGame refuses and the stored record stays; the
    // animation and the report run all the same.
    if (layer_->EndGame(REASON_TRAP)) setCurRecord(false);
    const FRAMES& trap = *CFrameMgr::Instance()->GetFrames("trapH");
    GameLayer* layer = layer_;
    if (!trap.empty()) setSpriteFrame(trap.front().get());
    setPositionY(getPositionY() + kTrapRaise);
    // The report follows the last trap frame: five frames at 0.2 s would hold it back for one
    // second.
    runAction(engine::Sequence::create(
        AnimateFrames(trap, kTrapFrame),
        engine::CallFunc::create([layer] { layer->ReportGameOver(REASON_TRAP); })));
}

void Rabbit::catchByWolf() {
    CAudio::Instance()->wolf();
    if (layer_->EndGame(REASON_WOLF)) setCurRecord(false);
    GameLayer* layer = layer_;
    // The callback holds the board, not the rabbit, and so can run on either the board or the beat
    // sprite below.
    auto done = engine::CallFunc::create([layer] { layer->ReportGameOver(REASON_WOLF); });
    const FRAMES& beat = *CFrameMgr::Instance()->GetFrames("beat");
    engine::Sprite* sprite =
        beat.empty() ? nullptr : engine::Sprite::createWithSpriteFrame(beat.front().get());
    if (!sprite) {
        // Without its picture the catch still ends the game.
        layer_->runAction(done);
        return;
    }
    sprite->setPosition(getPosition());
    layer_->addChild(sprite, kBeatZ);
    // The beat sprite carries both animation and report, so they do not depend on the rabbit,
    // whose own actions update has just stopped.
    sprite->runAction(engine::Sequence::create(AnimateFrames(beat, kBeatFrame), done));
}

// Called only after EndGame has accepted the outcome. Emptying the undo list keeps a finished game
// from being taken back once its steps and time are recorded.
void Rabbit::setCurRecord(bool success) {
    layer_->ClearUndoList();
    CGData::Instance()->SetGameRecord(
        GameRecord(success, layer_->GetMoveStep(), layer_->GetPlayTime()));
}
