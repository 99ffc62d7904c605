// The desktop program: a window by default, or a headless run of an input script.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "demo_scene.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "engine/platform/offscreen_backend.h"
#include "engine/platform/script_runner.h"
#include "engine/platform/window_backend.h"
#include "engine/render/texture_cache.h"

namespace {

const char kUsage[] =
    "usage: hophome [--window WxH] [--no-vsync] [--frames N]\n"
    "       hophome --headless [--script FILE] [--window WxH] [--frames N]\n";

struct Options {
    bool headless = false;
    std::string script;
    int width = 0, height = 0;
    long frames = 0;
    bool vsync = true;
};

bool parseSize(const char* text, int* w, int* h) {
    char x = 0;
    char tail = 0;
    return std::sscanf(text, "%d%c%d%c", w, &x, h, &tail) == 3 && (x == 'x' || x == 'X') &&
           *w > 0 && *h > 0 && *w <= 16384 && *h <= 16384;
}

// Returns 0 when the options are good, else the exit code (after a message).
int parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "hophome: %s needs %s\n%s", a.c_str(), what, kUsage);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::printf("%s", kUsage);
            return -1;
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
            char* end = nullptr;
            o->frames = std::strtol(v, &end, 10);
            if (*end || o->frames <= 0) {
                std::fprintf(stderr, "hophome: bad frame count '%s'\n%s", v, kUsage);
                return 2;
            }
        } else if (a == "--no-vsync") {
            o->vsync = false;
        } else {
            std::fprintf(stderr, "hophome: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (!o->script.empty() && !o->headless) {
        std::fprintf(stderr, "hophome: --script runs headless; add --headless\n%s", kUsage);
        return 2;
    }
    return 0;
}

void setUpFiles() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({});
#ifdef HOPHOME_RESOURCES_PATH
    files->addSearchPath(HOPHOME_RESOURCES_PATH);
#endif
#ifdef HOPHOME_DEMO_PATH
    files->addSearchPath(HOPHOME_DEMO_PATH);
#endif
}

void setDesign() {
    engine::Director::getInstance()->getView()->setDesignResolutionSize(
        800, 1280, engine::ResolutionPolicy::ExactFit);
}

int runHeadless(const Options& o) {
    // Headless runs are silent and the same every time: the offscreen backend
    // makes loads finish before the frame after their request, and time steps
    // by 1/60 s.
    engine::AudioEngine::getInstance()->setBackend(
        std::unique_ptr<engine::AudioBackend>(new engine::RecordingAudioBackend()));
    const engine::Size size(o.width > 0 ? static_cast<float>(o.width) : 800.0f,
                            o.height > 0 ? static_cast<float>(o.height) : 1280.0f);
    engine::OffscreenBackend backend(size);
    if (!backend.open()) {
        std::fprintf(stderr, "hophome: cannot open the offscreen surface\n");
        return 1;
    }
    setDesign();
    engine::Director::getInstance()->runWithScene(CreateDemoScene());
    engine::HeadlessDriver driver;
    int rc = 0;
    if (!o.script.empty()) {
        std::string error;
        if (!engine::ScriptRunner::runFile(driver, o.script, &error)) {
            std::fprintf(stderr, "hophome: %s: %s\n", o.script.c_str(), error.c_str());
            rc = 1;
        }
    }
    if (o.frames > 0) driver.step(static_cast<int>(o.frames));
    engine::Director::getInstance()->endAllScenes();
    backend.close();
    engine::TextureCache::getInstance()->shutdown();
    return rc;
}

int runWindow(const Options& o) {
    engine::WindowBackend::Options wo;
    wo.windowSize = engine::Size(static_cast<float>(o.width), static_cast<float>(o.height));
    wo.vsync = o.vsync;
    engine::WindowBackend backend(wo);
    if (!backend.open()) {
        std::fprintf(stderr, "hophome: cannot open a window\n");
        return 1;
    }
    setDesign();
    // Until the game's back-key handling is built in, the back key closes the demo.
    engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [&backend](engine::EventKeyboard::KeyCode code, engine::Event*) {
        if (code == engine::EventKeyboard::KeyCode::Back) backend.requestQuit();
    };
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    events->addEventListenerWithFixedPriority(keys, 1);
    engine::Director::getInstance()->runWithScene(CreateDemoScene());
    backend.run(o.frames);
    events->removeEventListener(keys);
    engine::Director::getInstance()->endAllScenes();
    backend.close();
    engine::TextureCache::getInstance()->shutdown();
    engine::AudioEngine::getInstance()->end();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const int bad = parse(argc, argv, &o);
    if (bad < 0) return 0;
    if (bad > 0) return bad;
    setUpFiles();
    return o.headless ? runHeadless(o) : runWindow(o);
}
