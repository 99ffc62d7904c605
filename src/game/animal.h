// The common base of the board's moving pieces.
#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/nodes/sprite.h"
#include "game/board_rules.h"
#include "game/direction.h"
#include "res/frame_mgr.h"

class GameLayer;

namespace engine {
class Action;
class Sequence;
}  // namespace engine

// Animal is a sprite that lives on a board, faces one of four directions with
// a walking frame list per direction, and knows its cell. The rules it moves
// by are BoardRules'; Animal adds the timing (one cell per kStepTime seconds
// times a factor, the walking frames at kFrameDelay) and the pictures. The
// board is not owned: the animal is the board's child and dies with it.
class Animal : public engine::Sprite {
public:
    ~Animal() override;

    // One step (or the start of a run) in a direction; each piece says how.
    virtual void MoveTo(DIRENTION direction) = 0;

    // A copy of the frame list of the stored direction (the argument is not
    // consulted; left for anything that is not right, up or down).
    FRAMES getFramesByDir(DIRENTION direction) const;
    // Faces direction, shows its first frame and stops every running action.
    void ChangeDirention(DIRENTION direction);
    DIRENTION GetDirention() const { return direction_; }
    DIRENTION GetDifferentDir() const { return OppositeDirention(direction_); }
    // The cell next to the animal's position in direction, as (row, column).
    engine::Vec2 nextCoordinatePoint(DIRENTION direction) const;
    void SetRowAndCol(int row, int col);
    int GetRow() const { return row_; }
    int GetCol() const { return col_; }
    BoardCell GetCell() const { return {row_, col_}; }
    // The hit box on the board (board units), from the texture rectangle.
    BoardBox GetBox() const;

protected:
    Animal(GameLayer* layer, const std::string& name, DIRENTION direction);
    // Shows the first frame of the current direction and takes z-order 2.
    bool initAnimal();
    void showFirstFrame();
    // Loops the current direction's frames and moves to target in seconds,
    // then calls onMoveEnd(target). A step of the same length in the same
    // direction as one before it reuses that one's actions: walking allocates
    // nothing once each direction has been walked.
    void walkTo(const engine::Vec2& target, float seconds);
    virtual void onMoveEnd(const engine::Vec2& target) = 0;
    // The cell of the current position.
    BoardCell positionCell() const;

    float stepTime_ = BoardRules::kStepTime;
    GameLayer* layer_;
    int row_ = 0;
    int col_ = 0;
    std::string name_;
    DIRENTION direction_;
    CFrameMgr::CharFrames* frames_ = nullptr;

private:
    // The actions of a step in one direction: the looping frames, and two
    // move-then-call sequences that take turns, since the one ending calls
    // onMoveEnd from inside its own step and must not be restarted there.
    struct Walk {
        engine::RefPtr<engine::Action> frames;
        engine::RefPtr<engine::Sequence> steps[2];
        engine::Vec2 delta;
        float seconds = -1.0f;
    };
    // The walk for a step by delta in seconds, made or remade as needed.
    Walk& walkFor(const engine::Vec2& delta, float seconds);
    Walk walks_[4];
    int nextStep_ = 0;
    engine::Vec2 walkTarget_;  // where the step under way ends
};
