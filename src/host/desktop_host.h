// The desktop's stand-in for the phone host: environment in, host commands out.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Backend;
}

// The desktop host's own command-line options.
struct DesktopHostOptions {
    std::string storageDir;   // --storage DIR (relative: to the working directory at start)
    std::string language;     // --language CODE; empty: from the locale (LANG)
    bool verbose = false;     // --verbose: host commands also go to the terminal
    std::string showcaseDir;  // --showcase DIR: showcase downloads served from DIR
    long long clock = -1;     // --clock SECONDS: the game's clock stands there; -1: the system's
};

// DesktopHost plays the part of the phone's host for the desktop program. It
// passes the environment in through the same function the phone's entry point
// calls (storage directory, package name, a user id kept in the storage
// directory, the desktop's language), and it is the sink of every host
// command: one line per command is appended to "host.log" in the private
// storage directory (with --verbose also printed), "exit" asks the program to
// end, "review" is answered with message 2 (param 0) and "@download@" with a
// completion report of result 0 (not downloaded), or with --showcase by
// placing that folder's showcase in "More/" (ShowcaseSource). Answers arrive
// at the start of the next frame, on the game-loop thread, as a phone host's would, and
// are logged too ("answer ..."). It
// never runs a command or opens an address taken from a payload.
// One instance, on the main thread, alive while the game runs.
class DesktopHost {
public:
    static constexpr const char* kPackageName = "org.hophome.game";

    // Usage lines for the options below.
    static const char* Usage();
    // One line or two on each of those options, for --help.
    static const char* Help();
    // Offers argv[i] to the host's options: 1 when it was one (i then points
    // at its last word), 0 when it is not the host's, -1 when it is the host's
    // but its value is missing or bad (error says why).
    static int TakeOption(int argc, char** argv, int& i, DesktopHostOptions& options,
                          std::string& error);
    // $XDG_DATA_HOME/hophome/, else $HOME/.local/share/hophome/, else the
    // account's home directory + "/.local/share/hophome/", else "hophome/" in
    // the working directory; always an absolute path.
    static std::string DefaultStorageDir();
    // The language part of a locale name ("de_DE.UTF-8" gives "de"); "en" for
    // none, "C" and "POSIX".
    static std::string LanguageFromLocale(const char* locale);

    // Puts the resource cipher in and starts loading the game's first
    // pictures (CSceneMgr::Preload), so they decode while the backend opens
    // and the host starts. Call once the search paths are set, before Start.
    static void Preload();

    explicit DesktopHost(DesktopHostOptions options);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Makes the storage directory (with its parents), passes the environment
    // in and becomes the message-box sink. Call before Launch. False (with a
    // message on stderr) when the storage directory cannot be made.
    bool Start();
    // Launches the game (GameApp: view, scene manager with its start-up tasks,
    // first scene) once the backend is open, and makes the game's graphics
    // restore the backend's device-reset step.
    bool Launch(engine::Backend* backend);
    // Going to the background and back (a minimised window).
    void EnterBackground();
    void EnterForeground();

    // True once the game sent "exit": the main loop should end.
    bool ExitRequested() const { return exitRequested_; }
    const std::string& StorageDir() const { return storageDir_; }
    std::string LogPath() const;

private:
    void Log(const std::string& line);
    void OnHostCommand(const std::string& message, const std::string& title);
    void DeliverAnswers();

    DesktopHostOptions options_;
    std::string storageDir_;
    std::string language_;
    std::FILE* log_ = nullptr;
    bool exitRequested_ = false;
    int frameHook_ = 0;
    // Answers due at the next frame: (message id, param) and download addresses.
    std::vector<std::pair<int, int>> messages_;
    std::vector<std::string> downloads_;
};
