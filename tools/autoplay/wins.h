// The win loop: the game playing its stored solutions one level after another.
#pragma once

#include <string>

// Launches the game on storageDir and wins levels in order until every level
// is won: each time the first level the loaded progress lacks, opened as
// "--level" opens it, played from its stored solution (levelsDir holds the
// level sources) until its result scene shows. Writes one line to stdout per
// event, flushed at once, for a driver that may kill the process at any
// moment:
//   start save=PATH loaded=0|1 won=K,K,...   what the launch loaded
//   saved K                                  the save on disk now holds K won
//   unrecorded K                             won, but the save lacks it
//   all won
// K is mode * 25 + round. Returns the exit code: 0 once all are won, 1 when
// a level could not be won or the save on disk does not load.
int RunWins(const std::string& storageDir, const std::string& levelsDir);
