/*
 * Runs one level on screen: builds the pieces from the level file, turns touches into rabbit
 * moves, and handles undo, the tutorial and hints. The grid is filled first and the pieces are
 * created from it, so both describe one board and must change together. Moves go through
 * TakeSwipe, which checks them, starts the run and records it for Undo. Each frame, update
 * advances the clock that hint plans are timed by and carries a hint from question to answer to
 * moving finger. Undo, new moves and hints wait for, or are refused during, a rabbit's run.
 */
#include "game/game_layer.h"

#include <cstdlib>

#include "app/gdata.h"
#include "app/touch_record.h"
#include "data/ini.h"
#include "data/storage_data.h"
#include "engine/action/composite_actions.h"
#include "engine/action/instant_actions.h"
#include "engine/action/interval_actions.h"
#include "engine/core/log.h"
#include "engine/event/touch.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"
#include "game/level_hint.h"
#include "game/rabbit.h"
#include "game/wolf.h"

namespace {
constexpr int kTipsTimer = 1;
constexpr float kTipsInterval = 0.1f;  // seconds
constexpr float kFingerDrop = 50.0f;   // board units below the rabbit
constexpr float kFingerMove = 1.0f;    // seconds to the end of its swipe
constexpr float kFingerPause = 0.5f;   // seconds at the end before jumping back
constexpr int kFingerZ = 1;            // above the rabbits' z (2) by one, as the tutorial's
constexpr int kRingZ = 1;              // under the rabbits
const char* const kRoadblocks[] = {"stone1.png", "stone2.png", "treestump.png", "signs.png",
                                   "board.png"};
}  // namespace

GameLayer* GameLayer::create() {
    return engine::autoreleased(new GameLayer(), [&](GameLayer* layer) { return layer->init(); });
}

GameLayer::GameLayer() {
    mode_ = CGData::Instance()->GetMode();
    level_ = CGData::Instance()->GetRound() + 1;
    // The size must be set before init, which uses it for the scale, the loading and the placing
    // of pieces.
    grid_.Reset(BoardGrid::SizeForMode(mode_));
    // The roadblocks' pictures are drawn from a generator seeded by the level,
    // not the clock: a level looks the same on every visit.
    srand48(static_cast<long>(mode_) * 100 + level_);
}

GameLayer::~GameLayer() {
    // The tutorial timer may still be registered with this layer's pointer when the layer goes.
    CTimerMgr::Instance()->delTimer(this);
}

long GameLayer::GetFrames() const {
    // Time in sixtieths of a second, rounded to the nearest: 0.5 s is frame 30. Hint plans use the
    // same count.
    return static_cast<long>(elapsed_ * 60.0 + 0.5);
}

bool GameLayer::init() {
    if (!Layer::init()) return false;
    setContentSize(engine::Size(0, 0));
    setScale(BoardRules::ScaleForSize(grid_.Size()));

    CIni doc(LevelReader::FileName(mode_));
    // Wolves are created through the callback, with the direction and speed from their records;
    // the grid alone holds neither.
    LevelReader::Load(doc, level_, grid_.Size(), grid_,
                      [this](const WolfRecord& w) { addWolf(w); });
    // A missing section is logged but does not fail init; hasLevel_ then tells whether there is
    // anything to play.
    if (!doc.GetSection(LevelReader::SectionName(level_)))
        engine::Log::error("game", LevelReader::FileName(mode_) + ".cpt has no " +
                                       LevelReader::SectionName(level_));

    const int n = grid_.Size();
    // The row-by-row order matters twice: it fixes each rabbit's index, which the tutorial steps
    // refer to, and the order in which roadblocks draw their random pictures.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            int code = grid_.At(r, c);
            if (code == BoardGrid::Empty || code == BoardGrid::Wolf) continue;
            BoardPoint p = BoardRules::PointByCell(n, {r, c});
            if (code == BoardGrid::Rabbit) {
                Rabbit* rabbit = Rabbit::create(this, {p.x, p.y}, DIR_DOWN);
                if (!rabbit) continue;
                rabbits_.emplace_back(rabbit);
                // Filled together with rabbits_, so one index means the same rabbit in both lists.
                rabbitPtrs_.push_back(rabbit);
                continue;
            }
            if (engine::Sprite* s = createByType(code)) {
                s->setPosition(p.x, p.y);
                addChild(s, 0);
            }
        }
    hasLevel_ = !rabbits_.empty();
    // Must follow the loop, since the tutorial needs the number of rabbits and their positions.
    showTips();
    scheduleUpdate();
    return true;
}

