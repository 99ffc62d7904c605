// Proving the shipped levels: each one loads, is winnable, has honest
// targets and a stored solution that wins; all of them differ and each mode
// gets harder as it goes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "game/level_sim.h"
#include "game/level_solver.h"

class CIni;

// What the checker learns of one level.
struct LevelFacts {
    int mode = 0;
    int level = 1;  // 1-based
    int n = 0;
    int rabbits = 0, houses = 0, wolves = 0, traps = 0, roadblocks = 0;
    int optimum = -1;          // fewest swipes a late player wins with (PlayerModel)
    int exactOptimum = -1;     // fewest swipes played frame-exact
    int idleCatch = -1;        // frame of the first catch with no input, -1 never
    int tolerance = -1;        // frames every swipe of the stored line may be late
    int freeOptimum = -1;      // fewest swipes if the wolves were not there
    int positions = 0;         // positions reachable (wolves ignored)
    int deadEnds = 0;          // of those, positions with no win left
    int trapMoves = 0;         // swipes from reachable positions into a trap
    int stepTarget = 0;        // the level's "step"
    int timeTarget = 0;        // the level's "time"
    int solutionSwipes = 0;    // the stored solution
    int solutionSeconds = -1;  // its clock at the win (rounded up), -1 if it does not win
    double score = 0.0;        // the difficulty the mode must rise in
    // What the level plays on, one letter each: B a house in the ring of
    // trees, D a decoy house (more houses than rabbits), S a rabbit stopped
    // by another on the way, T a trap some swipe runs into, W wolves that
    // catch the solution played at an even pace, R wolves that force a
    // longer way than the wolf-free optimum.
    std::string features;
    std::string tip;  // the teaching tip the level file gives it, if any
    std::vector<std::string> problems;

    // optimum, extra rabbits, wolves, traps and the share of dead ends,
    // weighted into one figure.
    static double Score(int optimum, int rabbits, int wolves, int traps, int deadEnds,
                        int positions);
};

// LevelCheck reads the four level files and their stored solutions from a
// folder of level sources (the plain-text forms, not the enciphered ones the
// game ships) and checks them. Level files are "<Mode>.txt"; solutions are
// "solutions/<Mode>.txt", a section "level<k>" per level with one record per
// swipe: "rabbit" (board order), "dir" (a direction word) and "wait" (seconds
// after the previous run ended, the level's start for the first).
class LevelCheck {
public:
    // Optimal swipes each mode's levels must lie in.
    static constexpr int kBandLow[LevelReader::kModes] = {1, 4, 6, 8};
    static constexpr int kBandHigh[LevelReader::kModes] = {5, 8, 12, 16};
    // The first level (1-based) of "Easy" that may hold a trap.
    static constexpr int kFirstTrapLevel = 13;

    // Reads a plain-text configuration document; false when the file cannot
    // be read (the document is then empty).
    static bool ReadDocument(const std::string& path, CIni& doc);
    // The stored solution of level (1-based) in a solutions document.
    static std::vector<LevelSwipe> ReadSolution(CIni& doc, int level);
    // The text of one solution section.
    static std::string SolutionText(int level, const std::vector<LevelSwipe>& swipes);
    // A section's targets: the first record carrying "time", the first
    // carrying "step" (0 when absent).
    static void ReadTargets(CSection* section, int* time, int* step);
    // The target time a level gets for a solution whose clock shows seconds.
    static int TimeTargetFor(int seconds, int swipes);
    // A board under all eight symmetries of the square, reduced to the
    // least text: equal for levels that are mirrors or rotations of another.
    static std::string Canonical(const LevelBoard& board);

    // Everything about one level; problems lists each breach found.
    static LevelFacts Examine(int mode, int level, CSection* section,
                              const std::vector<LevelSwipe>& solution);

    struct Report {
        std::vector<LevelFacts> levels;
        std::vector<std::string> problems;  // across levels (sameness, rising)
        bool Ok() const;
    };
    // Checks every level of every mode under dir.
    static Report CheckAll(const std::string& dir);
    static void PrintTable(const Report& report, std::ostream& out);
};
