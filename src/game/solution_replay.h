// Playing a stored solution on a real board, as a person's finger would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "game/level_sim.h"

namespace engine {
class HeadlessDriver;
}
class GameLayer;

// What the level replay test and the autoplay tool share: a stored solution
// read from the level sources and played swipe by swipe through the board's
// own touch handling, at the driver's fixed step.
namespace SolutionReplay {

// Board units a replayed swipe drags: well over the swipe threshold.
constexpr float kSwipeUnits = 100.0f;
// Frames a single run may take before the replay gives up on it.
constexpr int kMaxRunFrames = 2000;

// The drag of `units` board units in dir.
engine::Vec2 Drag(DIRENTION dir, float units);
// Presses the board point `from` (board units), moves half of drag and lifts
// at from + drag; no frame is stepped.
void SwipeFrom(engine::HeadlessDriver& driver, GameLayer* board, const engine::Vec2& from,
               const engine::Vec2& drag);
// Presses rabbit `index` (board order) of board, moves half way and lifts
// kSwipeUnits away in dir; no frame is stepped. False when there is no such
// rabbit.
bool Swipe(engine::HeadlessDriver& driver, GameLayer* board, int index, DIRENTION dir);

// Plays swipes on board: each after its wait (frames, counted from the end
// of the previous run, the first from now), then frames until no rabbit
// runs. Stops early once stop() holds (asked after every wait and run) or a
// swipe names a rabbit the board lacks. Returns the swipes made.
int Play(engine::HeadlessDriver& driver, GameLayer* board, const std::vector<LevelSwipe>& swipes,
         const std::function<bool()>& stop);

// The stored solution of level (1-based) of mode, from a folder of level
// sources ("solutions/<Mode>.txt" under it); empty when there is none.
std::vector<LevelSwipe> Read(const std::string& levelsDir, int mode, int level);

}  // namespace SolutionReplay