void GameLayer::addWolf(const WolfRecord& w) {
    BoardPoint p = BoardRules::PointByCell(grid_.Size(), w.cell);
    Wolf* wolf = Wolf::create(this, w.dir, {p.x, p.y}, w.speed);
    if (!wolf) return;
    wolves_.emplace_back(wolf);
    wolfPtrs_.push_back(wolf);
}

// The vector carries the row in x and the column in y, the reverse of what the names suggest;
// getCoordinateByPoint returns the same layout.
engine::Vec2 GameLayer::getPointByCoordinate(const engine::Vec2& coord) const {
    BoardPoint p = BoardRules::PointByCoordinate(grid_.Size(), coord.x, coord.y);
    return {p.x, p.y};
}

engine::Vec2 GameLayer::getCoordinateByPoint(const engine::Vec2& point) const {
    BoardCell c = BoardRules::CellByPoint(grid_.Size(), {point.x, point.y});
    return {static_cast<float>(c.row), static_cast<float>(c.col)};
}

engine::Vec2 GameLayer::nextPoint(const engine::Vec2& point, int dir) {
    BoardPoint p = BoardRules::NextPoint({point.x, point.y}, dir);
    return {p.x, p.y};
}

engine::Sprite* GameLayer::createByType(int code) {
    switch (code) {
        case BoardGrid::Roadblock:
            // Each call moves the shared random sequence on, so an extra call would change the
            // pictures of the roadblocks after it.
            return engine::Sprite::createWithSpriteFrameName(kRoadblocks[lrand48() % 5]);
        case BoardGrid::Home:
            return engine::Sprite::createWithSpriteFrameName("house.png");
        case BoardGrid::Trap:
            return engine::Sprite::createWithSpriteFrameName("trap.png");
        case BoardGrid::Blocked:
            return engine::Sprite::createWithSpriteFrameName("tree1.png");
        default:
            // Codes without a still picture give null, which init skips.
            return nullptr;
    }
}

bool GameLayer::AnyRabbitRunning() const {
    for (Rabbit* r : rabbitPtrs_)
        if (r->IsRunning()) return true;
    return false;
}

// Null when the layer has no parent or the parent is not a GameLayerHost, so callers test the
// result.
GameLayerHost* GameLayer::GetPlayScene() const {
    return dynamic_cast<GameLayerHost*>(getParent());
}

int GameLayer::GetPlayTime() const {
    GameLayerHost* scene = GetPlayScene();
    return scene ? scene->GetTime() : 0;
}

// The first reason wins: once the game is over, later calls return false and leave the outcome
// alone. Emptying the undo list keeps a decided game from being taken back.
bool GameLayer::EndGame(Reason reason) {
    if (IsGameOver()) return false;
    outcome_ = reason;
    ClearUndoList();
    return true;
}

// The scene is told the decided outcome when there is one, even if a different reason is passed
// in; lastReason_ keeps the one passed.
void GameLayer::ReportGameOver(Reason reason) {
    ++gameOvers_;
    lastReason_ = reason;
    const Reason outcome = IsGameOver() ? static_cast<Reason>(outcome_) : reason;
    if (GameLayerHost* scene = GetPlayScene()) scene->GameOver(outcome);
}

