// The rule core: coordinates, slides, patrols, undo, boxes and swipes.
#include "game/board_rules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace BoardRules;

namespace {

// A 6-cell board (interior rows and columns 1..4) with the given codes.
BoardGrid Board(std::initializer_list<std::tuple<int, int, int>> cells, int n = 6) {
    // A new grid already has its border ring blocked, so the listed codes are laid over that. A
    // listed border cell, such as (2, 5) on 6 cells, replaces its tree.
    BoardGrid g(n);
    for (auto [r, c, code] : cells) g.Set(r, c, code);
    return g;
}

}  // namespace

// Modes outside 0 to 3 fall back to the nearest end: -1 gives 6 cells and 7 gives 9.
TEST(BoardGridTest, SizeScaleAndBorderPerMode) {
    struct Case {
        int mode, n;
    } cases[] = {{0, 6}, {1, 7}, {2, 8}, {3, 9}, {-1, 6}, {7, 9}};
    for (auto c : cases) {
        SCOPED_TRACE(c.mode);
        int n = BoardGrid::SizeForMode(c.mode);
        EXPECT_EQ(n, c.n);
        // A cell is 140 units, so the whole board is scaled to 740: 740/840, about 0.881, for 6
        // cells.
        EXPECT_FLOAT_EQ(ScaleForSize(n), 740.0f / (140.0f * c.n));
        BoardGrid g(n);
        for (int r = 0; r < n; ++r)
            for (int col = 0; col < n; ++col) {
                bool ring = r == 0 || col == 0 || r == n - 1 || col == n - 1;
                EXPECT_EQ(g.At(r, col), ring ? BoardGrid::Blocked : BoardGrid::Empty);
            }
        // Outside reads as a tree, outside writes are dropped.
        EXPECT_EQ(g.At(-1, 2), BoardGrid::Blocked);
        EXPECT_EQ(g.At(2, n), BoardGrid::Blocked);
        EXPECT_FALSE(g.Set(n, 0, BoardGrid::Empty));
        EXPECT_FALSE(g.Set(0, -1, BoardGrid::Empty));
    }
    EXPECT_FLOAT_EQ(ScaleForSize(6), 740.0f / 840.0f);
    EXPECT_FLOAT_EQ(ScaleForSize(9), 740.0f / (3 * 140.0f + 840.0f));
}

// Words must match exactly, case and trailing blanks included: "wolf " gives 0, the code of grass.
// An unknown direction word becomes left.
TEST(BoardRulesTest, WordsToCodesAndDirections) {
    struct {
        const char* word;
        int code;
    } types[] = {{"rabbit", 1}, {"roadblock", 2}, {"home", 3}, {"trap", 4}, {"wolf", 6},
                 {"Rabbit", 0}, {"tree", 0},      {"", 0},     {"wolf ", 0}};
    for (auto t : types) EXPECT_EQ(StrToType(t.word), t.code) << t.word;
    struct {
        const char* word;
        DIRENTION dir;
    } dirs[] = {{"left", DIR_LEFT}, {"right", DIR_RIGHT}, {"up", DIR_UP},
                {"down", DIR_DOWN}, {"Up", DIR_LEFT},     {"", DIR_LEFT}};
    for (auto d : dirs) EXPECT_EQ(StrToDir(d.word), d.dir) << d.word;
}

