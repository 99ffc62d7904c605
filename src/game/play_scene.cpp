/*
 * Builds the playing screen round a board and turns buttons, keys and touches into calls on that
 * board. The constructor lays out the screen once; afterwards a repeating timer copies the elapsed
 * time and the board's move count into the labels. That timer starts with the first drag or the
 * first key slide the board accepts, and it is removed before another scene is asked for. Hints
 * take a round trip: the request goes to the board and the answer comes back through HintAnswered.
 * The mode and round are read from the shared game data, so a restart needs to pass nothing on.
 */
#include "game/play_scene.h"

#include <algorithm>

#include "app/audio.h"
#include "app/enviroment.h"
#include "app/gdata.h"
#include "data/ini.h"
#include "data/storage_data.h"
#include "engine/action/composite_actions.h"
#include "engine/action/instant_actions.h"
#include "engine/action/interval_actions.h"
#include "engine/core/layer_color.h"
#include "engine/core/log.h"
#include "engine/event/event_keyboard.h"
#include "engine/nodes/sprite.h"
#include "game/level_reader.h"
#include "game/tip_layer.h"
#include "game/wolf.h"
#include "res/async_load_mgr.h"
#include "ui/label.h"
#include "ui/localize.h"
#include "ui/localize_label.h"
#include "ui/menu_item_frame.h"

