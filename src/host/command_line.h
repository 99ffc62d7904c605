// The desktop program's command line.
#pragma once

#include <string>

#include "game/level_launch.h"
#include "host/desktop_host.h"

// What the options of `hophome` ask for (see ParseCommandLine).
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
    bool gles2 = false;     // --renderer gles2
    std::string resources;  // --resources DIR: the resource tree instead of the built one
    LevelLaunch launch;
    DesktopHostOptions host;
};

// Reads argv[1..argc-1] into *options. Returns 0 when they are good, -1 for
// --help (*message then holds the usage, for stdout), or the exit code 2 with
// a one-line reason and the usage in *message (for stderr). A bad value (a
// size beyond kMaxSide, a frame count beyond kMaxFrames or overflowing, an
// unknown mode or level) is refused, never cut down to fit.
int ParseCommandLine(int argc, char** argv, DesktopOptions* options, std::string* message);
