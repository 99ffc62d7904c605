// Candidate boards for a mode and a band of optimal swipes.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/level_check.h"

// A generated level: its records (as level-file lines, pieces first and the
// wolves last, so each wolf's first step sees the finished board), what the
// checker learns of it and its solution.
struct Candidate {
    std::string records;
    LevelFacts facts;
    std::vector<LevelSwipe> solution;
    bool wolvesMatter = false;  // the wolf-free way of playing it gets caught
};

// LevelGenerator draws random boards for a mode (its size, and pieces in the
// numbers the mode's difficulty calls for), solves each and keeps those whose
// optimum falls in the band asked for. A kept board must use what it shows:
// its traps are reachable by some swipe, and with wolves the play that would
// win without them is caught, so the wolves change what the player must do.
class LevelGenerator {
public:
    LevelGenerator(int mode, uint32_t seed) : mode_(mode), rng_(seed) {}

    // Up to count candidates with an optimum in [low, high]; traps allowed or
    // not; gives up after `attempts` boards.
    std::vector<Candidate> Generate(int low, int high, int count, bool traps, int attempts);

    // Examines a level's records as the checker would and fills in the
    // solution (the fewest-swipe line a late player still wins, at most
    // maxSwipes when that is not negative); false when there is none.
    static bool Evaluate(int mode, const std::string& records, Candidate* out, int maxSwipes = -1);

    // What a repair of a level must keep: its difficulty between its
    // neighbours' and, when its wolves mattered, wolves that still do.
    struct RepairGoal {
        double minScore = 0.0;
        double maxScore = 1e9;
        double score = 0.0;  // the level's old difficulty, to stay near
        bool wolvesMatter = false;
    };
    // Mends a level that fails the player model with the designer's tools
    // only: wolves' speeds, cells and directions and rabbits' cells, a few
    // changes at a time, fewer first. Fills out with the best candidate
    // found within `attempts` tries (nearest the old difficulty) and
    // returns the number of changes made, or -1 when none passed.
    int Repair(const std::string& records, const RepairGoal& goal, int attempts, Candidate* out);

    // A whole section: the targets record, then the records.
    static std::string SectionText(const std::string& name, const Candidate& c);

    // One piece of a drawn board.
    struct Piece {
        int row, col;
        const char* type;
        int dir = 0;
        float speed = 1.0f;
    };

    // A level's pieces, read from its records.
    static std::vector<Piece> PiecesOf(const std::string& records);

private:
    // One of the repair's changes, applied to a copy.
    std::vector<Piece> nudge(const std::vector<Piece>& pieces);
    // Whether a board passes what one level must (the player model included).
    bool passes(const std::string& records, const RepairGoal& goal, Candidate* out);
    std::vector<Piece> drawBoard(int low, int high, bool traps);
    // Moves, adds or removes one piece (never a wolf's record order).
    std::vector<Piece> mutate(const std::vector<Piece>& pieces);
    // Climbs towards an optimum of at least low by small changes, keeping
    // every step winnable (wolves ignored, so the climb stays cheap).
    std::vector<Piece> climb(std::vector<Piece> pieces, int low, int high, int tries);
    static std::string text(const std::vector<Piece>& pieces);
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    int mode_;
    std::mt19937 rng_;
};
