// The scene in which one level is played.
#pragma once

#include "app/timer_mgr.h"
#include "game/game_layer.h"
#include "ui/base_scene.h"

class CLabel;
class CLocalizeLabel;
class CMenuItemFrame;
class CSceneCallBack;
class TipLayer;

// CPlayScene shows the board of the shared mode and round under a heads-up
// display (back and undo buttons, level number, moves, clock, best radishes),
// forwards touches to the board, runs the clock from the first drag that
// began on a movable rabbit, and when the board reports the end of the game
// picks the next scene: the result scene (SceneCode::End with the Reason), or
// the stage-clear scene after the last level of a mode is won for the
// first time. The clock and HUD refresh tick every 0.3 s, so the display lags
// the board by at most one tick, except right after an undo.
//
// Beside undo it offers restart (the level built again, as the result
// scene's replay does) and a hint (the level solver's next swipe from the
// board as it stands, shown by the tutorial's finger), and on a host with a
// keyboard the keys: arrows or WASD slide the chosen rabbit (ringed), Tab or
// 1 to 9 choose it, Z undo, R restart, H hint, Esc back, with a legend of
// them under the board. When the level starts its targets (time and moves)
// show for a moment.
class CPlayScene : public CBaseScene, public TimeCallback, public GameLayerHost {
public:
    explicit CPlayScene(CSceneCallBack* callback);

    // The back key (the base scene has played the click): timers off, then
    // the level picker.
    void OnClose() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // The clock (id 1); other ids do nothing.
    void onTime(int id) override;

    // Seconds played, truncated.
    int GetTime() override { return static_cast<int>(time_); }
    // Stops the clock and ends the scene. Only the first end of a game
    // reaches the scene manager.
    void GameOver(Reason reason) override;

    void OnBack(engine::Ref* sender);
    void OnUndo(engine::Ref* sender);
    // The level built again from its start; refused (nothing happens) while
    // the tutorial runs or once the game has an outcome.
    void OnRestart(engine::Ref* sender);
    // Asks the board for a hint; refused like restart. The first hint of a
    // game says that a win after it pays no moves radish.
    void OnHint(engine::Ref* sender);
    void HintAnswered(bool found) override;
    // The keys of keyboard play (any host sends only the back key when it
    // has no keyboard); the back key as the base scene handles it.
    bool onKeyDown(int code) override;

    GameLayer* GetBoard() const { return board_; }
    CMenuItemFrame* GetUndoButton() const { return undoButton_; }
    CLabel* GetMovesLabel() const { return movesLabel_; }
    CLabel* GetTimeLabel() const { return timeLabel_; }
    CMenuItemFrame* GetRestartButton() const { return restartButton_; }
    CMenuItemFrame* GetHintButton() const { return hintButton_; }
    // The line of text under the board (hint messages), the key legend
    // (desktop only) and the targets shown at the start; null when absent
    // or when the font is missing.
    CLocalizeLabel* GetMessage() const { return message_; }
    CLocalizeLabel* GetLegend() const { return legend_; }
    CLocalizeLabel* GetTargets() const { return targets_; }
    int GetDragEvents() const { return dragEvents_; }
    // The teaching tip over the board, or null when this level shows none.
    TipLayer* GetTip() const { return tip_; }

protected:
    ~CPlayScene() override;

private:
    CLabel* numberLabel(int value, const engine::Vec2& position);
    // The tip the level file names for this level, until the level is won once.
    void showTip(int mode, int round);
    CLocalizeLabel* textLabel(const std::string& text, float size, const engine::Vec2& position,
                              float width);
    // Shows text under the board for a few seconds.
    void say(const std::string& text);
    void startClock();
    bool refused() const;

    GameLayer* board_ = nullptr;
    CMenuItemFrame* undoButton_ = nullptr;
    CMenuItemFrame* restartButton_ = nullptr;
    CMenuItemFrame* hintButton_ = nullptr;
    CLocalizeLabel* message_ = nullptr;
    CLocalizeLabel* legend_ = nullptr;
    CLocalizeLabel* targets_ = nullptr;
    bool clockRunning_ = false;
    bool hintExplained_ = false;
    CLabel* movesLabel_ = nullptr;
    CLabel* timeLabel_ = nullptr;
    TipLayer* tip_ = nullptr;
    float tick_ = 0.3f;
    float time_ = 0.0f;
    int movesShown_ = 0;
    int dragEvents_ = 0;
};
