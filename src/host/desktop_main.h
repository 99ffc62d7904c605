// The desktop program's one way into libhophome.so.
#pragma once

// Runs the desktop program (options as `hophome --help` prints them) and
// returns its exit code. The library exports it beside the host's native
// entry points, and only where the desktop backends are built in, so that
// the `hophome` executable is nothing but a call of it: the game it plays is
// the one the library ships. Main thread; once per process.
extern "C" __attribute__((visibility("default"))) int hophome_desktop_main(int argc, char** argv);