// Takes back the latest run by restoring the grid, the rabbit's position, direction and cell, and
// the counters. It waits for all rabbits to rest because a moving rabbit's cell is not yet
// settled.
void GameLayer::Undo() {
    if (IsGameOver() || !tips_.empty() || AnyRabbitRunning() || undoList_.empty()) return;
    dropHint();
    // The plan was worked out for the board as it stood before the undo, so it cannot be kept.
    plan_.clear();
    planNext_ = 0;
    Rabbit* rabbit = undoList_.back();
    undoList_.pop_back();
    engine::Vec2 position;
    DIRENTION direction;
    if (!rabbit->GetLastPos(position, direction)) return;
    BoardCell previous = BoardRules::CellByPoint(grid_.Size(), {position.x, position.y});
    // Worked out from the rabbit's present position, so it has to come before setPosition below.
    BoardCell current =
        BoardRules::CellByPoint(grid_.Size(), {rabbit->getPositionX(), rabbit->getPositionY()});
    bool wasHome = BoardRules::UndoRabbit(grid_, current, previous);
    rabbit->setPosition(position);
    rabbit->ChangeDirention(direction);
    rabbit->SetRowAndCol(previous.row, previous.col);
    if (wasHome) {
        homeCount_ -= 1;
        rabbit->ReturnFromHome();
    }
    // An undone run does not count as a move.
    moves_ -= 1;
}

// ---- touches

bool GameLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // A caught or trapped rabbit rests without running while its end plays;
    // neither it nor any other rabbit may move once the game is decided.
    if (IsGameOver() || !TouchHelper::TouchIsInMap(touch)) return false;
    // Converted to the layer's own space, so the swipe length is measured in board units whatever
    // the layer's scale.
    touchStart_ = convertTouchToNodeSpace(touch);
    selected_ = nullptr;
    for (Rabbit* r : rabbitPtrs_)
        if (r->getBoundingBox().containsPoint(touchStart_)) {
            // Where bounding boxes overlap, the earlier rabbit in the list gets the touch.
            selected_ = r;
            break;
        }
    if (!selected_) return false;
    if (AnyRabbitRunning()) return false;
    if (grid_.At(selected_->GetCell()) == BoardGrid::Blocked) {
        selected_ = nullptr;
        return false;
    }
    return true;
}

void GameLayer::onTouchMoved(engine::Touch*, engine::Event*) {}

void GameLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    // Tested again because the game can be decided between the start and the end of a touch.
    if (!selected_ || selected_->IsRunning() || IsGameOver()) return;
    engine::Vec2 end = convertTouchToNodeSpace(touch);
    DIRENTION dir;
    if (!BoardRules::SwipeDirection({touchStart_.x, touchStart_.y}, {end.x, end.y}, &dir)) return;
    TakeSwipe(selected_, dir);
}

bool GameLayer::isHome(const Rabbit* rabbit) const {
    // A rabbit can never enter a Blocked cell, so standing on one means that its arrival closed a
    // house.
    return grid_.At(rabbit->GetCell()) == BoardGrid::Blocked;
}

// Carries out one move, or returns false with nothing changed. Every refusal comes before the
// first write, so a caller may simply try.
bool GameLayer::TakeSwipe(Rabbit* rabbit, DIRENTION dir) {
    if (!rabbit || IsGameOver() || AnyRabbitRunning() || isHome(rabbit)) return false;
    if (!tips_.empty()) {
        const TipStep& step = tips_.front();
        // During the tutorial only the rabbit and direction of the current step are accepted.
        if (rabbit != rabbitPtrs_[static_cast<size_t>(step.index)] || dir != step.dir) return false;
        // Tells onTime to go to the next step once this run has ended.
        tipTaken_ = true;
        if (finger_) {
            finger_->stopAllActions();
            finger_->setVisible(false);
        }
    }
    // The planned swipe, on time or late within the line's tolerance, keeps
    // the plan: the rest of it moves by the same lateness.
    if (planNext_ < plan_.size() && plan_[planNext_].rabbit == rabbit &&
        plan_[planNext_].dir == dir && GetFrames() >= plan_[planNext_].frame &&
        GetFrames() - plan_[planNext_].frame <= planLate_) {
        const long late = GetFrames() - plan_[planNext_].frame;
        // The index moves on before the loop body, so only the steps still to come are shifted. A
        // swipe planned for frame 300 and made at 310 moves a next step at 420 to 430.
        for (size_t k = ++planNext_; k < plan_.size(); ++k) plan_[k].frame += late;
    } else {
        // Any other move leads to a board the plan did not foresee.
        plan_.clear();
        planNext_ = 0;
    }
    // Removes the finger but leaves plan_ alone, so the next hint can show the following step
    // without a new search.
    dropHint();
    rabbit->MoveTo(dir);
    moves_ += 1;
    // A rabbit is listed once for each run, so repeated undos go back run by run.
    undoList_.push_back(rabbit);
    return true;
}

