// The soak: the whole game played with random input, its invariants checked every frame.
#pragma once

#include <string>

struct SoakOptions {
    unsigned seed = 1;
    double minutes = 1.0;   // simulated minutes of play
    std::string storage;    // empty: a fresh directory under /tmp, removed afterwards
    std::string levelsDir;  // the level sources, for the stored solutions
    bool trace = false;     // print every action as it is made
};

// Launches the game on a fresh storage directory in a language the seed
// picks and plays it from the start screen for the given simulated time:
// taps on the buttons and items on screen and anywhere, swipes on rabbits
// and anywhere, back keys, undo, level choices in the picker, stored
// solutions played (sometimes interrupted) so that the run gets through the
// modes, going to the background and back, and render-device resets. At the
// start of every frame it checks what must always hold: the board's grid
// codes match its pieces, the home count lies between 0 and the rabbits,
// a level has at most one outcome, a win shows its result only once the save
// on disk holds it, and the save on disk always loads and never loses a won
// level. The same seed plays the same game, frame for frame. Prints one line
// of figures, or the first failure with its seed and the command that
// replays it; returns 0 only when nothing failed.
int RunSoak(const SoakOptions& options);
