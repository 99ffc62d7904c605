// The desktop's direct level start: "--level MODE:LEVEL".
#pragma once

#include <string>

// What a "--level" argument names: the mode (0..3) and the round (0..24,
// the level number minus one).
struct LevelLaunch {
    int mode = 0;
    int round = 0;
};

// Parses "MODE:LEVEL" where MODE is "Easy", "Normal", "Hard" or "Crazy" (any
// letter case) and LEVEL is 1 to 25 in decimal, e.g. "Hard:12" gives mode 2,
// round 11. On failure returns false and puts a one-line message for the
// user into *error (when given); *out is then unchanged.
bool ParseLevelLaunch(const std::string& arg, LevelLaunch* out, std::string* error);
