// Drawing: the per-frame cost of a busy scene on the window and offscreen
// backends and on the GLES2 renderer in an offscreen EGL surface, beside the
// game's own 9-cell play scene on the window. (Loading is load_bench's, on
// the shipped sheets.)
//
// The window benchmark needs a display; without one the program runs itself
// again under xvfb-run (software GL), as CI and scripts/bench.sh have none.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/gdata.h"
#include "app/scene_callback.h"
#include "data/crypt.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/egl_surface.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/gles_backend.h"
#include "engine/platform/offscreen_backend.h"
#include "engine/platform/window_backend.h"
#include "engine/render/image.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "game/level_launch.h"
#include "game/play_scene.h"

namespace {

using namespace engine;

constexpr int kSheetSide = 1024;
constexpr int kSprites = 150;

// A sheet-like picture: rounded shapes with soft edges on transparency, some
// texture in their fill (so it compresses as real art does, not as flat colour).
Image makeSheet(int seed) {
    std::vector<unsigned char> px(static_cast<size_t>(kSheetSide) * kSheetSide * 4, 0);
    unsigned state = 2166136261u ^ static_cast<unsigned>(seed);
    for (int cell = 0; cell < 64; ++cell) {
        const int cx = (cell % 8) * 128 + 64, cy = (cell / 8) * 128 + 64;
        const int r = 40 + (cell * 7 + seed) % 20;
        for (int y = cy - 62; y < cy + 62; ++y)
            for (int x = cx - 62; x < cx + 62; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 > r * r) continue;
                state = state * 1664525u + 1013904223u;
                unsigned char* p = &px[(static_cast<size_t>(y) * kSheetSide + x) * 4];
                p[0] = static_cast<unsigned char>((x * 3 + seed * 40) ^ (state >> 29));
                p[1] = static_cast<unsigned char>((y * 2 + cell * 9) ^ (state >> 30));
                p[2] = static_cast<unsigned char>(128 + ((x + y) & 63));
                p[3] = static_cast<unsigned char>(d2 > (r - 3) * (r - 3) ? 128 : 255);
            }
    }
    Image image;
    image.initWithRawData(px.data(), kSheetSide, kSheetSide, 32);
    return image;
}

// The play scene's load: a full-screen background and 150 sprites cut from
// one 1024 x 1024 sheet, scaled as the board scales them.
void buildBusyScene() {
    Director* director = Director::getInstance();
    director->endAllScenes();
    director->getView()->setDesignResolutionSize(800, 1280, ResolutionPolicy::ExactFit);
    static RefPtr<Texture2D> background, sheet;
    if (!background) {
        std::vector<unsigned char> bg(800 * 1280 * 3);
        for (size_t i = 0; i < bg.size(); ++i) bg[i] = static_cast<unsigned char>((i * 31) >> 8);
        background = new Texture2D();
        background->release();
        background->initWithData(bg.data(), Texture2D::PixelFormat::RGB888, 800, 1280,
                                 Size(800, 1280));
        sheet = new Texture2D();
        sheet->release();
        sheet->initWithImage(makeSheet(3));
    }
    Scene* scene = Scene::create();
    Sprite* bg = Sprite::createWithTexture(background.get());
    bg->setPosition(400, 640);
    scene->addChild(bg);
    for (int i = 0; i < kSprites; ++i) {
        const int cell = i % 64;
        Sprite* s = Sprite::createWithTexture(
            sheet.get(), Rect((cell % 8) * 128.0f, (cell / 8) * 128.0f, 128, 128));
        s->setPosition(60.0f + (i % 10) * 75.0f, 120.0f + (i / 10) * 70.0f);
        s->setScale(0.9f);
        scene->addChild(s, i % 3);
    }
    director->runWithScene(scene);
    AutoreleasePool::getInstance()->clear();
}

// Frames of the scene that build() runs, drawn on an 800 x 1280 window
// without vsync.
template <class Build>
void drawOnWindow(benchmark::State& state, Build build) {
    WindowBackend::Options options;
    options.windowSize = Size(800, 1280);
    options.vsync = false;
    WindowBackend backend(options);
    if (!backend.open()) {
        state.SkipWithError("no window (no display?)");
        return;
    }
    build();
    Director* director = Director::getInstance();
    for (int i = 0; i < 10; ++i) director->drawScene(1.0f / 60);  // uploads, warm caches
    for (auto _ : state) {
        backend.pollEvents();
        director->drawScene(1.0f / 60);
    }
    state.SetLabel(backend.getDeviceName());
    director->endAllScenes();
    backend.close();
}

