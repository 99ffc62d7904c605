// The desktop program's body, built into libhophome.so beside the game: the
// game in a window by default, or a headless run of an input script; it plays
// the phone host's part through DesktopHost.
#include "host/desktop_main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"
#include "engine/platform/egl_surface.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/gles_backend.h"
#include "engine/platform/headless_driver.h"
#include "engine/platform/offscreen_backend.h"
#include "engine/platform/script_runner.h"
#include "engine/platform/window_backend.h"
#include "engine/render/texture_cache.h"
#include "game/level_launch.h"
#include "host/demo_scene.h"
#include "host/desktop_host.h"

namespace {

const char kUsage[] =
    "usage: hophome [--window WxH] [--no-vsync] [--frames N] [--level MODE:LEVEL] [--renderer R]\n"
    "       hophome --headless [--script FILE] [--window WxH] [--frames N] [--level MODE:LEVEL]\n"
    "               [--renderer R]\n"
    "       hophome --demo [--headless ...]   the engine's demo scene instead of the game\n"
    "       hophome --help | --version\n";

// What --help adds: each option of the program (the host's follow).
const char kOptionHelp[] =
    "  --headless           no window: draw offscreen, play the --script, then end\n"
    "  --script FILE        the input script a headless run plays (lines below)\n"
    "  --window WxH         the window's (or the offscreen surface's) size in pixels\n"
    "  --frames N           end after N frames\n"
    "  --no-vsync           do not wait for the display's refresh\n"
    "  --level MODE:LEVEL   open a level directly, e.g. --level Hard:12 (levels 1 to 25)\n"
    "  --renderer R         sdl (SDL's renderer, the default) or gles2 (the phone's: OpenGL\n"
    "                       ES 2 in the window, or in an offscreen EGL surface headless)\n"
    "  --resources DIR      read the game's resources from DIR instead of the installed tree\n"
    "  (a window rebuilds its render device on SIGUSR1, as a phone that lost its graphics\n"
    "   context does: kill -USR1 PID)\n";

// The dictionaries the build ships, as "de en es fr ru".
const char kLanguages[] = HOPHOME_LANGUAGES;

bool KnownLanguage(const std::string& code) {
    const std::string list = std::string(" ") + kLanguages + " ";
    return !code.empty() && list.find(" " + code + " ") != std::string::npos;
}

void PrintHelp() {
    std::printf("%s%s%s%s  languages: %s\nscript lines (--script FILE):\n%s", kUsage,
                DesktopHost::Usage(), kOptionHelp, DesktopHost::Help(), kLanguages,
                engine::ScriptRunner::syntax());
}

struct Options {
    bool headless = false;
    std::string script;
    int width = 0, height = 0;
    long frames = 0;
    bool vsync = true;
    bool demo = false;
    bool level = false;
    bool gles2 = false;
    std::string resources;  // --resources DIR: the resource tree instead of the built one
    LevelLaunch launch;
    DesktopHostOptions host;
};

// The most frames a run may ask for: 10 million frames are 46 hours of game time.
constexpr long kMaxFrames = 10000000;

// A decimal whole number from text up to stop (or the end, for 0) within
// [low, high]; false for anything else, overflow included. *rest: at stop.
bool parseWhole(const char* text, char stop, long low, long high, long* out, const char** rest) {
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno == ERANGE || v < low || v > high) return false;
    if (stop ? *end != stop : *end != '\0') return false;
    *out = v;
    if (rest) *rest = end;
    return true;
}

bool parseSize(const char* text, int* w, int* h) {
    long width = 0, height = 0;
    const char* rest = nullptr;
    if (!parseWhole(text, 'x', 1, 16384, &width, &rest) &&
        !parseWhole(text, 'X', 1, 16384, &width, &rest))
        return false;
    if (!parseWhole(rest + 1, 0, 1, 16384, &height, nullptr)) return false;
    *w = static_cast<int>(width);
    *h = static_cast<int>(height);
    return true;
}