TEST(BoardRulesTest, CellCentresAndBackOnEveryBoard) {
    // Rows count down from the top while y grows upward, so row 0 of 6 lies at y = 5 * 140 + 70 =
    // 770.
    EXPECT_EQ(PointByCell(6, {0, 0}), BoardPoint(70, 770));
    EXPECT_EQ(PointByCell(6, {5, 5}), BoardPoint(770, 70));
    EXPECT_EQ(PointByCoordinate(6, 2.9f, 1.5f), PointByCell(6, {2, 1}));  // truncation
    for (int n = 6; n <= 9; ++n)
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                BoardPoint p = PointByCell(n, {r, c});
                EXPECT_EQ(CellByPoint(n, p), BoardCell(r, c));
                EXPECT_EQ(CellByPoint(n, {p.x + 69, p.y}), BoardCell(r, c));
                // Half a cell is 70 units, so 71 crosses into the neighbour. In the last column
                // that gives column n, which is off the grid: the result is not clamped to the
                // board.
                EXPECT_EQ(CellByPoint(n, {p.x + 71, p.y}), BoardCell(r, c + 1));
                EXPECT_EQ(CellByPoint(n, {p.x, p.y - 71}), BoardCell(r + 1, c));
            }
    // Far-off points stay far off instead of overflowing.
    BoardCell far = CellByPoint(9, {1e30f, -1e30f});
    // Casting 1e30f straight to int is undefined in C++, so the test asks only that the resulting
    // cell is not on the board.
    EXPECT_FALSE(BoardGrid(9).Inside(far));
    // One call moves the point 280 units, two cells' worth: 100 - 280 = -180. An unknown direction
    // such as 7 leaves the point where it was.
    EXPECT_EQ(NextPoint({100, 100}, DIR_LEFT), BoardPoint(-180, 100));
    EXPECT_EQ(NextPoint({100, 100}, DIR_UP), BoardPoint(100, 380));
    EXPECT_EQ(NextPoint({100, 100}, 7), BoardPoint(100, 100));
}

TEST(BoardRulesTest, SlideStopsAtTreesRoadblocksAndRabbits) {
    struct Case {
        const char* what;
        BoardGrid grid;
        BoardCell from;
        DIRENTION dir;
        BoardCell end;
        int steps;
    } cases[] = {
        {"tree at the row's end", Board({{2, 1, 1}}), {2, 1}, DIR_RIGHT, {2, 4}, 3},
        {"roadblock", Board({{2, 1, 1}, {2, 4, 2}}), {2, 1}, DIR_RIGHT, {2, 3}, 2},
        {"other rabbit", Board({{1, 2, 1}, {4, 2, 1}}), {1, 2}, DIR_DOWN, {3, 2}, 2},
        {"roadblock next door: no move",
         Board({{2, 2, 1}, {2, 1, 2}}),
         {2, 2},
         DIR_LEFT,
         {2, 2},
         0},
        {"runs over a wolf's cell", Board({{1, 1, 1}, {1, 2, 6}}), {1, 1}, DIR_RIGHT, {1, 4}, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Slide moves the rabbit's code within the grid it is given, so the checks below read that
        // same grid. In the roadblock case columns 2 and 3 are free and column 4 is closed, hence
        // the end at column 3 after 2 steps.
        SlideResult r = Slide(c.grid, c.from, c.dir);
        EXPECT_EQ(r.outcome, Arrival::Continue);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.steps, c.steps);
        EXPECT_EQ(c.grid.At(c.end), BoardGrid::Rabbit);
        // With no steps the start is also the end and still holds the rabbit, so it must not be
        // checked for grass.
        if (c.steps) {
            EXPECT_EQ(c.grid.At(c.from), BoardGrid::Empty);
        }
    }
}

TEST(BoardRulesTest, HouseTakesOneRabbitThenStopsTheNext) {
    BoardGrid g = Board({{1, 1, 1}, {1, 4, 3}, {3, 4, 1}});
    SlideResult first = Slide(g, {1, 1}, DIR_RIGHT);
    EXPECT_EQ(first.outcome, Arrival::Home);
    EXPECT_EQ(first.end, BoardCell(1, 4));
    // The filled house reads as a tree, not as a rabbit. That is what halts the second rabbit one
    // row below it, at (2, 4).
    EXPECT_EQ(g.At(1, 4), BoardGrid::Blocked);
    SlideResult second = Slide(g, {3, 4}, DIR_UP);
    EXPECT_EQ(second.outcome, Arrival::Continue);
    EXPECT_EQ(second.end, BoardCell(2, 4));

    // Undo out of the house frees it again.
    EXPECT_TRUE(UndoRabbit(g, {1, 4}, {1, 1}));
    // UndoRabbit returns true when the rabbit leaves a house, and puts the house code back there
    // instead of grass. The caller can use that result to correct its count of rabbits at home.
    EXPECT_EQ(g.At(1, 4), BoardGrid::Home);
    EXPECT_EQ(g.At(1, 1), BoardGrid::Rabbit);
    // An ordinary undo leaves grass behind.
    EXPECT_FALSE(UndoRabbit(g, {2, 4}, {3, 4}));
    EXPECT_EQ(g.At(2, 4), BoardGrid::Empty);
    EXPECT_EQ(g.At(3, 4), BoardGrid::Rabbit);
}

