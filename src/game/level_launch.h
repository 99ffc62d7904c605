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

// Loads every sprite sheet the resource list "res.txt" names, as the loading
// splash does (its "resource" section, then the section of the device
// language, or "en" when there is none), but synchronously, so that the
// level can be shown on the very next frame. Returns the number of sheets
// requested; a missing list loads nothing.
int LoadLevelSheets();

// Starts a level directly: loads the sheets, sets the shared mode and round
// and asks the scene manager for the play scene. Call it once the
// application has launched; the play scene replaces the start screen before
// that screen's first frame, and leaving the level goes on through the normal
// scene flow.
void StartLevel(const LevelLaunch& launch);
