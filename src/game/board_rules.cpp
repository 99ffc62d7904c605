/*
 * Converts between board points and grid cells, and works out what each move does to the grid. The
 * functions in the namespace keep nothing between calls: the grid passed in is the whole state. A
 * step comes in two halves, a look that leaves the grid alone (RabbitNextStep, WolfNextStep) and
 * an arrival that writes to it (RabbitArrive, WolfArrive), so a caller can let time pass between
 * them. Slide loops over the rabbit's two halves to finish a run in one call. A drag becomes a
 * direction by way of its length, then its angle, then a sector.
 */
#include "game/board_rules.h"

#include <cmath>

// The side grows by one cell per mode. Clamping first keeps the result between kMinSize and
// kMaxSize for any input, so mode -3 gives kMinSize.
int BoardGrid::SizeForMode(int mode) {
    if (mode < 0) mode = 0;
    if (mode > kMaxSize - kMinSize) mode = kMaxSize - kMinSize;
    return mode + kMinSize;
}

void BoardGrid::Reset(int n) {
    if (n < kMinSize) n = kMinSize;
    if (n > kMaxSize) n = kMaxSize;
    n_ = n;
    // The loops cover the full array rather than n x n, so nothing from an earlier, larger board
    // survives. The border test needs the clamped n.
    for (int r = 0; r < kMaxSize; ++r)
        for (int c = 0; c < kMaxSize; ++c)
            cells_[r][c] = (r == 0 || c == 0 || r == n - 1 || c == n - 1) ? Blocked : Empty;
}

bool BoardGrid::operator==(const BoardGrid& o) const {
    if (n_ != o.n_) return false;
    // Cells beyond n_ are left out, so two boards of one size are equal whatever lies outside
    // them.
    for (int r = 0; r < n_; ++r)
        for (int c = 0; c < n_; ++c)
            if (cells_[r][c] != o.cells_[r][c]) return false;
    return true;
}