// ---- keyboard

Rabbit* GameLayer::GetChosen() const {
    if (chosen_ < 0 || chosen_ >= static_cast<int>(rabbitPtrs_.size())) return nullptr;
    return rabbitPtrs_[static_cast<size_t>(chosen_)];
}

// Starts after the current choice and wraps round to end with it: with three rabbits and 2 chosen
// it tries 0, 1, 2. If every rabbit is home the choice stays, and with no rabbits the loop never
// reaches the division by n.
void GameLayer::ChooseNext() {
    const int n = static_cast<int>(rabbitPtrs_.size());
    for (int k = 1; k <= n; ++k) {
        const int i = (chosen_ + k) % n;
        if (!isHome(rabbitPtrs_[static_cast<size_t>(i)])) {
            chosen_ = i;
            return;
        }
    }
}

bool GameLayer::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(rabbitPtrs_.size())) return false;
    if (isHome(rabbitPtrs_[static_cast<size_t>(index)])) return false;
    chosen_ = index;
    return true;
}

void GameLayer::ShowRing(bool show) {
    // The sprite is made on the first show; hiding a ring that was never shown does nothing.
    if (show && !ring_) {
        ring_ = engine::Sprite::createWithSpriteFrameName("ring.png");
        if (ring_) addChild(ring_, kRingZ);
    }
    if (ring_) ring_->setVisible(show);
}

// ---- frames, hint

void GameLayer::update(float dt) {
    elapsed_ += static_cast<double>(dt);
    // Waits for the run to end before the choice moves on from a rabbit that got home.
    if (Rabbit* chosen = GetChosen(); chosen && isHome(chosen) && !AnyRabbitRunning()) ChooseNext();
    if (ring_) {
        Rabbit* chosen = GetChosen();
        ring_->setVisible(chosen && !isHome(chosen) && !IsGameOver());
        if (chosen) ring_->setPosition(chosen->getPosition());
    }
    // The order of these hint steps lets one frame discard a stale answer, ask the waiting
    // question and look for its answer.
    if (hintStale_ && hint_) {
        LevelSolver::Solution stale;
        if (hint_->Take(&stale, false)) hintStale_ = false;
    }
    if (hintWaiting_ && !AnyRabbitRunning() && !(hint_ && hint_->Busy())) {
        hintWaiting_ = false;
        askHint();
    }
    if (hintState_ == HintState::Searching) takeHintAnswer();
    if (hintState_ == HintState::Shown && !hintMoving_ && GetFrames() >= hintFrame_ &&
        hintFinger_ && hintRabbit_) {
        // Set once so that the finger's animation is not restarted on every frame.
        hintMoving_ = true;
        pointFinger(hintFinger_, hintRabbit_, hintDir_, true);
    }
}

// True means that a hint is on its way, including when an earlier request is still pending; false
// means none is given, in the tutorial or after the end.
bool GameLayer::RequestHint() {
    if (!tips_.empty() || IsGameOver()) return false;
    if (hintState_ == HintState::Searching || hintWaiting_) return true;
    dropHint();
    if (AnyRabbitRunning()) {
        // The question needs resting rabbits, so update asks it when the run is over.
        hintWaiting_ = true;
        return true;
    }
    askHint();
    return true;
}

// Headless, every frame waits for the work asked before it, so the same
// script shows the hint on the same frame in every run.
static bool framesWaitForWork() {
    return engine::TextureCache::getInstance()->getWaitForLoadsEachFrame();
}

