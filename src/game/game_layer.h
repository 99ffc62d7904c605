// The puzzle board of one game.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/scene_code.h"
#include "app/timer_mgr.h"
#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "game/board_grid.h"
#include "game/board_rules.h"
#include "game/level_reader.h"

namespace engine {
class Sprite;
}
class LevelHint;
class Rabbit;
class Wolf;

// What a board needs of the scene it is played in: the play clock and the
// end of the game. CPlayScene is the one such scene; a board under any other
// parent plays on with no clock and only records how the game ended.
class GameLayerHost {
public:
    // Whole seconds played so far.
    virtual int GetTime() = 0;
    virtual void GameOver(Reason reason) = 0;
    // The hint asked for has its answer: found (the finger shows the swipe)
    // or no win left from the position.
    virtual void HintAnswered(bool found) { (void)found; }

protected:
    ~GameLayerHost() = default;
};

// GameLayer is the board: the grid every rule reads and writes (a BoardGrid,
// changed only through BoardRules), the pieces of the level read from the
// mode's level file, and the state of one game — the selected rabbit, the
// move count, the rabbits at home, the undo list and the tutorial steps. It
// registers no touch listener: the play scene forwards its touches. Its
// content size is 0 x 0 and its scale makes the N x 140 board units span 740
// design units. The board reports the end of the game to its parent play
// scene; a board outside one (tools, fuzzing) only keeps the reason.
class GameLayer : public engine::Layer, public TimeCallback {
public:
    using Type = BoardGrid::Type;

    // A built board for the shared mode and round (CGData); autoreleased.
    static GameLayer* create();
    ~GameLayer() override;

    bool init() override;
    // True when the level file gave this level a board with a rabbit on it.
    bool HasLevel() const { return hasLevel_; }

    static int strToType(const std::string& word) { return BoardRules::StrToType(word); }
    static DIRENTION strToDir(const std::string& word) { return BoardRules::StrToDir(word); }
    // Cell coordinate (row, column) to the cell's centre in board units, and back.
    engine::Vec2 getPointByCoordinate(const engine::Vec2& coord) const;
    engine::Vec2 getCoordinateByPoint(const engine::Vec2& point) const;
    // Two cells on in dir (the tutorial finger's path).
    static engine::Vec2 nextPoint(const engine::Vec2& point, int dir);
    // The picture of a roadblock, house, trap or tree; null for other codes
    // or a frame missing from the cache.
    engine::Sprite* createByType(int code);

    int GetMoveStep() const { return moves_; }
    int GetUndoListSize() const { return static_cast<int>(undoList_.size()); }
    // Takes back the newest swipe (see Undo rules): nothing while tutorial
    // steps remain, while a rabbit runs or when there is nothing to undo.
    void Undo();

    // Sets up the tutorial of level 1 of "Easy" (called at the end of init).
    void showTips();
    // The tutorial timer (id 1, every 0.1 s).
    void onTime(int id) override;

    // Counts the frames since the board was built (the wolves' phase),
    // delivers the hint's answer, starts the hint finger's swipe on time and
    // keeps the keyboard's ring under the chosen rabbit.
    void update(float dt) override;

    // --- swipes from any input ------------------------------------------
    // The one rule for taking a swipe of a rabbit, by touch or key: refused
    // once the game is over, while a rabbit runs, the rabbit is home, or the
    // tutorial asks for another swipe; a taken swipe starts the run, counts
    // a move, joins the undo list and puts the hint's finger away.
    bool TakeSwipe(Rabbit* rabbit, DIRENTION dir);

    // --- keyboard -------------------------------------------------------
    // The rabbit the keys move: the first one out at the start, the next
    // one out after it on ChooseNext (Tab), the index-th (from 0, board
    // order) on Choose; a rabbit that goes home passes the choice on.
    Rabbit* GetChosen() const;
    void ChooseNext();
    bool Choose(int index);
    // The ring that marks the chosen rabbit (the desktop shows it).
    void ShowRing(bool show);
    engine::Sprite* GetRing() const { return ring_; }

    // --- hint -----------------------------------------------------------
    enum class HintState { None, Searching, Shown, NoWin };
    // Asks the level solver for the next swipe of a winning line from the
    // board as it stands, at the wolves' current phase; while a rabbit runs
    // the question waits until every rabbit rests. Refused (false) while the
    // tutorial runs or the game is over.
    bool RequestHint();
    // Starts building, off the game-loop thread, what the hint's searches
    // need (the play scene calls it when the level starts).
    void PrepareHint();
    HintState GetHintState() const { return hintState_; }
    // The swipe shown: the rabbit, the direction, and the frame from which
    // the finger swipes (the moment to make it).
    Rabbit* GetHintRabbit() const { return hintRabbit_; }
    DIRENTION GetHintDir() const { return hintDir_; }
    long GetHintFrame() const { return hintFrame_; }
    engine::Sprite* GetHintFinger() const { return hintFinger_; }
    // A hint's swipe has been shown in this game (the moves radish is then
    // not paid).
    bool HintUsed() const { return hintUsed_; }
    // Frames since the board was built, at 1/60 s (the window's clock is
    // counted in the same frames).
    long GetFrames() const;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    static float getAngle(const engine::Vec2& from, const engine::Vec2& to);