void BM_DrawBusyScene_Window(benchmark::State& state) {
    drawOnWindow(state, buildBusyScene);
}
BENCHMARK(BM_DrawBusyScene_Window)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the window itself costs: an empty scene, so a frame is the clear and
// the present alone. Reported beside the busy scene, not a target.
void BM_EmptyFrame_Window(benchmark::State& state) {
    drawOnWindow(state, [] {
        Director* director = Director::getInstance();
        director->endAllScenes();
        director->runWithScene(Scene::create());
        AutoreleasePool::getInstance()->clear();
    });
}
BENCHMARK(BM_EmptyFrame_Window)->Unit(benchmark::kMillisecond)->UseRealTime();

struct NoNextScene final : CSceneCallBack {
    void OnSceneEnd(Scene*, SceneCode, int) override {}
};

// The game's busiest board, Crazy level 25 (9 x 9 cells, four rabbits, four
// wolves on patrol) with the shipped art, frames as the player sees them:
// what the synthetic busy scene stands in for. Reported, not a target.
void BM_DrawPlayScene_Window(benchmark::State& state) {
    Crypt::InstallResourceCipher();
    FileUtils::getInstance()->addSearchPath(std::string(HOPHOME_BINARY_DIR) + "/Resources/");
    static NoNextScene callback;
    bool sheets = true;
    drawOnWindow(state, [&] {
        Director* director = Director::getInstance();
        director->endAllScenes();
        director->getView()->setDesignResolutionSize(800, 1280, ResolutionPolicy::ExactFit);
        sheets = LoadLevelSheets() > 0;
        CGData::Instance()->SetMode(3);
        CGData::Instance()->SetRound(24);
        auto* scene = new CPlayScene(&callback);
        director->runWithScene(scene);
        scene->release();
        AutoreleasePool::getInstance()->clear();
    });
    if (!sheets) state.SkipWithError("no sprite sheets: build the resources first");
}
BENCHMARK(BM_DrawPlayScene_Window)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawBusyScene_Offscreen(benchmark::State& state) {
    OffscreenBackend backend(Size(800, 1280));
    if (!backend.open()) {
        state.SkipWithError("no offscreen surface");
        return;
    }
    backend.getSdlRenderer()->setRasterizeEachFrame(true);
    buildBusyScene();
    Director* director = Director::getInstance();
    director->drawScene(1.0f / 60);
    for (auto _ : state) director->drawScene(1.0f / 60);
    director->endAllScenes();
    backend.close();
}
BENCHMARK(BM_DrawBusyScene_Offscreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same busy scene drawn by the phone's renderer (GLES2) into an offscreen
// EGL surface (Mesa's llvmpipe here, a software rasterizer like the SDL one
// above); glFinish makes each frame's drawing count in its own time.
void BM_DrawBusyScene_Gles2(benchmark::State& state) {
    EglSurface surface;
    std::string error;
    if (!surface.open(800, 1280, &error)) {
        state.SkipWithError(("no offscreen EGL surface: " + error).c_str());
        return;
    }
    GlesBackend backend(Size(800, 1280));
    if (!backend.open()) {
        state.SkipWithError("the EGL context cannot run the GLES2 renderer");
        return;
    }
    buildBusyScene();
    Director* director = Director::getInstance();
    director->drawScene(1.0f / 60);
    glFinish();
    for (auto _ : state) {
        director->drawScene(1.0f / 60);
        glFinish();
    }
    state.SetLabel(surface.rendererName());
    director->endAllScenes();
    backend.close();
}
BENCHMARK(BM_DrawBusyScene_Gles2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("HOPHOME_BENCH_UNDER_XVFB")) {
        // Run again under a virtual display; fall through when xvfb-run is missing.
        setenv("HOPHOME_BENCH_UNDER_XVFB", "1", 1);
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                   const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1024x1400x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
    }
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!Director::getInstance()->getView())
        Director::getInstance()->setView(View::create("bench"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TextureCache::getInstance()->shutdown();
    return 0;
}
