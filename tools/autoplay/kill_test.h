// The kill test: the win loop killed with SIGKILL at random moments.
#pragma once

#include <string>

struct KillTestOptions {
    int kills = 50;
    unsigned seed = 1;
    std::string work;       // a directory of its own (emptied first)
    std::string self;       // the program run as "wins" children: this one, or --children
    std::string levelsDir;  // passed on to the children
};

// Runs the win loop (RunWins) in child processes on one storage directory
// and kills each with SIGKILL after a random time: mostly while it plays and
// saves, sometimes during its launch. After every kill the save on disk must
// load and hold every level a child reported saved before it was killed, and
// the next child's launch must load exactly that progress or more. When all
// levels are won the test goes on with a fresh storage directory. Prints one
// line of figures (kills, losses, saves seen, ...) and returns 0 only with no
// loss and no child failure.
int RunKillTest(const KillTestOptions& options);