void GameLayer::PrepareHint() {
    // Built once from the level's section in the file, not from the current grid; askHint supplies
    // the present rabbits and houses.
    if (!hint_) {
        CIni doc(LevelReader::FileName(mode_));
        hint_.reset(new LevelHint(
            LevelBoard::FromSection(doc.GetSection(LevelReader::SectionName(level_)), GetSize())));
    }
    hint_->Prepare(static_cast<int>(GetFrames()));
}

void GameLayer::askHint() {
    if (IsGameOver()) return;
    // A step whose moment has not passed can be shown again without a search.
    if (planNext_ < plan_.size() && GetFrames() <= plan_[planNext_].frame) {
        showPlanStep();
        return;
    }
    plan_.clear();
    planNext_ = 0;
    if (!hint_) PrepareHint();
    if (framesWaitForWork()) hint_->WaitIdle();
    LevelSolver::Position from;
    hintCells_.clear();
    // Rabbits already home are left out, so the answer's rabbit numbers index hintCells_ and not
    // rabbitPtrs_.
    for (Rabbit* r : rabbitPtrs_)
        if (!isHome(r)) hintCells_.push_back(r->GetCell());
    from.rabbits = hintCells_;
    // One flag per house, in the order of the board's house list.
    for (const BoardCell& h : hint_->Board().houses)
        from.housesTaken.push_back(grid_.At(h) == BoardGrid::Blocked);
    // Start frames in the answer count from this moment.
    hintAsked_ = GetFrames();
    from.frame = static_cast<int>(hintAsked_);
    if (!hint_->Ask(from)) {
        hintWaiting_ = true;  // a stale search still runs: ask once it ends
        return;
    }
    hintStale_ = false;
    hintState_ = HintState::Searching;
}

// Turns the solver's answer into a plan of rabbits, directions and frames. It is reached only
// while Searching, and both moves and undo leave that state, so the rabbits still stand where they
// did when the question was asked.
void GameLayer::takeHintAnswer() {
    LevelSolver::Solution answer;
    if (!hint_ || !hint_->Take(&answer, framesWaitForWork())) return;
    GameLayerHost* host = GetPlayScene();
    if (!answer.solved || answer.steps.empty()) {
        hintState_ = HintState::NoWin;
        if (host) host->HintAnswered(false);
        return;
    }
    plan_.clear();
    planNext_ = 0;
    for (size_t k = 0; k < answer.steps.size() && k < answer.startFrames.size(); ++k) {
        // A rabbit is found by its cell at the time of asking, even for a later step of the same
        // rabbit, because nothing has moved yet.
        const BoardCell cell = hintCells_[static_cast<size_t>(answer.steps[k].rabbit)];
        Rabbit* rabbit = nullptr;
        for (Rabbit* r : rabbitPtrs_)
            if (r->GetCell() == cell && !isHome(r)) rabbit = r;
        if (!rabbit) break;
        // Relative frames become absolute: asked at frame 600, a start of 45 means frame 645.
        plan_.push_back({rabbit, answer.steps[k].dir, hintAsked_ + answer.startFrames[k]});
    }
    if (plan_.empty()) {
        hintState_ = HintState::None;
        return;
    }
    planLate_ = answer.lateFrames;
    hintFrame_ = plan_.front().frame;
    if (!hint_->Board().wolves.empty() && GetFrames() > hintFrame_) {
        // The answer came after its moment (a slow machine): ask again from
        // now. Without wolves any moment will do.
        hintState_ = HintState::None;
        // The late plan does not get in the way: its first frame has passed, so askHint clears it
        // and searches afresh.
        askHint();
        return;
    }
    showPlanStep();
    if (host) host->HintAnswered(true);
}