namespace BoardRules {

int StrToType(const std::string& word) {
    if (word == "rabbit") return BoardGrid::Rabbit;
    if (word == "roadblock") return BoardGrid::Roadblock;
    if (word == "home") return BoardGrid::Home;
    if (word == "trap") return BoardGrid::Trap;
    if (word == "wolf") return BoardGrid::Wolf;
    return BoardGrid::Empty;
}

DIRENTION StrToDir(const std::string& word) {
    if (word == "right") return DIR_RIGHT;
    if (word == "up") return DIR_UP;
    if (word == "down") return DIR_DOWN;
    return DIR_LEFT;
}

const char* DirWord(DIRENTION dir) {
    switch (dir) {
        case DIR_RIGHT:
            return "right";
        case DIR_UP:
            return "up";
        case DIR_DOWN:
            return "down";
        default:
            return "left";
    }
}

float ScaleForSize(int n) {
    // For n = 10 the cells span 1400 units, which gives a scale of about 0.53.
    return kBoardWidth / (kCellUnits * static_cast<float>(n));
}

BoardPoint PointByCoordinate(int n, float row, float col) {
    int r = static_cast<int>(row);
    int c = static_cast<int>(col);
    // Rows count down from the top while y runs upwards, hence n - r. With n = 8, row 2, column 3:
    // x = 420 + 70 = 490 and y = 840 - 70 = 770.
    return {kCellUnits * static_cast<float>(c) + 70.0f,
            kCellUnits * static_cast<float>(n - r) - 70.0f};
}

// Inverse of PointByCoordinate. With n = 8 the point (490, 770) gives colPart 3 and rowPart 8 - 5
// = 3, then col 3.5 and row 2.5, which truncate to row 2, column 3.
BoardCell CellByPoint(int n, const BoardPoint& p) {
    // The float parts and the double additions are kept apart on purpose:
    // rounding a point on a cell edge must land where the pieces always did.
    float colPart = (2.0f * p.x - 140.0f) / 280.0f;
    float rowPart = static_cast<float>(n) - (2.0f * p.y - 140.0f) / 280.0f;
    double col = static_cast<double>(colPart) + 0.5;
    double row = static_cast<double>(rowPart) - 1.0 + 0.5;
    // Far-off points must not overflow the int conversion.
    auto clampTrunc = [](double v) {
        // The negated comparison also catches NaN, for which a plain v <= -1e6 would be false.
        if (!(v > -1e6)) return -1000000;
        if (v > 1e6) return 1000000;
        return static_cast<int>(v);
    };
    return {clampTrunc(row), clampTrunc(col)};
}

BoardPoint NextPoint(const BoardPoint& p, int dir) {
    switch (dir) {
        case DIR_LEFT:
            return {p.x - 280.0f, p.y};
        case DIR_RIGHT:
            return {p.x + 280.0f, p.y};
        case DIR_UP:
            return {p.x, p.y + 280.0f};
        case DIR_DOWN:
            return {p.x, p.y - 280.0f};
    }
    return p;
}

// Up lowers the row here, while NextPoint raises y for the same direction. There is no bounds
// check, so the result may lie off the grid.
BoardCell Neighbour(const BoardCell& c, int dir) {
    switch (dir) {
        case DIR_LEFT:
            return {c.row, c.col - 1};
        case DIR_RIGHT:
            return {c.row, c.col + 1};
        case DIR_UP:
            return {c.row - 1, c.col};
        case DIR_DOWN:
            return {c.row + 1, c.col};
    }
    return c;
}

// Changes nothing on the grid. When the way is closed *to keeps its old value, and a null `to`
// just asks the question.
bool RabbitNextStep(const BoardGrid& grid, const BoardCell& from, DIRENTION dir, BoardCell* to) {
    BoardCell next = Neighbour(from, dir);
    if (!RabbitMayEnter(grid.At(next))) return false;
    if (to) *to = next;
    return true;
}

Arrival RabbitArrive(BoardGrid& grid, const BoardCell& left, const BoardCell& arrived) {
    grid.Set(left, BoardGrid::Empty);
    switch (grid.At(arrived)) {
        case BoardGrid::Home:
            grid.Set(arrived, BoardGrid::Blocked);
            return Arrival::Home;
        case BoardGrid::Trap:
            // The rabbit leaves no mark of its own in a trap, so the cell stays open to a later
            // rabbit.
            return Arrival::Trap;
        default:
            grid.Set(arrived, BoardGrid::Rabbit);
            return Arrival::Continue;
    }
}

// The outcome stays Continue and end stays `from` if the first neighbour is closed. From column 2,
// with a roadblock in column 5 and grass between, a slide right ends in column 4 after 2 steps.
SlideResult Slide(BoardGrid& grid, const BoardCell& from, DIRENTION dir) {
    SlideResult result;
    result.end = from;
    BoardCell next;
    // Every step moves one cell along a line, and off the grid is a tree, so
    // the bound only guards against a broken grid.
    for (int guard = 0; guard < 2 * BoardGrid::kMaxSize; ++guard) {
        if (!RabbitNextStep(grid, result.end, dir, &next)) break;
        result.outcome = RabbitArrive(grid, result.end, next);
        result.end = next;
        ++result.steps;
        if (result.outcome != Arrival::Continue) break;
    }
    return result;
}

WolfStep WolfNextStep(const BoardGrid& grid, const BoardCell& at, DIRENTION dir) {
    WolfStep step;
    step.dir = dir;
    BoardCell next = Neighbour(at, dir);
    if (WolfMayEnter(grid.At(next))) {
        step.moves = true;
        step.to = next;
        return step;
    }
    // Turning costs no step: the wolf turns and gets its target cell behind it in the same call.
    DIRENTION back = OppositeDirention(dir);
    next = Neighbour(at, back);
    if (WolfMayEnter(grid.At(next))) {
        step.moves = true;
        step.dir = back;
        step.to = next;
        return step;
    }
    step.to = at;
    return step;
}

void WolfArrive(BoardGrid& grid, const BoardCell& left, const BoardCell& arrived) {
    grid.Set(left, BoardGrid::Empty);
    grid.Set(arrived, BoardGrid::Wolf);
}

bool UndoRabbit(BoardGrid& grid, const BoardCell& current, const BoardCell& previous) {
    // Must be read before the cell is overwritten. Inside is needed because cells off the grid
    // read as Blocked too.
    bool wasHome = grid.At(current) == BoardGrid::Blocked && grid.Inside(current);
    grid.Set(current, wasHome ? BoardGrid::Home : BoardGrid::Empty);
    // Written last so that the rabbit's mark remains when both cells are the same, as after a run
    // of no steps.
    grid.Set(previous, BoardGrid::Rabbit);
    return wasHome;
}

BoardBox AnimalBox(const BoardPoint& p, float w, float h) {
    // A 100 x 120 texture gives an 80 x 60 box.
    return {p.x - w * 0.5f + 10.0f, p.y - h * 0.5f + 30.0f, w - 20.0f, h - 60.0f};
}

bool BoxesTouch(const BoardBox& a, const BoardBox& b) {
    // AnimalBox yields such an empty box for a texture at most 20 wide or 60 high.
    if (!(a.w > 0.0f && a.h > 0.0f && b.w > 0.0f && b.h > 0.0f)) return false;
    return !(a.x + a.w < b.x || b.x + b.w < a.x || a.y + a.h < b.y || b.y + b.h < a.y);
}

float GetAngle(const BoardPoint& from, const BoardPoint& to) {
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    float ratio = static_cast<float>(static_cast<double>(dx) / len);
    float angle = static_cast<float>(std::acos(ratio) * 180.0f / M_PI);
    // acos covers only 0 to 180, so downward swipes are mirrored: straight down gives 90, then 360
    // - 90 = 270.
    if (dy < 0.0f) angle = 360.0f - angle;
    return angle;
}

DIRENTION DirectionForAngle(float angle) {
    if (angle >= 45.0f && angle < 135.0f) return DIR_UP;
    if (angle >= 135.0f && angle < 225.0f) return DIR_LEFT;
    if (angle >= 225.0f && angle < 315.0f) return DIR_DOWN;
    // The right-hand sector straddles 0, so 350 and 10 both end up here.
    return DIR_RIGHT;
}

float Distance(const BoardPoint& a, const BoardPoint& b) {
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool SwipeDirection(const BoardPoint& from, const BoardPoint& to, DIRENTION* dir) {
    // Passing this test also proves that the points differ, which GetAngle needs to avoid dividing
    // by zero.
    if (!(Distance(from, to) > kSwipeThreshold)) return false;
    if (dir) *dir = DirectionForAngle(GetAngle(from, to));
    return true;
}

}  // namespace BoardRules
