// The positions on which the hint's answer time is measured.
#pragma once

#include <cstdint>
#include <vector>

#include "game/level_sim.h"
#include "game/level_solver.h"

// HintProbes lists moments of play of one level to ask the solver from, as
// the in-game hint would be asked: every position the stored solution passes
// through, at the frame it gets there, then the positions of seeded random
// players (random rabbits, directions and pauses of up to 3 s, trap runs
// mostly avoided) at the moments they rest after a run and the moments they
// swipe, until `count` more are listed or the walks give no new ones. Every
// moment listed is one a player can reach: the walks are played against the
// wolves with PlaySwipes and stop at a catch, a trap or the win. The same
// level and seed give the same list.
std::vector<LevelSolver::Position> HintProbes(const LevelBoard& board,
                                              const std::vector<LevelSwipe>& solution, int count,
                                              uint32_t seed = 1);
