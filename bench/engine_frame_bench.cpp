// Cost of one headless frame (no drawing) with many nodes running move actions.
#include <benchmark/benchmark.h>

#include "engine/action/composite_actions.h"
#include "engine/action/interval_actions.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"

namespace {

using namespace engine;

// A running scene with `count` nodes, each shuttling one cell back and forth
// (0.8 s a way, as the wolves do) when `moving`.
void buildScene(int count, bool moving) {
    Director* director = Director::getInstance();
    director->endAllScenes();
    if (!director->getView()) {
        View* view = View::create("bench");
        view->setDesignResolutionSize(800, 1280, ResolutionPolicy::ExactFit);
        director->setView(view);
    }
    director->setRenderer(nullptr);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    for (int i = 0; i < count; ++i) {
        Node* node = Node::create();
        node->setPosition(static_cast<float>(i % 40) * 20, static_cast<float>(i / 40) * 50);
        scene->addChild(node);
        if (moving)
            node->runAction(RepeatForever::create(Sequence::create(
                MoveBy::create(0.8f, Vec2(140, 0)), MoveBy::create(0.8f, Vec2(-140, 0)))));
    }
    AutoreleasePool::getInstance()->clear();
}

constexpr int kNodes = 1000;

void runFrames(benchmark::State& state, bool moving) {
    const int count = kNodes;
    buildScene(count, moving);
    Director* director = Director::getInstance();
    for (auto _ : state) director->drawScene(1.0f / 60.0f);
    state.counters["nodes"] = count;
    director->endAllScenes();
}

void BM_Frame_MovingNodes(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_Frame_MovingNodes)->Unit(benchmark::kMicrosecond);

// The same scene standing still: what a frame costs without actions.
void BM_Frame_IdleNodes(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_Frame_IdleNodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