// Needs planNext_ to be within plan_; both callers make sure of it.
void GameLayer::showPlanStep() {
    const PlanStep& step = plan_[planNext_];
    hintRabbit_ = step.rabbit;
    hintDir_ = step.dir;
    hintFrame_ = step.frame;
    if (!hintFinger_) {
        hintFinger_ = engine::Sprite::createWithSpriteFrameName("finger.png");
        if (hintFinger_) addChild(hintFinger_);
    }
    hintState_ = HintState::Shown;
    hintUsed_ = true;
    // Before its frame the finger stands still beside the rabbit; update sets it swiping when the
    // moment comes.
    hintMoving_ = GetFrames() >= hintFrame_;
    if (hintFinger_) pointFinger(hintFinger_, hintRabbit_, hintDir_, hintMoving_);
}

void GameLayer::dropHint() {
    hintWaiting_ = false;
    // A question that no longer fits the board: its answer is thrown away
    // when it comes.
    if (hintState_ == HintState::Searching) hintStale_ = true;
    // Comes after the test for a running search, which would otherwise no longer be seen.
    hintState_ = HintState::None;
    hintRabbit_ = nullptr;
    if (hintFinger_) {
        hintFinger_->stopAllActions();
        hintFinger_->setVisible(false);
    }
}

float GameLayer::getAngle(const engine::Vec2& from, const engine::Vec2& to) {
    return BoardRules::GetAngle({from.x, from.y}, {to.x, to.y});
}

// ---- tutorial

void GameLayer::showTips() {
    // Only the first level of mode 0 has a tutorial.
    if (mode_ != 0 || level_ != 1) return;
    CIni doc(LevelReader::FileName(mode_));
    tips_ = LevelReader::ReadTips(doc, static_cast<int>(rabbitPtrs_.size()));
    if (!tips_.empty()) {
        CTimerMgr::Instance()->addTimer(this, kTipsTimer, kTipsInterval);
        finger_ = engine::Sprite::createWithSpriteFrameName("finger.png");
        if (finger_) addChild(finger_);
        placeFinger();
    }
    // Saved even when the file gave no steps.
    CGStorageData::Instance()->GameData_.SetShowTips(true);
    CGStorageData::Instance()->Save();
}

void GameLayer::placeFinger() {
    // Reset before the sprite is tested, so the steps still advance if the finger picture is
    // missing.
    tipTaken_ = false;
    if (!finger_ || tips_.empty()) return;
    const TipStep& step = tips_.front();
    pointFinger(finger_, rabbitPtrs_[static_cast<size_t>(step.index)], step.dir, true);
}

void GameLayer::pointFinger(engine::Sprite* finger, Rabbit* rabbit, DIRENTION dir, bool swipe) {
    reorderChild(finger, rabbit->getLocalZOrder() + kFingerZ);
    engine::Vec2 start = rabbit->getPosition() - engine::Vec2(0, kFingerDrop);
    // Two cells on from the start: for a rabbit at (490, 770) and a swipe right, the finger goes
    // from (490, 720) to (770, 720).
    engine::Vec2 end = nextPoint(start, dir);
    // Ends an earlier endless swipe, which would otherwise keep moving the finger too.
    finger->stopAllActions();
    finger->setPosition(start);
    finger->setVisible(true);
    if (!swipe) return;
    finger->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveTo::create(kFingerMove, end), engine::DelayTime::create(kFingerPause),
        engine::Place::create(start))));
}

// Polls the tutorial every kTipsInterval. A step is finished when its swipe was taken and no
// rabbit runs any more.
void GameLayer::onTime(int id) {
    if (id != kTipsTimer) return;
    if (homeCount_ == static_cast<int>(rabbitPtrs_.size())) {
        CTimerMgr::Instance()->delTimer(this, kTipsTimer);
        return;
    }
    if (AnyRabbitRunning() || !tipTaken_) return;
    tips_.erase(tips_.begin());
    // An empty list also lifts the tutorial's limits in TakeSwipe, Undo and RequestHint.
    if (tips_.empty()) {
        // The steps ran out before the level was won: the level goes on
        // without a tutorial.
        CTimerMgr::Instance()->delTimer(this, kTipsTimer);
        return;
    }
    placeFinger();
}
