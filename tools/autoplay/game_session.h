// The real game, launched headless in this process for a player that is a program.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "engine/platform/headless_driver.h"
#include "engine/platform/offscreen_backend.h"
#include "host/desktop_host.h"

// GameSession launches the game as the desktop program does with --headless
// (the desktop host on a storage directory, the offscreen backend, the built
// resources, silent audio) and hands out the driver that steps its frames at
// 1/60 s. Play time is counted on the session's own clock (frames stepped),
// so a run depends on nothing but its input. One per process: the game's
// singletons live for the process.
class GameSession {
public:
    GameSession(const std::string& storageDir, const std::string& language);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Starts the host and launches the game; false (with a message on
    // stderr) when either fails.
    bool Launch();

    engine::HeadlessDriver& Driver() { return driver_; }
    engine::OffscreenBackend& Backend() { return backend_; }
    DesktopHost& Host() { return host_; }
    // The save file the game writes.
    const std::string& SavePath() const;
    // Simulated seconds since launch.
    double Seconds() const;

private:
    engine::OffscreenBackend backend_;
    DesktopHost host_;
    engine::HeadlessDriver driver_;
    bool launched_ = false;
};

// What a save file on disk holds, read with the game's own record readers
// into records of its own (the game's state is not touched).
struct SaveProbe {
    bool exists = false;
    bool loads = false;  // version, progress and statistics all complete
    std::set<int> won;   // mode * 25 + round of every level recorded as won
    int radishes = 0;

    static SaveProbe Read(const std::string& path);
    static int Key(int mode, int round) { return mode * 25 + round; }
    static std::string Name(int key);  // "Easy 3" for key 2
};