namespace {
constexpr int kClock = 1;
// Rounds count from 0 in the code and from 1 on screen and in the level file, hence the minus one
// here and the "round + 1" below.
constexpr int kLastRound = LevelReader::kLevelsPerMode - 1;
constexpr float kBoardBottom = 260.0f;  // design units
constexpr float kRadishScale = 0.8f;
constexpr int kTipZ = 1001;  // over the board and the buttons' menu (1000)
// The clock's place ends where "BEST" begins: three digits fit, a fourth runs
// into it. The clock stops there on screen; the record keeps the real time.
constexpr int kMaxShownTime = 999;       // seconds
constexpr float kTextWidth = 540.0f;     // design units: the message line, clear of the hint
constexpr float kLegendWidth = 760.0f;   // design units: the keys' legend, on one line
// The targets stand over the board's top row of trees, hiding no piece.
constexpr float kTargetsY = 945.0f;
constexpr float kMessageSeconds = 4.0f;  // a message stays this long, then fades
constexpr float kTargetsSeconds = 2.5f;  // the targets at the start
constexpr float kFadeSeconds = 0.5f;
constexpr int kBackingTag = 1;
constexpr float kBackingPad = 12.0f;  // design units round a text
using Key = engine::EventKeyboard::KeyCode;

// Sizes the cream panel behind a text label to its text.
void fitBacking(engine::Node* label) {
    engine::Node* back = label->getChildByTag(kBackingTag);
    if (!back) return;
    const engine::Size size = label->getContentSize();
    // A text of 200 x 40 gets a panel of 224 x 64, set 12 units left of and below the label's own
    // corner, so the margin is equal on all sides.
    back->setContentSize(engine::Size(size.width + 2 * kBackingPad, size.height + 2 * kBackingPad));
    back->setPosition(-kBackingPad, -kBackingPad);
}

// Shows node, holds it, then fades it out.
void showFor(engine::Node* node, float seconds) {
    // A text shown again before its time is up still has its old sequence running; left alone,
    // that would fade and hide the new text early.
    node->stopAllActions();
    // An earlier showing ended at opacity 0, and making the node visible does not bring that back.
    node->setOpacity(255);
    node->setVisible(true);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                             engine::FadeTo::create(kFadeSeconds, 0),
                                             engine::Hide::create()));
}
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
    // Half of what the scaled board leaves free of the 800 units goes on each side: a board drawn
    // 720 wide starts at x = 40.
    const float x = (800.0f - BoardRules::kBoardWidth * CEnviroment::Instance()->GetScaleX()) / 2;
    AddNode(board_, {x, kBoardBottom});

    undoButton_ = AddMenuItem("undo", [this](engine::Ref* s) { OnUndo(s); }, {715, 1170});
    // There is nothing to undo yet; onTime enables the button once the board's undo list has an
    // entry.
    if (undoButton_) undoButton_->setEnabled(false);
    restartButton_ = AddMenuItem("restart", [this](engine::Ref* s) { OnRestart(s); }, {600, 1170});
    hintButton_ = AddMenuItem("hint", [this](engine::Ref* s) { OnHint(s); }, {715, 150});
    // The flag lives in the shared data and outlasts this scene, so a hint taken in the game
    // before would otherwise count against this one.
    CGData::Instance()->SetHintUsed(false);
    // The tutorial shows its own finger and takes only its swipes: restart
    // and hint wait for the next game.
    const bool tutorial = board_ && !board_->GetTips().empty();
    if (restartButton_) restartButton_->setEnabled(!tutorial);
    if (hintButton_) hintButton_->setEnabled(!tutorial);
    if (board_ && !tutorial) board_->PrepareHint();

    AddSprite("STAGE", {360, 1170});
    numberLabel(round + 1, {470, 1170});
    AddSprite("MOVES", {120, 1060});
    AddSprite("TIMES", {340, 1060});
    AddSprite("BEST", {560, 1060});
    // Stays 0, three unfilled radishes, when the mode or round is out of range; the check also
    // guards the index into the stored rounds.
    int best = 0;
    if (mode >= 0 && mode < LevelReader::kModes && round >= 0 && round <= kLastRound)
        best = CGStorageData::Instance()->GameData_.getRound(mode)[round];
    const float radishX[] = {642, 690, 738};
    for (int i = 0; i < 3; ++i) {
        // With best = 2 the first two icons are "radish1" and the third is "radish2".
        engine::Sprite* icon = AddSprite(i < best ? "radish1" : "radish2", {radishX[i], 1060});
        if (icon)
            icon->setScale(icon->getScaleX() * kRadishScale, icon->getScaleY() * kRadishScale);
    }
    movesLabel_ = numberLabel(0, {190, 1060});
    timeLabel_ = numberLabel(0, {410, 1060});

    CLocalize* words = CLocalize::Instance();
    // Built empty and hidden; say() fills and shows it when a hint has something to tell.
    message_ = textLabel("", 30, {370, 150}, kTextWidth);
    if (message_) message_->setVisible(false);
    if (mode >= 0 && mode < LevelReader::kModes && round >= 0 && round <= kLastRound) {
        CGameData& progress = CGStorageData::Instance()->GameData_;
        std::string text = words->ToStr("targets", "Targets: {time} s, {moves}");
        text = CLocalize::Fill(text, "time", std::to_string(progress.GetBestTimeByMode(mode, round)));
        text = CLocalize::Fill(text, "moves",
                    words->ToCount("moves", progress.GetBestStepByMode(mode, round), "{n} moves"));
        targets_ = textLabel(text, 44, {400, kTargetsY}, 640);
        if (targets_) showFor(targets_, kTargetsSeconds);
    }
    if (CEnviroment::Instance()->HasKeyboard()) {
        // Width 0 asks for no wrapping, so the measured width is that of the whole line: a legend
        // 950 wide is scaled by 760 / 950 = 0.8.
        legend_ = textLabel(words->ToStr("keys_legend",
                                         "Arrows/WASD slide, Tab/1-9 choose, Z undo, "
                                         "R restart, H hint, Esc back"),
                            18, {400, 46}, 0);
        // One line in every language: a longer legend is drawn smaller.
        if (legend_ && legend_->getContentSize().width > kLegendWidth)
            legend_->setScale(legend_->getScale() * kLegendWidth / legend_->getContentSize().width);
        // The ring marks the rabbit that the slide keys will move; touch play needs no such mark.
        if (board_) board_->ShowRing(true);
    }
    showTip(mode, round);
}

