/*
 * Checks how CAudio turns game requests into device calls, using a recording backend in place of
 * real sound and a millisecond clock held in g_now. The tests move g_now, ask for effects or
 * music, and then read either the returned handle, where 0 means refused, or the list of calls the
 * device recorded. CAudio, CGOptions and the engine are shared by the whole process, so the
 * fixture starts a new run of both modules before and after each test.
 */
#include "app/audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/kept_state.h"
#include "data/options.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/platform/file_utils.h"

namespace {

uint32_t g_now = 0;
uint32_t FakeClock() {
    return g_now;
}

// A silent device and a clock the test moves; the switches start on.
class Audio : public testing::Test {
protected:
    void SetUp() override {
        options_testing::StartNewRun();
        audio_testing::StartNewRun();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        // The backend is handed over to the engine below, so this plain pointer does not own it
        // and is good only while the engine keeps that backend.
        device = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        engine::FileUtils::getInstance()->setWritablePath(testing::TempDir());
        // The directory is one the fixture does not create, so no options saved by an earlier run
        // decide the switches.
        CGOptions::Instance()->SetFileName("no-such-dir/options.dat");
        CGOptions::Instance()->Load();
        audio = CAudio::Instance();
        audio->SetClock(FakeClock);
        // Comes last, so that calls made during the setup do not show up in Ops().
        device->clearCalls();
    }
    void TearDown() override {
        audio_testing::StartNewRun();
        options_testing::StartNewRun();
    }
    const kept::SearchPaths paths_;

    // Reduces each recorded call to "op file", without the directory. A call with no path keeps
    // the space after its name, as in "stopAllEffects ".
    std::vector<std::string> Ops() const {
        std::vector<std::string> ops;
        for (const auto& c : device->calls()) {
            const auto slash = c.path.rfind('/');
            ops.push_back(c.op + " " +
                          (slash == std::string::npos ? c.path : c.path.substr(slash + 1)));
        }
        return ops;
    }

    engine::RecordingAudioBackend* device = nullptr;
    CAudio* audio = nullptr;
};

TEST_F(Audio, TurningMusicOnBeforeAnyMusicDoesNothing) {
    audio->TurnMusic(true);
    EXPECT_TRUE(Ops().empty());
}

TEST_F(Audio, SameEffectStartsAtMostOncePerSecond) {
    // Times are milliseconds after the first click; the base is chosen near
    // the 32-bit wrap so the arithmetic is checked across it.
    const uint32_t base = 0xFFFFFE00u;
    // The base lies 512 below 2^32, so base + 1001 wraps to 489 while the unsigned difference is
    // still 1001. Exactly 1000 ms is still refused; 2100 plays because the last start was at 1001.
    struct Step {
        uint32_t at;
        bool plays;
    } steps[] = {
        {0, true}, {200, false}, {1000, false}, {1001, true}, {1500, false}, {2100, true},
    };
    for (const auto& s : steps) {
        g_now = base + s.at;
        EXPECT_EQ(audio->ButtonClick() != 0, s.plays) << s.at << " ms";
    }
    // A refused call does not extend the quiet period: 1100 ms after a start
    // plays although a refused call came 200 ms before it.
    g_now = base + 3000;
    EXPECT_NE(audio->falling(), 0u);
    g_now = base + 3900;
    EXPECT_EQ(audio->falling(), 0u);
    g_now = base + 4100;
    EXPECT_NE(audio->falling(), 0u);
}

TEST_F(Audio, DifferentEffectsDoNotThrottleEachOther) {
    g_now = 50000;
    EXPECT_NE(audio->success(), 0u);
    EXPECT_NE(audio->wolf(), 0u);
    EXPECT_EQ(audio->success(), 0u);
}

TEST_F(Audio, ClockSetBackDoesNotSilenceAnEffect) {
    g_now = 9000000;
    EXPECT_NE(audio->PlaySoundFx("x.mp3", false), 0u);
    g_now = 9000000 - 3600 * 1000;  // one hour back
    // Plays, and becomes the new reference: the call 10 ms later is refused.
    EXPECT_NE(audio->PlaySoundFx("x.mp3", false), 0u);
    g_now += 10;
    EXPECT_EQ(audio->PlaySoundFx("x.mp3", false), 0u);
}

TEST_F(Audio, EffectsOffPlayNothingAndLeaveTheThrottleAlone) {
    g_now = 70000;
    // A toggle flips the switch, so this turns effects off only because the fixture starts with
    // them on.
    CGOptions::Instance()->ToggleSoundFx();
    EXPECT_EQ(audio->PlaySoundFx("y.mp3", false), 0u);
    CGOptions::Instance()->ToggleSoundFx();
    g_now += 10;
    EXPECT_NE(audio->PlaySoundFx("y.mp3", false), 0u) << "the refused call left no entry";
    EXPECT_EQ(Ops(), (std::vector<std::string>{"playEffect y.mp3"}));
}

TEST_F(Audio, MusicFollowsTheSwitchAndIsRemembered) {
    CGOptions::Instance()->ToggleMusic();  // off
    device->clearCalls();
    audio->StartMusic();
    EXPECT_EQ(audio->GetMusic(), "background.mp3");
    EXPECT_TRUE(Ops().empty());
    CGOptions::Instance()->ToggleMusic();  // on: the remembered music starts
    CGOptions::Instance()->ToggleMusic();  // off: it stops
    // Pause and Resume reach the device even while the music switch is off, hence the last two
    // entries below.
    audio->Pause();
    audio->Resume();
    EXPECT_EQ(Ops(), (std::vector<std::string>{"playBackgroundMusic background.mp3",
                                               "stopBackgroundMusic ", "stopAllEffects ",
                                               "pauseBackgroundMusic ", "resumeBackgroundMusic "}));
    EXPECT_TRUE(device->calls()[0].loop);
    CGOptions::Instance()->ToggleMusic();
}

}  // namespace
