// The audio engine over the recording backend and over the real mixer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/audio/audio_engine.h"
#include "engine/audio/mixer_audio_backend.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/platform/file_utils.h"
#include "log_capture.h"

using namespace engine;

namespace {

const std::string kData = std::string(HOPHOME_SOURCE_DIR) + "/tests/engine/data";

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance()->setSearchPaths({kData}); }
    // The engine and the file utils are singletons, so the backend and search paths set by one
    // test would otherwise leak into the next.
    void TearDown() override {
        AudioEngine::getInstance()->setBackend(nullptr);
        FileUtils::getInstance()->setSearchPaths({});
    }
};

TEST_F(AudioTest, RecordingBackendKeepsEveryCallWithResolvedNames) {
    // The raw pointer is kept for reading the calls later; the engine takes ownership through the
    // unique_ptr below.
    auto* rec = new RecordingAudioBackend();
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setBackend(std::unique_ptr<AudioBackend>(rec));
    audio->preloadEffect("tone.mp3");
    const unsigned a = audio->playEffect("tone.mp3", true, 1.5f, -0.5f, 0.25f);
    const unsigned b = audio->playEffect("missing.mp3");
    audio->playBackgroundMusic("tone.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopAllEffects();
    audio->stopBackgroundMusic();
    audio->end();

    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    const auto& calls = rec->calls();
    // One entry for each of the nine commands, in call order: preload 0, effects 1 and 2, music
    // play 3, pause 4, resume 5, stop effects 6, stop music 7, end 8. The isBackgroundMusicPlaying
    // queries add none. The assert stops the test before an index could run past the end.
    ASSERT_EQ(calls.size(), 9u);
    const std::string full = kData + "/tone.mp3";
    EXPECT_EQ(calls[0].op, "preloadEffect");
    EXPECT_EQ(calls[0].path, full);
    EXPECT_EQ(calls[1].op, "playEffect");
    EXPECT_TRUE(calls[1].loop);
    EXPECT_FLOAT_EQ(calls[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(calls[1].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[1].gain, 0.25f);
    EXPECT_EQ(calls[1].id, a);
    EXPECT_EQ(calls[2].path, "missing.mp3") << "an unresolved name is passed on as given";
    EXPECT_EQ(calls[3].op, "playBackgroundMusic");
    EXPECT_TRUE(calls[3].loop);
    EXPECT_EQ(calls[6].op, "stopAllEffects");
    EXPECT_EQ(calls[8].op, "end");
}

TEST_F(AudioTest, MixerPlaysMp3EffectsAndMusicOnTheDummyDriver) {
    auto* mixer = new MixerAudioBackend();
    if (!mixer->isOpen()) {
        // The engine does not own the mixer yet, so skipping has to delete it by hand.
        delete mixer;
        GTEST_SKIP() << "no audio device";
    }
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setBackend(std::unique_ptr<AudioBackend>(mixer));
    audio->preloadEffect("tone.mp3");
    const unsigned id = audio->playEffect("tone.mp3", false, 1.0f, 0.3f, 0.8f);
    EXPECT_NE(id, 0u);
    // With the mixer a file that cannot be found gives id 0, while a started effect has a nonzero
    // id.
    EXPECT_EQ(audio->playEffect("missing.mp3"), 0u);
    audio->stopEffect(id);
    audio->playBackgroundMusic("tone.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopAllEffects();
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->end();
    // After end the engine opens a fresh device on the next call.
    EXPECT_NE(audio->getBackend(), nullptr);
}

}  // namespace

TEST_F(AudioTest, WithoutAnAudioDeviceTheGamePlaysOnSilentlyAndSaysSo) {
    // A driver that does not exist stands for a machine (or a phone host)
    // with no audio device SDL can open.
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, which may invalidate the pointer getenv returned. An empty copy could
    // mean unset or set to nothing, so the restore below tests old instead.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioEngine* audio = AudioEngine::getInstance();
    // Drops the current backend, so that the next call has to open one under the bad driver name.
    audio->setBackend(nullptr);
    enginetest::LogCapture log;
    audio->playEffect("tone.mp3");
    auto* recording = dynamic_cast<RecordingAudioBackend*>(audio->getBackend());
    // The variable is restored before the asserts, because a failed ASSERT returns from the test
    // at once and would leave the bad driver set for later tests.
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(recording, nullptr);
    ASSERT_FALSE(recording->calls().empty());
    // The call that caused the fallback is itself recorded, not lost while the backend is being
    // chosen.
    EXPECT_EQ(recording->calls()[0].op, "playEffect");
    EXPECT_EQ(log.count({"warning: audio: no audio device", "silent recording backend"}), 1u);
}
