// The desktop program's command line: what `hophome`'s options ask for.
#pragma once

#include <string>

#include "game/level_launch.h"
#include "host/desktop_host.h"

// The options of one run of `hophome` (ParseCommandLine fills it).
struct DesktopOptions {
    // The most frames a run may ask for: 10 million frames are 46 hours of game time.
    static constexpr long kMaxFrames = 10000000;
    static constexpr int kMaxSide = 16384;  // pixels, either side of --window

    bool headless = false;
    std::string script;
    int width = 0, height = 0;  // 0: the backend's default
    long frames = 0;            // 0: as many as the run takes
    bool vsync = true;
    bool demo = false;
    bool level = false;
    bool gles2 = false;
    std::string resources;  // --resources DIR: the resource tree instead of the built one
    LevelLaunch launch;
    DesktopHostOptions host;
};

// Reads argv[1..argc-1] into *options; prints nothing. Returns 0 when they
// are good; -1 when the program has answered instead (--help, --version:
// *message holds the answer, for stdout, and the program then ends with 0);
// or the exit code 2 with the reason and the usage in *message (for stderr).
// A bad value (a size beyond kMaxSide, a frame count beyond kMaxFrames or
// overflowing, an unknown mode, level, renderer or language) is refused,
// never cut down to fit.
int ParseCommandLine(int argc, char** argv, DesktopOptions* options, std::string* message);
