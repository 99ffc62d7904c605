// The positions on which the hint's answer time is measured.
#pragma once

#include <cstdint>
#include <vector>

#include "game/level_sim.h"
#include "game/level_solver.h"

// One moment of play to ask the hint from: the position, and how a player
// gets there: the swipes from the level's start, each after its wait, then
// `pause` frames more after the last run ends (after the start when there
// are none), so that at.frame is that moment's frame.
struct HintProbe {
    enum Kind {
        StoredLine,  // the stored solution, on time
        LateLine,    // the stored solution with every swipe late
        Walk,        // a random player's
        Followed,    // on the line of a hint asked on a walk
    };
    static constexpr int kKinds = 4;
    static const char* KindName(Kind k);

    Kind kind = StoredLine;
    LevelSolver::Position at;
    std::vector<int> rabbits;  // the board order of each of at.rabbits
    std::vector<LevelSwipe> line;
    int pause = 0;

    // The probe's line, then the pause, then an answer asked here (whose
    // steps name rabbits by their index in at.rabbits), each of the answer's
    // swipes `late` frames after its planned moment: the whole game, from the
    // level's start, of a player who follows the answer. Empty when the
    // answer names a rabbit that is not out.
    std::vector<LevelSwipe> LineWith(const LevelSolver::Solution& answer, int late = 0) const;
};

// HintProbes lists moments of play of one level to ask the hint from, as
// players meet them:
// - every position the stored solution passes through, at the moment of its
//   next swipe, played on time and with every swipe half and all of
//   PlayerModel::kLateFrames late (as long as the late line survives);
// - seeded random players (random rabbits and directions, so mostly wrong
//   swipes, trap runs mostly avoided, and pauses of up to 3 s), at the
//   moments they rest after a run and the moments they swipe;
// - with a solver, the hint (LevelHint::Answer) asked on every twelfth of
//   those moments and followed: the positions its line passes through, at
//   the moments it plans its swipes;
// until `count` of the last two kinds are listed or the walks give no new
// ones. Every moment listed is one a player reaches: its swipes and pause
// are played against the wolves with PlaySwipes, and a line caught or
// trapped on the way is left there. The same level, seed and solver give
// the same list.
std::vector<HintProbe> HintProbes(const LevelBoard& board, const std::vector<LevelSwipe>& solution,
                                  int count, uint32_t seed = 1,
                                  const LevelSolver* solver = nullptr);
