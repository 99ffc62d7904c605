// The fewest swipes that win a level, found by breadth-first search.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/level_sim.h"

// LevelSolver searches the positions a level can reach. A position is the
// set of cells of the rabbits still out (rabbits are interchangeable, so the
// set is kept sorted and two rabbits swapping places are one position) and
// which houses are taken; its moves are the swipes of every rabbit in every
// direction, slid with BoardRules::Slide, minus those that do not move the
// rabbit or end in a trap.
//
// Explore() ignores the wolves and walks the whole graph: the optimum it
// finds is a lower bound for any play, and the positions from which no win
// is left are the level's dead ends. Solve() adds time: a node is a position
// at a moment (in quanta of LevelTime::kQuantumFrames from the level's start,
// up to a horizon), waiting is a free move to the next quantum while every
// resting rabbit is safe, and a swipe is taken only when LevelClock says the
// run and the resting rabbits survive it. So the solution it returns, played
// as recorded (each swipe after its wait), survives the wolves; among the
// fewest-swipe solutions it is one that wins soonest. The timed search is
// led by the wolf-free graph: it never enters a position with no wolf-free
// win left, nor a moment from which the fewest cells a win still needs to
// run would end past the horizon; and it takes (position, moment) pairs in
// the order of the swipes made plus the wolf-free swipes still needed, then
// of the swipes made, so that each pair is taken once, with the fewest
// swipes it can be reached with, and the first win taken has the fewest.
class LevelSolver {
public:
    struct Exploration {
        bool solvable = false;
        int optimum = -1;   // fewest swipes ignoring the wolves
        int positions = 0;  // positions reachable from the start
        int deadEnds = 0;   // reachable positions with no win left
        int trapMoves = 0;  // swipes from reachable positions that end in a trap
    };
    struct Solution {
        bool solved = false;
        int swipes = -1;
        std::vector<LevelSwipe> steps;  // rabbit indices in board order
        int nodes = 0;                  // (position, moment) pairs visited
        // The frame each swipe is made on, counted from the level's start
        // (Solve) or from the position's frame (SolveFrom).
        std::vector<int> startFrames;
        // The lateness in frames each swipe of the line may have and still
        // win (SolveFrom; Solve's lines are as late as it was asked for).
        int lateFrames = 0;
        // A budget ended the search before it was done: not solved says
        // nothing about whether a win is left.
        bool cutShort = false;
    };
    // A moment of a game in play: the cells of the rabbits still out (any
    // order), which houses are taken (the board's house order; missing
    // entries are free), and the frames since the level was built, which
    // sets where the wolves are.
    struct Position {
        std::vector<BoardCell> rabbits;
        std::vector<bool> housesTaken;
        int frame = 0;
    };

    // Horizons in quanta (0.1 s): a level must be won within it.
    static constexpr int kDefaultHorizon = 600;
    static constexpr int kMaxHorizon = 4000;
    // Frames the in-game hint leaves before the first swipe it shows: the
    // moment a person needs to see the finger and follow it.
    static constexpr int kHintLeadFrames = 30;

    explicit LevelSolver(const LevelBoard& board);

    Exploration Explore() const;
    // Swipes past this many in a line get no more spread (no line is that long).
    static constexpr int kMaxSpreadSwipes = 48;