TEST(BoardRulesTest, TrapEndsTheSlideAndHouseOnTheBorderHolds) {
    BoardGrid g = Board({{2, 1, 1}, {2, 3, 4}});
    SlideResult r = Slide(g, {2, 1}, DIR_RIGHT);
    EXPECT_EQ(r.outcome, Arrival::Trap);
    EXPECT_EQ(r.end, BoardCell(2, 3));
    // Unlike a house, the trap keeps its own code after a rabbit has run into it.
    EXPECT_EQ(g.At(2, 3), BoardGrid::Trap);

    // A house that replaced a border tree takes the rabbit; beyond is off-grid.
    BoardGrid h = Board({{2, 1, 1}, {2, 5, 3}});
    EXPECT_EQ(Slide(h, {2, 1}, DIR_RIGHT).outcome, Arrival::Home);
    // A wolf record on the border opens it to rabbits, but off the grid is a
    // tree, so the run ends on the border cell.
    BoardGrid w = Board({{2, 1, 1}, {2, 5, 6}});
    SlideResult edge = Slide(w, {2, 1}, DIR_RIGHT);
    EXPECT_EQ(edge.end, BoardCell(2, 5));
    EXPECT_EQ(edge.outcome, Arrival::Continue);
}

TEST(BoardRulesTest, WolfPatrolsItsLineAndTurnsAtClosedCells) {
    // Interior row, starting right: walks to column 4, back to column 1, ...
    BoardGrid g = Board({{2, 1, 6}});
    BoardCell at{2, 1};
    DIRENTION dir = DIR_RIGHT;
    int expectCols[] = {2, 3, 4, 3, 2, 1, 2};
    for (int col : expectCols) {
        // WolfNextStep only chooses the step, and WolfArrive writes it into the grid. The old cell
        // must still be in `at` for that call so it can be cleared. From column 4 the tree at
        // column 5 turns the wolf, so the next step is already column 3, facing left.
        WolfStep s = WolfNextStep(g, at, dir);
        ASSERT_TRUE(s.moves);
        EXPECT_EQ(s.to, BoardCell(2, col));
        WolfArrive(g, at, s.to);
        EXPECT_EQ(g.At(at), BoardGrid::Empty);
        EXPECT_EQ(g.At(s.to), BoardGrid::Wolf);
        at = s.to;
        dir = s.dir;
    }

    // Closed cells: roadblock, house, trap, tree turn it; grass, rabbit, wolf don't.
    for (int code : {2, 3, 4, 5}) {
        BoardGrid b = Board({{2, 2, 6}, {2, 3, code}});
        // The turn and the step back come from one call: with (2, 3) closed, the wolf heads for
        // (2, 1) at once rather than spending a step on turning.
        WolfStep s = WolfNextStep(b, {2, 2}, DIR_RIGHT);
        EXPECT_TRUE(s.moves);
        EXPECT_EQ(s.dir, DIR_LEFT) << code;
        EXPECT_EQ(s.to, BoardCell(2, 1));
    }
    for (int code : {0, 1, 6}) {
        BoardGrid b = Board({{2, 2, 6}, {2, 3, code}});
        WolfStep s = WolfNextStep(b, {2, 2}, DIR_RIGHT);
        EXPECT_EQ(s.dir, DIR_RIGHT) << code;
        EXPECT_EQ(s.to, BoardCell(2, 3));
    }

    // Closed in on both sides along its axis: stands still, facing as before.
    BoardGrid boxed = Board({{2, 2, 6}, {2, 1, 2}, {2, 3, 4}});
    WolfStep s = WolfNextStep(boxed, {2, 2}, DIR_LEFT);
    // The direction is kept when both neighbours are closed. `to` is then the wolf's own cell, so
    // `moves` is what tells standing still from walking.
    EXPECT_FALSE(s.moves);
    EXPECT_EQ(s.dir, DIR_LEFT);
    EXPECT_EQ(s.to, BoardCell(2, 2));
}