// Returns 0 when the options are good, else the exit code (after a message).
int parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string hostError;
        const int taken = DesktopHost::TakeOption(argc, argv, i, o->host, hostError);
        if (taken < 0) {
            std::fprintf(stderr, "hophome: %s\n%s%s", hostError.c_str(), kUsage,
                         DesktopHost::Usage());
            return 2;
        }
        if (taken > 0) continue;
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "hophome: %s needs %s\n%s", a.c_str(), what, kUsage);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return -1;
        } else if (a == "--version") {
            std::printf("hophome %s\n", HOPHOME_VERSION);
            return -1;
        } else if (a == "--demo") {
            o->demo = true;
        } else if (a == "--level") {
            const char* v = value("MODE:LEVEL");
            if (!v) return 2;
            std::string error;
            if (!ParseLevelLaunch(v, &o->launch, &error)) {
                std::fprintf(stderr, "hophome: %s\n%s", error.c_str(), kUsage);
                return 2;
            }
            o->level = true;
        } else if (a == "--resources") {
            const char* v = value("a folder");
            if (!v) return 2;
            o->resources = v;
        } else if (a == "--headless") {
            o->headless = true;
        } else if (a == "--script") {
            const char* v = value("a file");
            if (!v) return 2;
            o->script = v;
        } else if (a == "--window") {
            const char* v = value("a size WxH");
            if (!v) return 2;
            if (!parseSize(v, &o->width, &o->height)) {
                std::fprintf(stderr, "hophome: bad window size '%s' (want WxH, e.g. 450x720)\n%s",
                             v, kUsage);
                return 2;
            }
        } else if (a == "--frames") {
            const char* v = value("a count");
            if (!v) return 2;
            if (!parseWhole(v, 0, 1, kMaxFrames, &o->frames, nullptr)) {
                std::fprintf(stderr, "hophome: bad frame count '%s' (1 to %ld)\n%s", v, kMaxFrames,
                             kUsage);
                return 2;
            }
        } else if (a == "--renderer") {
            const char* v = value("sdl or gles2");
            if (!v) return 2;
            if (std::strcmp(v, "sdl") != 0 && std::strcmp(v, "gles2") != 0) {
                std::fprintf(stderr, "hophome: unknown renderer '%s' (sdl or gles2)\n%s", v,
                             kUsage);
                return 2;
            }
            o->gles2 = std::strcmp(v, "gles2") == 0;
        } else if (a == "--no-vsync") {
            o->vsync = false;
        } else {
            std::fprintf(stderr, "hophome: unknown option '%s'\n%s%s", a.c_str(), kUsage,
                         DesktopHost::Usage());
            return 2;
        }
    }
    if (!o->host.language.empty() && !KnownLanguage(o->host.language)) {
        std::fprintf(stderr, "hophome: unknown language '%s' (languages: %s)\n",
                     o->host.language.c_str(), kLanguages);
        return 2;
    }
    if (!o->script.empty() && !o->headless) {
        std::fprintf(stderr, "hophome: --script runs headless; add --headless\n%s", kUsage);
        return 2;
    }
    return 0;
}