    // --- for the pieces --------------------------------------------------
    BoardGrid& Grid() { return grid_; }
    const BoardGrid& Grid() const { return grid_; }
    int GetSize() const { return grid_.Size(); }
    int GetMode() const { return mode_; }
    int GetLevel() const { return level_; }
    const std::vector<Rabbit*>& GetRabbits() const { return rabbitPtrs_; }
    const std::vector<Wolf*>& GetWolves() const { return wolfPtrs_; }
    int GetHomeCount() const { return homeCount_; }
    void AddHomeCount(int delta) { homeCount_ += delta; }
    bool AnyRabbitRunning() const;
    void ClearUndoList() { undoList_.clear(); }
    const std::vector<TipStep>& GetTips() const { return tips_; }
    engine::Sprite* GetFinger() const { return finger_; }
    Rabbit* GetSelected() const { return selected_; }
    // The play scene this board belongs to (its parent), or null.
    GameLayerHost* GetPlayScene() const;
    // Whole seconds of play so far (the play scene's clock; 0 without one).
    int GetPlayTime() const;
    // Decides the game's one outcome at the moment it happens (the first
    // catch, the first trap, or the last rabbit home): true when none was
    // decided before, and the undo list is emptied. False once the game has
    // ended: a later catch, trap or arrival in a house changes nothing, so a
    // caught rabbit can no longer win.
    bool EndGame(Reason reason);
    // From the first EndGame on the board takes no swipe and no undo.
    bool IsGameOver() const { return outcome_ >= 0; }
    // The decided Reason, -1 while the game goes on.
    int GetOutcome() const { return outcome_; }
    // An end animation has finished: the play scene is told the decided
    // outcome (the reason given only when none was decided). Every report is
    // counted for tools and tests; the scene acts on the first.
    void ReportGameOver(Reason reason);
    int GetGameOverCount() const { return gameOvers_; }
    // The Reason of the last report; -1 before the first.
    int GetLastReason() const { return lastReason_; }

protected:
    GameLayer();

private:
    bool hasLevel_ = false;
    void placeFinger();
    void addWolf(const WolfRecord& record);
    // Puts finger on rabbit's way in dir (50 units below it); with swipe it
    // runs the tutorial's gesture, otherwise it stands still.
    void pointFinger(engine::Sprite* finger, Rabbit* rabbit, DIRENTION dir, bool swipe);
    void askHint();
    void takeHintAnswer();
    void dropHint();
    // Shows the next swipe of the line the last answer planned.
    void showPlanStep();
    bool isHome(const Rabbit* rabbit) const;

    std::vector<engine::RefPtr<Rabbit>> rabbits_;
    std::vector<engine::RefPtr<Wolf>> wolves_;
    // Plain views of the two lists for the per-frame loops.
    std::vector<Rabbit*> rabbitPtrs_;
    std::vector<Wolf*> wolfPtrs_;
    Rabbit* selected_ = nullptr;
    BoardGrid grid_;
    int mode_ = 0;
    int level_ = 1;
    int moves_ = 0;
    int homeCount_ = 0;
    engine::Vec2 touchStart_;
    std::vector<Rabbit*> undoList_;
    std::vector<TipStep> tips_;
    engine::Sprite* finger_ = nullptr;
    bool tipTaken_ = false;
    int gameOvers_ = 0;
    int lastReason_ = -1;
    int outcome_ = -1;

    double elapsed_ = 0.0;  // seconds since the board was built
    int chosen_ = 0;
    engine::Sprite* ring_ = nullptr;
    std::unique_ptr<LevelHint> hint_;
    HintState hintState_ = HintState::None;
    bool hintWaiting_ = false;  // asked while a rabbit ran (or a stale search ran)
    bool hintStale_ = false;    // the running search's answer is to be thrown away
    bool hintMoving_ = false;
    bool hintUsed_ = false;
    long hintAsked_ = 0;
    std::vector<BoardCell> hintCells_;  // the rabbits' cells the question named
    Rabbit* hintRabbit_ = nullptr;
    DIRENTION hintDir_ = DIR_LEFT;
    long hintFrame_ = 0;
    engine::Sprite* hintFinger_ = nullptr;
    // The winning line of the last answer, from the next swipe on: a player
    // who makes each swipe when its finger starts (or up to planLate_ frames
    // after) is shown the next at once, without a new search, so the line's
    // quick follow-ups are never lost to the lead a new question leaves.
    struct PlanStep {
        Rabbit* rabbit;
        DIRENTION dir;
        long frame;
    };
    std::vector<PlanStep> plan_;
    size_t planNext_ = 0;
    int planLate_ = 0;  // frames each planned swipe may come late
};
