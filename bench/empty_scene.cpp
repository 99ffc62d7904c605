// The empty-scene process the start-up benchmark measures the game against:
// the same engine and libraries, the same headless backend, one frame of an
// empty scene, then a clean exit. Not a benchmark itself.
#include <cstdlib>
#include <memory>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/offscreen_backend.h"
#include "engine/render/texture_cache.h"

int main() {
    engine::AudioEngine::getInstance()->setBackend(
        std::unique_ptr<engine::AudioBackend>(new engine::RecordingAudioBackend()));
    engine::OffscreenBackend backend;
    if (!backend.open()) return 1;
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(engine::Scene::create());
    director->drawScene(1.0f / 60);
    director->endAllScenes();
    backend.close();
    engine::TextureCache::getInstance()->shutdown();
    return 0;
}