TEST(BoardRulesTest, BoxesShrinkAndTouchingEdgesCount) {
    // The box loses 10 units on the left and right and 30 at the top and bottom: 140 - 20 = 120
    // wide and 140 - 60 = 80 high, still centred on the point. Two such animals therefore touch at
    // up to 120 apart sideways but only 80 apart vertically.
    BoardBox a = AnimalBox({200, 200}, 140, 140);
    EXPECT_FLOAT_EQ(a.x, 140);
    EXPECT_FLOAT_EQ(a.y, 160);
    EXPECT_FLOAT_EQ(a.w, 120);
    EXPECT_FLOAT_EQ(a.h, 80);
    struct {
        float dx, dy;
        bool touch;
    } cases[] = {{120, 0, true},    {120.5f, 0, false}, {0, 80, true},
                 {0, 80.5f, false}, {-119, 79, true},   {140, 0, false}};
    for (auto c : cases) {
        BoardBox b = AnimalBox({200 + c.dx, 200 + c.dy}, 140, 140);
        EXPECT_EQ(BoxesTouch(a, b), c.touch) << c.dx << "," << c.dy;
        // The order of the two boxes must not change the answer.
        EXPECT_EQ(BoxesTouch(b, a), c.touch);
    }
    // A texture too small for the margins has no box at all.
    EXPECT_FALSE(BoxesTouch(a, AnimalBox({200, 200}, 10, 10)));
}

TEST(BoardRulesTest, SwipeThresholdAndAngleSectors) {
    struct {
        BoardPoint to;
        bool move;
    } dist[] = {{{50, 0}, false},  {{50.5f, 0}, true},  {{0, -50}, false},
                {{30, 40}, false}, {{30, 40.5f}, true}, {{0, 0}, false}};
    for (auto d : dist) {
        DIRENTION dir = DIR_UP;
        // The straight-line distance must be more than 50, not equal to it: (30, 40) is exactly 50
        // and fails, while (30, 40.5) is about 50.4 and passes.
        EXPECT_EQ(SwipeDirection({0, 0}, d.to, &dir), d.move) << d.to.x << "," << d.to.y;
    }

    struct {
        float angle;
        DIRENTION dir;
    } sectors[] = {{0, DIR_RIGHT},   {44.99f, DIR_RIGHT}, {45, DIR_UP},    {134.99f, DIR_UP},
                   {135, DIR_LEFT},  {224.99f, DIR_LEFT}, {225, DIR_DOWN}, {314.99f, DIR_DOWN},
                   {315, DIR_RIGHT}, {359.9f, DIR_RIGHT}, {90, DIR_UP},    {270, DIR_DOWN}};
    // Each sector includes its lower bound and excludes its upper one, so 45 is already up. The
    // right sector wraps past zero, from 315 to just under 45.
    for (auto s : sectors) EXPECT_EQ(DirectionForAngle(s.angle), s.dir) << s.angle;

    struct {
        BoardPoint to;
        float angle;
        DIRENTION dir;
    } swipes[] = {{{100, 0}, 0, DIR_RIGHT},          {{0, 100}, 90, DIR_UP},
                  {{-100, 0}, 180, DIR_LEFT},        {{0, -100}, 270, DIR_DOWN},
                  {{100, 99}, 44.71f, DIR_RIGHT},    {{99, 100}, 45.29f, DIR_UP},
                  {{-100, -101}, 225.28f, DIR_DOWN}, {{100, -99}, 315.29f, DIR_RIGHT}};
    for (auto s : swipes) {
        BoardPoint from{400, 400};
        BoardPoint to{from.x + s.to.x, from.y + s.to.y};
        // Angles run anticlockwise from the right, within 0 to 360. For (100, -99) the plain
        // arctangent is -44.71, which becomes 315.29 and so falls in the right sector.
        EXPECT_NEAR(GetAngle(from, to), s.angle, 0.01f) << s.to.x << "," << s.to.y;
        DIRENTION dir = DIR_LEFT;
        ASSERT_TRUE(SwipeDirection(from, to, &dir));
        EXPECT_EQ(dir, s.dir) << s.to.x << "," << s.to.y;
    }
}
