// The desktop program's body, built into libhophome.so beside the game: the
// game in a window by default, or a headless run of an input script; it plays
// the phone host's part through DesktopHost.
#include "host/desktop_main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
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
#include "host/command_line.h"
#include "host/demo_scene.h"
#include "host/desktop_host.h"

namespace {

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

void setUpFiles(const DesktopOptions& o) {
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
bool startScenes(const DesktopOptions& o, DesktopHost& host, engine::Backend* backend) {
    if (o.demo) {
        setDesign();
        engine::Director::getInstance()->runWithScene(CreateDemoScene());
        return true;
    }
    if (!host.Start() || !host.Launch(backend)) return false;
    if (o.level) StartLevel(o.launch);
    return true;
}

// The end of a run that could not start: the loads that the early start
// began finish before the program's static objects go.
int fail(engine::Backend* backend) {
    if (backend) backend->close();
    engine::TextureCache::getInstance()->shutdown();
    return 1;
}

int runHeadless(const DesktopOptions& o) {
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
            return fail(nullptr);
        }
        owned.reset(new engine::GlesBackend(size, true));
    } else {
        owned.reset(new engine::OffscreenBackend(size));
    }
    engine::Backend& backend = *owned;
    if (!backend.open()) {
        std::fprintf(stderr, "hophome: cannot open the offscreen surface\n");
        return fail(nullptr);
    }
    DesktopHost host(o.host);
    if (!startScenes(o, host, &backend)) return fail(&backend);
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

int runWindow(const DesktopOptions& o) {
    engine::WindowBackend::Options wo;
    wo.windowSize = engine::Size(static_cast<float>(o.width), static_cast<float>(o.height));
    wo.vsync = o.vsync;
    wo.gles2 = o.gles2;
    engine::WindowBackend backend(wo);
    if (!backend.open()) {
        std::fprintf(stderr, "hophome: cannot open a window: %s; use --headless to run without one\n",
                     backend.openError().c_str());
        return fail(nullptr);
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
    if (!startScenes(o, host, &backend)) return fail(&backend);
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
    DesktopOptions o;
    std::string message;
    const int bad = ParseCommandLine(argc, argv, &o, &message);
    std::fputs(message.c_str(), bad < 0 ? stdout : stderr);
    if (bad < 0) return 0;
    if (bad > 0) return bad;
    setUpFiles(o);
    // The start screen's pictures decode on the loader threads while the
    // backend opens and the game sets up, instead of after.
    if (!o.demo) DesktopHost::Preload();
    return o.headless ? runHeadless(o) : runWindow(o);
}
