// One frame of game logic (actions, wolves, collision test) on the largest
// board, the real play scene's frame drawn, and the collision test alone,
// all under a counting allocator: a steady play frame makes no allocation.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "app/gdata.h"
#include "app/scene_callback.h"
#include "data/crypt.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/offscreen_backend.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "game/game_layer.h"
#include "game/level_launch.h"
#include "game/level_reader.h"
#include "game/play_scene.h"
#include "game/rabbit.h"

// Every allocation of the program passes here, so a benchmark can tell how
// many a piece of code made.
namespace {
std::atomic<long> g_allocations{0};
}

// Kept out of line: inlined into a delete expression, GCC would pair the
// malloc it sees with the caller's delete and warn of a mismatch.
__attribute__((noinline)) void* countedAlloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void countedFree(void* p) noexcept {
    std::free(p);
}

void* operator new(std::size_t size) {
    return countedAlloc(size);
}
void* operator new[](std::size_t size) {
    return countedAlloc(size);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedFree(p);
}

namespace {

// 9 x 9 board: four wolves along rows 1, 3, 5, 7, four down columns 1, 3, 5,
// 7, and three rabbits off every wolf's line, so the game never ends.
const char* const kLevel =
    "level1 {\n"
    "x=1,y=1,type=wolf,dir=right\nx=3,y=7,type=wolf,dir=left\n"
    "x=5,y=2,type=wolf,dir=right\nx=7,y=6,type=wolf,dir=left\n"
    "x=1,y=3,type=wolf,dir=down\nx=7,y=5,type=wolf,dir=up\n"
    "x=4,y=1,type=wolf,dir=down,speed=1.5\nx=2,y=7,type=wolf,dir=up,speed=0.7\n"
    "x=2,y=2,type=rabbit\nx=4,y=4,type=rabbit\nx=6,y=6,type=rabbit\n"
    "}\n";

void setUpResources() {
    static bool done = false;
    if (done) return;
    done = true;
    char pattern[] = "/tmp/hophome-bench-XXXXXX";
    std::string dir = std::string(mkdtemp(pattern)) + "/";
    Crypt::InstallResourceCipher();
    engine::FileUtils::getInstance()->addSearchPath(dir, true);
    std::string text(kLevel);
    const std::vector<unsigned char> out =
        Crypt::EncipherResource(text.data(), static_cast<int>(text.size()));
    std::ofstream(dir + LevelReader::FileName(3) + ".cpt", std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));

    std::vector<unsigned char> pixels(140 * 140 * 4, 255);
    auto* texture = new engine::Texture2D();
    texture->initWithData(pixels.data(), engine::Texture2D::PixelFormat::RGBA8888, 140, 140,
                          engine::Size(140, 140));
    for (const char* name : {"rabbit_l_1.png", "rabbit_l_2.png", "wolf_l_1.png", "wolf_l_2.png",
                             "wolf_l_3.png", "tree1.png", "house.png"}) {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::create(texture, engine::Rect(0, 0, 140, 140)), name);
    }
    texture->release();
}

// A running scene holding the board of mode 3 ("Crazy"), level 1.
GameLayer* startBoard() {
    setUpResources();
    engine::Director* director = engine::Director::getInstance();
    director->endAllScenes();
    director->setRenderer(nullptr);
    CGData::Instance()->SetMode(3);
    CGData::Instance()->SetRound(0);
    engine::Scene* scene = engine::Scene::create();
    GameLayer* board = GameLayer::create();
    scene->addChild(board);
    director->runWithScene(scene);
    director->drawScene(1.0f / 60.0f);
    engine::AutoreleasePool::getInstance()->clear();
    return board;
}

// Frames enough for every wolf to have stepped both ways along its line, so
// what a direction's first step makes once is behind the count.
constexpr int kWarmUpFrames = 8 * 60;

// Frames of the running scene, timed once warm, with the allocations each
// made on average (allocs_per_frame).
void timeSteadyFrames(benchmark::State& state) {
    engine::Director* director = engine::Director::getInstance();
    for (int i = 0; i < kWarmUpFrames; ++i) director->drawScene(1.0f / 60.0f);
    const long allocations = g_allocations.load();
    for (auto _ : state) director->drawScene(1.0f / 60.0f);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - allocations),
                           benchmark::Counter::kAvgIterations);
}

void BM_GameFrame(benchmark::State& state) {
    GameLayer* board = startBoard();
    engine::Director* director = engine::Director::getInstance();
    timeSteadyFrames(state);
    if (board->GetGameOverCount() != 0) state.SkipWithError("a wolf caught a rabbit");
    state.counters["rabbits"] = static_cast<double>(board->GetRabbits().size());
    state.counters["wolves"] = static_cast<double>(board->GetWolves().size());
    director->endAllScenes();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

struct NoNextScene final : CSceneCallBack {
    void OnSceneEnd(engine::Scene*, SceneCode, int) override {}
};

// A steady frame of the real play scene, drawn: Crazy 25 (9 x 9, four
// rabbits, four wolves on patrol) with the shipped sheets, the whole frame
// queued, ordered and rasterized onto the offscreen surface. It must not
// touch the heap.
void BM_PlayFrame_Drawn(benchmark::State& state) {
    Crypt::InstallResourceCipher();
    engine::FileUtils::getInstance()->setSearchPaths(
        {std::string(HOPHOME_BINARY_DIR) + "/Resources"});
    engine::OffscreenBackend backend;
    if (!backend.open()) {
        state.SkipWithError("no offscreen surface");
        return;
    }
    backend.getSdlRenderer()->setRasterizeEachFrame(true);
    engine::Director* director = engine::Director::getInstance();
    director->endAllScenes();
    director->getView()->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::ExactFit);
    if (LoadLevelSheets() == 0) state.SkipWithError("no sprite sheets: build the resources first");
    CGData::Instance()->SetMode(3);
    CGData::Instance()->SetRound(24);
    static NoNextScene callback;
    auto* scene = new CPlayScene(&callback);
    director->runWithScene(scene);
    scene->release();
    timeSteadyFrames(state);
    director->endAllScenes();
    backend.close();
}
BENCHMARK(BM_PlayFrame_Drawn)->Unit(benchmark::kMillisecond)->UseRealTime();

// The per-frame test of every rabbit against every wolf, alone: it must not
// touch the heap.
void BM_CollisionTest(benchmark::State& state) {
    GameLayer* board = startBoard();
    const std::vector<Rabbit*>& rabbits = board->GetRabbits();
    long allocations = g_allocations.load();
    for (auto _ : state)
        for (Rabbit* rabbit : rabbits) rabbit->update(1.0f / 60.0f);
    long made = g_allocations.load() - allocations;
    state.counters["allocs"] = static_cast<double>(made);
    if (made != 0) state.SkipWithError("the collision test allocated");
    engine::Director::getInstance()->endAllScenes();
}
BENCHMARK(BM_CollisionTest)->Unit(benchmark::kNanosecond);

// The same frame with an empty scene: the director's own share.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Director* director = engine::Director::getInstance();
    director->endAllScenes();
    director->setRenderer(nullptr);
    director->runWithScene(engine::Scene::create());
    for (auto _ : state) director->drawScene(1.0f / 60.0f);
    director->endAllScenes();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