    // With no wolves on the board, every swipe is made after pauseFrames
    // (a player's pause; time then plays no part). With wolves the waits are
    // whatever survival needs, the first at least one frame after the start.
    // With lateFrames above 0 only lines a late player still wins count: the
    // line returned wins when each of its swipes comes anywhere from 0 to
    // lateFrames frames after its planned moment (PlayerModel), and it is a
    // fewest-swipe line among those.
    // maxSwipes (when not negative) gives up on lines longer than that
    // instead of searching on without a limit.
    Solution Solve(int horizonQuanta = kDefaultHorizon, int pauseFrames = 18, int lateFrames = 0,
                   int maxSwipes = -1) const;
    // A line that wins from a position in play, the in-game hint: the same
    // search as Solve (a fewest-swipe line, the soonest of them), started
    // from `from` with the wolves where from.frame puts them, and no swipe
    // sooner than earliestFrames after it (a person needs a moment to see
    // the answer). The steps name rabbits by their index in from.rabbits;
    // the first wait counts from from.frame. Not solved when no win is left
    // within the horizon (with wolves) or at all (without). The wolf-free
    // graph and the danger tables are built once per solver (the tables grow
    // when a later frame needs more), so a solver kept for a level answers
    // each position with a timed search only.
    // With a budget above 0 the search stops (cutShort) after visiting that
    // many (position, moment) pairs.
    Solution SolveFrom(const Position& from, int earliestFrames, int lateFrames = 0,
                       int horizonQuanta = kDefaultHorizon, int budget = 0) const;
    // Builds now what questions up to frame `frame` need (the wolf-free
    // graph and danger tables that reach that far), so that SolveFrom spends
    // its time on the search alone.
    void Prepare(int frame, int lateFrames = 0) const;

private:
    // A swipe from a position, as the wolf-free walk finds it.
    struct Move {
        uint64_t to;   // the position after the swipe
        uint8_t cell;  // the moving rabbit's cell (row * 9 + column)
        uint8_t dir;
        uint8_t steps;  // cells run
        bool trap;      // the run ends in a trap (not a move of the graph)
    };
    // A swipe between two live positions (their indices in the graph).
    struct Arc {
        int from;
        int to;
        uint8_t cell;
        uint8_t dir;
        uint8_t steps;
    };
    // Position keys pack cells into high bits; mix them before bucketing.
    struct KeyHash {
        size_t operator()(uint64_t k) const {
            k ^= k >> 31;
            k *= 0x7fb5d329728ea185ULL;
            k ^= k >> 27;
            return static_cast<size_t>(k);
        }
    };
    using KeyMap = std::unordered_map<uint64_t, int, KeyHash>;
    // The wolf-free graph of the positions from which a win is left (the
    // live ones), numbered in the order the walk from the start found them,
    // with the swipes between them in both directions: what every timed
    // search walks, so no search works out a swipe again.
    struct Graph {
        Exploration stats;
        KeyMap index;                 // position key -> index
        std::vector<uint64_t> keys;   // by index
        std::vector<int> toWin;       // wolf-free swipes left, by index
        std::vector<int> cellsToWin;  // the fewest cells run on the way to a win, by index
        std::vector<Arc> arcs;        // grouped by their from
        std::vector<int> arcsFrom;    // arcs of position i: [arcsFrom[i], arcsFrom[i + 1])
        std::vector<int> arcsInto;    // indices of the arcs into position i, grouped ...
        std::vector<int> intoFirst;   // ... from intoFirst[i] to intoFirst[i + 1]
    };
    // The wolf-free graph, built once per solver.
    const Graph& graph() const;
    // Where a search begins: the position (its graph index, -1 when no win
    // is left, and its key), the danger tables' quantum its moment 0 is, the
    // frames from the asked frame to that quantum, the first quantum a swipe
    // may be made in, and the rabbits' cells in the order the steps name
    // them.
    struct Start {
        int index = -1;
        uint64_t key = 0;
        int base = 0;
        int shift = 0;
        int earliest = 1;
        int budget = 0;  // (position, moment) pairs a search may visit; 0: no end
        std::vector<BoardCell> cells;
    };
    // The timed search; no line longer than maxSwipes when that is not
    // negative.
    Solution search(int horizon, int pauseFrames, int lateFrames, int maxSwipes,
                    const Start& start) const;
    uint64_t startKey() const;
    Start boardStart() const;
    // False when the position does not fit this level's board.
    bool keyOf(const Position& p, uint64_t* key) const;
    // The live graph index of a position, -1 when it has none.
    int indexOf(uint64_t key) const;
    void movesOf(uint64_t key, std::vector<Move>& out) const;
    // Rabbit cells of a position, and whether house h is taken.
    static int rabbitCount(uint64_t key);
    static int rabbitCell(uint64_t key, int i);
    static bool houseTaken(uint64_t key, int h) { return (key >> h) & 1u; }
    // Sorts cells[0..count) and packs them with the houses taken.
    static uint64_t makeKey(uint32_t houseMask, int* cells, int count);
    std::vector<LevelSwipe> toSwipes(const std::vector<Arc>& moves,
                                     const std::vector<int>& startFrames, const Start& start) const;

    struct Danger;
    // Tables covering at least `base` quanta beyond what a search needs.
    const Danger& danger(int horizon, int lateQ, int base = 0) const;

    const LevelBoard& board_;
    mutable std::map<int, std::shared_ptr<Danger>> danger_;  // the last tables, by lateness
    mutable bool haveGraph_ = false;
    mutable Graph graph_;
};
