// The scene in which one level is played.
#pragma once

#include "app/base_scene.h"
#include "app/timer_mgr.h"
#include "game/game_layer.h"

class CLabel;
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

    GameLayer* GetBoard() const { return board_; }
    CMenuItemFrame* GetUndoButton() const { return undoButton_; }
    CLabel* GetMovesLabel() const { return movesLabel_; }
    CLabel* GetTimeLabel() const { return timeLabel_; }
    int GetDragEvents() const { return dragEvents_; }
    // The teaching tip over the board, or null when this level shows none.
    TipLayer* GetTip() const { return tip_; }

protected:
    ~CPlayScene() override;

private:
    CLabel* numberLabel(int value, const engine::Vec2& position);
    // The tip the level file names for this level, until the level is won once.
    void showTip(int mode, int round);

    GameLayer* board_ = nullptr;
    CMenuItemFrame* undoButton_ = nullptr;
    CLabel* movesLabel_ = nullptr;
    CLabel* timeLabel_ = nullptr;
    TipLayer* tip_ = nullptr;
    float tick_ = 0.3f;
    float time_ = 0.0f;
    int movesShown_ = 0;
    int dragEvents_ = 0;
};