void CPlayScene::showTip(int mode, int round) {
    // This must come first, because mode and round index the stored progress just below.
    if (!board_ || mode < 0 || mode >= LevelReader::kModes || round < 0 || round > kLastRound)
        return;
    // The progress keeps the radishes of a won level, so 1 and more is won.
    if (CGStorageData::Instance()->GameData_.getRound(mode)[round] > 0) return;
    CIni doc(LevelReader::FileName(mode));
    const std::string tip = LevelReader::ReadTip(doc, round + 1);
    if (tip.empty()) return;
    // TipLayer::create would only return null for such a name; asking first lets the log say which
    // level names it.
    if (!TipLayer::Knows(tip)) {
        engine::Log::warning("game", LevelReader::FileName(mode) + ": level " +
                                         std::to_string(round + 1) + " names an unknown tip \"" +
                                         tip + "\"; the level is played without it");
        return;
    }
    const std::vector<Wolf*>& wolves = board_->GetWolves();
    // A vector of Wolf pointers does not convert to a vector of Node pointers, so the range
    // constructor copies them one by one.
    tip_ = TipLayer::create(tip, std::vector<engine::Node*>(wolves.begin(), wolves.end()));
    if (tip_) addChild(tip_, kTipZ);
}

CPlayScene::~CPlayScene() = default;

CLabel* CPlayScene::numberLabel(int value, const engine::Vec2& position) {
    CLabel* label = CLabel::Create(value, "number.png", 30, 60, ',');
    // Anchored at the middle of its left edge, a number grows to the right as it gains digits and
    // keeps its distance from the caption before it.
    label->setAnchorPoint({0.0f, 0.5f});
    return AddNode(label, position);
}

CLocalizeLabel* CPlayScene::textLabel(const std::string& text, float size,
                                      const engine::Vec2& position, float width) {
    CLocalize* words = CLocalize::Instance();
    // Brown on a cream panel, like the result panel: readable on grass and trees.
    CLocalizeLabel* label = CLocalizeLabel::createWithTTF(
        engine::TTFConfig(words->GetFontName(), size), text, engine::TextHAlignment::CENTER,
        static_cast<int>(width), engine::Color4B(70, 45, 25, 255));
    if (!label) return nullptr;
    // At z -1 the panel is drawn behind the label's own text.
    label->addChild(engine::LayerColor::create(engine::Color4B(255, 246, 223, 225)), -1,
                    kBackingTag);
    // The fade runs on the label alone; cascading carries it to the panel, which would otherwise
    // stay until the label is hidden.
    label->setCascadeOpacityEnabled(true);
    fitBacking(label);
    return AddNode(label, position, nullptr, 10);
}

void CPlayScene::say(const std::string& text) {
    if (!message_) return;
    message_->setString(text);
    // The panel still has the size of the previous text, so it is fitted after the new string is
    // set.
    fitBacking(message_);
    showFor(message_, kMessageSeconds);
}

// Restart and hint share this test. Once the game has an outcome, the board is on its way to
// GameOver, which picks the next scene itself.
bool CPlayScene::refused() const {
    return !board_ || !board_->GetTips().empty() || board_->IsGameOver();
}

void CPlayScene::startClock() {
    // Touches and keys both come here; the guard keeps a second timer from being added. The flag
    // is never cleared, so a scene starts its clock once.
    if (clockRunning_) return;
    clockRunning_ = true;
    CTimerMgr::Instance()->addTimer(this, kClock, tick_);
}

void CPlayScene::OnRestart(engine::Ref*) {
    if (refused()) return;
    CAudio::Instance()->ButtonClick();
    CTimerMgr::Instance()->delTimer(this);
    ShowScene(SceneCode::Play, 0);
}

void CPlayScene::OnHint(engine::Ref*) {
    if (refused()) return;
    CAudio::Instance()->ButtonClick();
    board_->RequestHint();
}

