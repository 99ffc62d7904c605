#include "game/play_scene.h"

#include "app/enviroment.h"
#include "app/gdata.h"
#include "data/ini.h"
#include "data/storage_data.h"
#include "engine/core/log.h"
#include "engine/nodes/sprite.h"
#include "game/level_reader.h"
#include "game/tip_layer.h"
#include "game/wolf.h"
#include "res/async_load_mgr.h"
#include "ui/audio.h"
#include "ui/label.h"
#include "ui/menu_item_frame.h"

namespace {
constexpr int kClock = 1;
constexpr int kLastRound = LevelReader::kLevelsPerMode - 1;
constexpr float kBoardBottom = 260.0f;  // design units
constexpr float kRadishScale = 0.8f;
constexpr int kTipZ = 1001;  // over the board and the buttons' menu (1000)
}  // namespace

CPlayScene::CPlayScene(CSceneCallBack* callback)
    : CBaseScene(callback, "bg3.png", false, true, true) {
    const int mode = CGData::Instance()->GetMode();
    const int round = CGData::Instance()->GetRound();

    AddMenuItem("left_wood", "", [this](engine::Ref* s) { OnBack(s); }, {85, 1170});

    board_ = GameLayer::create();
    // The pieces are on the game's sheet; an unreadable level leaves no board.
    RequireSheet(kGameSheet);
    RequireFile(board_ && board_->HasLevel(), LevelReader::FileName(mode) + ".cpt");
    const float x = (800.0f - BoardRules::kBoardWidth * CEnviroment::Instance()->GetScaleX()) / 2;
    AddNode(board_, {x, kBoardBottom});

    undoButton_ = AddMenuItem("undo", [this](engine::Ref* s) { OnUndo(s); }, {715, 1170});
    if (undoButton_) undoButton_->setEnabled(false);

    AddSprite("STAGE", {360, 1170});
    numberLabel(round + 1, {470, 1170});
    AddSprite("MOVES", {120, 1060});
    AddSprite("TIMES", {340, 1060});
    AddSprite("BEST", {560, 1060});
    int best = 0;
    if (mode >= 0 && mode < LevelReader::kModes && round >= 0 && round <= kLastRound)
        best = CGStorageData::Instance()->GameData_.getRound(mode)[round];
    const float radishX[] = {642, 690, 738};
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* icon = AddSprite(i < best ? "radish1" : "radish2", {radishX[i], 1060});
        if (icon)
            icon->setScale(icon->getScaleX() * kRadishScale, icon->getScaleY() * kRadishScale);
    }
    movesLabel_ = numberLabel(0, {190, 1060});
    timeLabel_ = numberLabel(0, {410, 1060});
    showTip(mode, round);
}

void CPlayScene::showTip(int mode, int round) {
    if (!board_ || mode < 0 || mode >= LevelReader::kModes || round < 0 || round > kLastRound)
        return;
    // The progress keeps the radishes of a won level, so 1 and more is won.
    if (CGStorageData::Instance()->GameData_.getRound(mode)[round] > 0) return;
    CIni doc(LevelReader::FileName(mode));
    const std::string tip = LevelReader::ReadTip(doc, round + 1);
    if (tip.empty()) return;
    if (!TipLayer::Knows(tip)) {
        engine::Log::warning("game", LevelReader::FileName(mode) + ": level " +
                                         std::to_string(round + 1) + " names an unknown tip \"" +
                                         tip + "\"; the level is played without it");
        return;
    }
    const std::vector<Wolf*>& wolves = board_->GetWolves();
    tip_ = TipLayer::create(tip, std::vector<engine::Node*>(wolves.begin(), wolves.end()));
    if (tip_) addChild(tip_, kTipZ);
}

CPlayScene::~CPlayScene() = default;

CLabel* CPlayScene::numberLabel(int value, const engine::Vec2& position) {
    CLabel* label = CLabel::Create(value, "number.png", 30, 60, ',');
    label->setAnchorPoint({0.0f, 0.5f});
    return AddNode(label, position);
}

bool CPlayScene::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    return board_ && board_->onTouchBegan(touch, event);
}

void CPlayScene::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (board_) board_->onTouchMoved(touch, event);
    if (++dragEvents_ == 1) CTimerMgr::Instance()->addTimer(this, kClock, tick_);
}

void CPlayScene::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (board_) board_->onTouchEnded(touch, event);
}

void CPlayScene::onTime(int id) {
    if (id != kClock || !board_) return;
    time_ += tick_;
    timeLabel_->SetVal(GetTime());
    if (board_->GetMoveStep() != movesShown_) {
        movesShown_ = board_->GetMoveStep();
        movesLabel_->SetVal(movesShown_);
    }
    if (undoButton_) undoButton_->setEnabled(board_->GetUndoListSize() > 0);
}

void CPlayScene::GameOver(Reason reason) {
    CTimerMgr::Instance()->delTimer(this, kClock);
    const int mode = CGData::Instance()->GetMode();
    const bool lastWon = reason == REASON_HOME && CGData::Instance()->GetRound() == kLastRound &&
                         mode >= 0 && mode < LevelReader::kModes;
    if (lastWon && !CGStorageData::Instance()->GameData_.GetStageClear(mode)) {
        ShowScene(SceneCode::StageClear, 0);
        return;
    }
    ShowScene(SceneCode::End, reason);
}

void CPlayScene::OnBack(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    CTimerMgr::Instance()->delTimer(this);
    ShowScene(SceneCode::Mode, 0);
}

void CPlayScene::OnClose() {
    CTimerMgr::Instance()->delTimer(this);
    ShowScene(SceneCode::Mode, 0);
}

void CPlayScene::OnUndo(engine::Ref*) {
    if (!board_) return;
    board_->Undo();
    movesLabel_->SetVal(board_->GetMoveStep());
}
