// The puzzle's rules as plain functions over a BoardGrid: coordinates, the
// rabbit's slide, the wolf's patrol, undo, hit boxes and swipe directions.
#pragma once

#include <string>

#include "game/board_grid.h"
#include "game/direction.h"

// A position in board units: 140 per cell, origin at the board's lower-left
// corner, y upwards.
struct BoardPoint {
    float x = 0.0f;
    float y = 0.0f;

    constexpr BoardPoint() = default;
    constexpr BoardPoint(float x_, float y_) : x(x_), y(y_) {}
    constexpr bool operator==(const BoardPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const BoardPoint& o) const { return !(*this == o); }
};

// An axis-aligned box in board units; (x, y) is its lower-left corner.
struct BoardBox {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

// BoardRules is the one rule set of the puzzle. The engine pieces (GameLayer,
// Rabbit, Wolf) call it for every decision and only add timing and pictures,
// and the level tools call the same functions to solve and check levels, so
// the game and its tools cannot disagree about where a rabbit stops or where
// a wolf turns. Nothing here allocates.
namespace BoardRules {

constexpr float kCellUnits = 140.0f;      // board units per cell
constexpr float kBoardWidth = 740.0f;     // design units the whole board spans
constexpr float kStepTime = 0.8f;         // seconds per cell at time factor 1
constexpr float kSwipeThreshold = 50.0f;  // board units a swipe must exceed
constexpr float kFrameDelay = 0.1f;       // seconds per walking frame

// Level-file words: "rabbit" 1, "roadblock" 2, "home" 3, "trap" 4, "wolf" 6,
// anything else 0. Exact, case-sensitive.
int StrToType(const std::string& word);
// "left" 0, "right" 1, "up" 2, "down" 3, anything else left.
DIRENTION StrToDir(const std::string& word);
// The level-file word of a direction; "left" for any other value.
const char* DirWord(DIRENTION dir);

// The layer scale that makes n cells span kBoardWidth design units.
float ScaleForSize(int n);

// The centre of a cell on an n-cell board. Row and column arrive as the
// floats the engine pieces keep and are truncated first.
BoardPoint PointByCoordinate(int n, float row, float col);
inline BoardPoint PointByCell(int n, const BoardCell& c) {
    return PointByCoordinate(n, static_cast<float>(c.row), static_cast<float>(c.col));
}
// The cell a point lies in, rounded to the nearest centre; points off the
// board give cells off the grid, which every rule reads as a tree.
BoardCell CellByPoint(int n, const BoardPoint& p);

// The point moved by two cells in dir; unchanged for any other value.
BoardPoint NextPoint(const BoardPoint& p, int dir);
// The neighbouring cell in dir; unchanged for any other value.
BoardCell Neighbour(const BoardCell& c, int dir);

// A rabbit is stopped by another rabbit, a roadblock and a tree or occupied
// house; it enters grass, a free house, a trap and a wolf's cell.
inline bool RabbitMayEnter(int code) {
    return code != BoardGrid::Rabbit && code != BoardGrid::Roadblock && code != BoardGrid::Blocked;
}
// A wolf walks over grass, rabbits and other wolves and turns at the rest.
inline bool WolfMayEnter(int code) {
    return code == BoardGrid::Empty || code == BoardGrid::Rabbit || code == BoardGrid::Wolf;
}

// The rabbit's next step from `from` in dir: true with *to set when the
// neighbour is open to it, false when the run ends where it stands.
bool RabbitNextStep(const BoardGrid& grid, const BoardCell& from, DIRENTION dir, BoardCell* to);

enum class Arrival { Continue, Home, Trap };
// Applies the end of one rabbit step from `left` to `arrived`: the cell left
// becomes grass; a free house becomes Blocked (Home), a trap stays as it is
// (Trap), anything else becomes Rabbit (Continue: the run goes on).
Arrival RabbitArrive(BoardGrid& grid, const BoardCell& left, const BoardCell& arrived);

// Where one swipe takes a rabbit when no wolf interferes.
struct SlideResult {
    BoardCell end;                        // the cell the run ends in
    Arrival outcome = Arrival::Continue;  // Continue: stopped on the board
    int steps = 0;                        // cells travelled (0: the rabbit could not move)
};
// Runs the whole slide on the grid, step by step through RabbitNextStep and
// RabbitArrive, exactly as the timed rabbit does. Always ends: a straight run
// meets the out-of-grid trees within N cells.
SlideResult Slide(BoardGrid& grid, const BoardCell& from, DIRENTION dir);

// The wolf's next step from `at`, facing dir.
struct WolfStep {
    bool moves = false;        // false: both neighbours on its axis are closed
    DIRENTION dir = DIR_LEFT;  // the direction after any turn
    BoardCell to;              // the cell it walks to (when it moves)
};
// Straight on when the neighbour is open, otherwise turned round; a wolf
// closed in on both sides stands still facing its old direction, and the
// search ends there (the cells that close a wolf in never open again).
WolfStep WolfNextStep(const BoardGrid& grid, const BoardCell& at, DIRENTION dir);
// The end of a wolf step: the cell left becomes grass and the cell reached
// becomes Wolf, whatever either held (shared cells are not tracked).
void WolfArrive(BoardGrid& grid, const BoardCell& left, const BoardCell& arrived);

// Takes back a rabbit's latest run on the grid: its current cell becomes a
// free house again when it held the occupied house (returns true: the home
// count must drop), otherwise grass; then its previous cell becomes Rabbit.
bool UndoRabbit(BoardGrid& grid, const BoardCell& current, const BoardCell& previous);

// The hit box of a piece whose texture rectangle is w x h, centred on p:
// 10 units narrower on the left and right, 30 lower at top and bottom.
BoardBox AnimalBox(const BoardPoint& p, float w, float h);
// Closed intersection (touching edges count); a box with no area never hits.
bool BoxesTouch(const BoardBox& a, const BoardBox& b);

// The swipe angle in degrees in [0, 360): 0 right, 90 up, 180 left, 270 down.
// The caller makes sure the two points differ.
float GetAngle(const BoardPoint& from, const BoardPoint& to);
// The four 90-degree sectors: [45, 135) up, [135, 225) left, [225, 315) down,
// the rest right.
DIRENTION DirectionForAngle(float angle);
float Distance(const BoardPoint& a, const BoardPoint& b);
// True with *dir set when the swipe from `from` to `to` is longer than
// kSwipeThreshold board units; a tap or a short drag is no move.
bool SwipeDirection(const BoardPoint& from, const BoardPoint& to, DIRENTION* dir);

}  // namespace BoardRules