void CPlayScene::HintAnswered(bool found) {
    CLocalize* words = CLocalize::Instance();
    // An answer without a swipe leaves the hint flag alone, so asking in a lost position costs the
    // player nothing.
    if (!found) {
        say(words->ToStr("hint_none", "No win is left from here: undo or restart."));
        return;
    }
    CGData::Instance()->SetHintUsed(true);
    // The flag belongs to the scene, so the explanation comes once per game and again after a
    // restart.
    if (!hintExplained_) {
        hintExplained_ = true;
        say(words->ToStr("hint_first",
                         "Swipe when the finger moves. A win after a hint pays no moves radish."));
    }
}

bool CPlayScene::onKeyDown(int code) {
    // With no board there is nothing to play, but the back key must still work through the base
    // scene.
    if (!board_) return CBaseScene::onKeyDown(code);
    // The tip is read first: any key but back closes it and does nothing more.
    if (tip_ && tip_->IsOpen() && code != static_cast<int>(Key::Back)) {
        tip_->Close();
        return true;
    }
    DIRENTION dir = DIR_LEFT;
    // Tells a real direction from the placeholder in dir, which stays DIR_LEFT for keys that do
    // not slide.
    bool slide = true;
    switch (static_cast<Key>(code)) {
        case Key::Left:
        case Key::A:
            dir = DIR_LEFT;
            break;
        case Key::Right:
        case Key::D:
            dir = DIR_RIGHT;
            break;
        case Key::Up:
        case Key::W:
            dir = DIR_UP;
            break;
        case Key::Down:
        case Key::S:
            dir = DIR_DOWN;
            break;
        default:
            slide = false;
            break;
    }
    if (slide) {
        // A swipe the board turns down does not start the clock, yet the key counts as handled.
        if (board_->TakeSwipe(board_->GetChosen(), dir)) startClock();
        return true;
    }
    switch (static_cast<Key>(code)) {
        case Key::Tab:
            board_->ChooseNext();
            return true;
        case Key::Z:
            OnUndo(nullptr);
            return true;
        case Key::R:
            OnRestart(nullptr);
            return true;
        case Key::H:
            OnHint(nullptr);
            return true;
        default:
            break;
    }
    // The digit codes are consecutive and rabbits are counted from 0: key 1 chooses index 0, key 9
    // index 8.
    if (code >= static_cast<int>(Key::Digit1) && code <= static_cast<int>(Key::Digit9)) {
        board_->Choose(code - static_cast<int>(Key::Digit1));
        return true;
    }
    return CBaseScene::onKeyDown(code);
}

bool CPlayScene::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    // The board's answer decides whether the touch is claimed; the moves and the end follow only
    // for a claimed touch.
    return board_ && board_->onTouchBegan(touch, event);
}

void CPlayScene::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (board_) board_->onTouchMoved(touch, event);
    // Counts move events, not drags: one drag may add many. Only the first of the scene asks for
    // the clock.
    if (++dragEvents_ == 1) startClock();
}

void CPlayScene::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (board_) board_->onTouchEnded(touch, event);
}

void CPlayScene::onTime(int id) {
    if (id != kClock || !board_) return;
    // Adds the nominal interval, not a measured one. GetTime truncates the sum: three ticks make
    // 0.9 and show 0, the fourth makes 1.2 and shows 1.
    time_ += tick_;
    timeLabel_->SetVal(std::min(GetTime(), kMaxShownTime));
    if (board_->GetMoveStep() != movesShown_) {
        movesShown_ = board_->GetMoveStep();
        movesLabel_->SetVal(movesShown_);
    }
    // Checked on the tick, so the button stays disabled until the clock runs and may follow the
    // board by one tick.
    if (undoButton_) undoButton_->setEnabled(board_->GetUndoListSize() > 0);
}

void CPlayScene::GameOver(Reason reason) {
    CTimerMgr::Instance()->delTimer(this, kClock);
    const int mode = CGData::Instance()->GetMode();
    // The range check on mode sits in this condition because the next line uses mode to look up
    // the progress.
    const bool lastWon = reason == REASON_HOME && CGData::Instance()->GetRound() == kLastRound &&
                         mode >= 0 && mode < LevelReader::kModes;
    // When the mode is already marked clear, winning its last level again leads to the ordinary
    // result scene.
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