// <prefix>/share/hophome/ beside the running program (<prefix>/games/), where
// `cmake --install` puts the resources; empty when the program does not run
// from an installed tree (then the build tree's resources are read).
std::string InstalledDataDir() {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    exe[n] = '\0';
    std::string dir(exe);
    dir.erase(dir.find_last_of('/') + 1);  // <prefix>/games/
    const std::string data = dir + "../share/hophome/";
    struct stat info;
    if (::stat((data + "Resources").c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
    return data;
}

void setUpFiles(const Options& o) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({});
    const std::string installed = InstalledDataDir();
    if (!o.resources.empty())
        files->addSearchPath(o.resources);
    else if (!installed.empty())
        files->addSearchPath(installed + "Resources");
#ifdef HOPHOME_RESOURCES_PATH
    else
        files->addSearchPath(HOPHOME_RESOURCES_PATH);
#endif
    if (!installed.empty()) files->addSearchPath(installed + "demo");
#ifdef HOPHOME_DEMO_PATH
    else
        files->addSearchPath(HOPHOME_DEMO_PATH);
#endif
}

void setDesign() {
    engine::Director::getInstance()->getView()->setDesignResolutionSize(
        800, 1280, engine::ResolutionPolicy::ExactFit);
}

// Shows the first scene: the game through the desktop host (start screen, or
// the level --level names), or the engine's demo. False when the game could
// not start (the reason is already printed).
bool startScenes(const Options& o, DesktopHost& host, engine::Backend* backend) {
    if (o.demo) {
        setDesign();
        engine::Director::getInstance()->runWithScene(CreateDemoScene());
        return true;
    }
    if (!host.Start() || !host.Launch(backend)) return false;
    if (o.level) StartLevel(o.launch);
    return true;
}

int runHeadless(const Options& o) {
    // Headless runs are silent and the same every time: the offscreen backend
    // makes loads finish before the frame after their request, and time steps
    // by 1/60 s.
    engine::AudioEngine::getInstance()->setBackend(
        std::unique_ptr<engine::AudioBackend>(new engine::RecordingAudioBackend()));
    const engine::Size size(o.width > 0 ? static_cast<float>(o.width) : 800.0f,
                            o.height > 0 ? static_cast<float>(o.height) : 1280.0f);
    // The phone's renderer draws into an offscreen EGL surface; SDL's into a
    // software surface.
    engine::EglSurface egl;
    std::unique_ptr<engine::Backend> owned;
    if (o.gles2) {
        std::string error;
        if (!egl.open(static_cast<int>(size.width), static_cast<int>(size.height), &error)) {
            std::fprintf(stderr, "hophome: no offscreen OpenGL ES 2 surface: %s\n", error.c_str());
            return 1;
        }
        owned.reset(new engine::GlesBackend(size, true));
    } else {
        owned.reset(new engine::OffscreenBackend(size));
    }
    engine::Backend& backend = *owned;
    if (!backend.open()) {
        std::fprintf(stderr, "hophome: cannot open the offscreen surface\n");
        return 1;
    }
    DesktopHost host(o.host);
    if (!startScenes(o, host, &backend)) {
        backend.close();
        return 1;
    }
    engine::HeadlessDriver driver;
    int rc = 0;
    if (!o.script.empty()) {
        std::string error;
        if (!engine::ScriptRunner::runFile(driver, o.script, &error)) {
            std::fprintf(stderr, "hophome: %s: %s\n", o.script.c_str(), error.c_str());
            rc = 1;
        }
    }
    // Without a script or a frame count, one frame runs the start-up and the
    // first scene, then the program ends.
    const long frames = o.frames > 0 ? o.frames : (o.script.empty() ? 1 : 0);
    for (long f = 0; f < frames && !host.ExitRequested(); ++f) driver.step(1);
    engine::Director::getInstance()->endAllScenes();
    backend.close();
    engine::TextureCache::getInstance()->shutdown();
    return rc;
}

// Set by SIGUSR1: the window throws its render device away at the next frame
// and makes a new one, so the game's restore path (what a phone runs after it
// lost its graphics context) can be tried on a desktop: `kill -USR1 PID`.
volatile std::sig_atomic_t g_rebuildDevice = 0;

extern "C" void OnRebuildSignal(int) {
    g_rebuildDevice = 1;
}

int runWindow(const Options& o) {
    engine::WindowBackend::Options wo;
    wo.windowSize = engine::Size(static_cast<float>(o.width), static_cast<float>(o.height));
    wo.vsync = o.vsync;
    wo.gles2 = o.gles2;
    engine::WindowBackend backend(wo);
    if (!backend.open()) {
        std::fprintf(stderr,
                     "hophome: cannot open a window: %s; use --headless to run without one\n",
                     backend.openError().c_str());
        return 1;
    }
    engine::Director* director = engine::Director::getInstance();
    engine::EventDispatcher* events = director->getEventDispatcher();
    engine::EventListenerKeyboard* keys = nullptr;
    DesktopHost host(o.host);
    if (o.demo) {
        // The demo has no back-key handling of its own: the back key closes it.
        keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [&backend](engine::EventKeyboard::KeyCode code, engine::Event*) {
            if (code == engine::EventKeyboard::KeyCode::Back) backend.requestQuit();
        };
        events->addEventListenerWithFixedPriority(keys, 1);
    }
    if (!startScenes(o, host, &backend)) {
        backend.close();
        return 1;
    }
    if (!o.demo) {
        backend.setBackgroundHook([&host](bool inBackground) {
            if (inBackground)
                host.EnterBackground();
            else
                host.EnterForeground();
        });
    }
    struct sigaction rebuild = {};
    rebuild.sa_handler = OnRebuildSignal;
    sigemptyset(&rebuild.sa_mask);
    struct sigaction before = {};
    ::sigaction(SIGUSR1, &rebuild, &before);
    // The game asks its host to end it ("exit" from the main menu's back key).
    const int exitHook = director->addFrameStartHook([&] {
        if (host.ExitRequested()) backend.requestQuit();
        if (g_rebuildDevice) {
            g_rebuildDevice = 0;
            backend.rebuildDevice();
        }
    });
    backend.run(o.frames);
    ::sigaction(SIGUSR1, &before, nullptr);
    director->removeFrameStartHook(exitHook);
    if (keys) events->removeEventListener(keys);
    director->endAllScenes();
    backend.close();
    engine::TextureCache::getInstance()->shutdown();
    engine::AudioEngine::getInstance()->end();
    return 0;
}

}  // namespace

int hophome_desktop_main(int argc, char** argv) {
    Options o;
    const int bad = parse(argc, argv, &o);
    if (bad < 0) return 0;
    if (bad > 0) return bad;
    setUpFiles(o);
    return o.headless ? runHeadless(o) : runWindow(o);
}
