/*
 * Sound requests pass through the player's switches before reaching the engine. Creating the
 * singleton preloads the effects and subscribes to the music switch, whose changes arrive in
 * TurnMusic. PlayMusic and TurnMusic share the remembered file name, while the named effect
 * methods all go through PlaySoundFx and its table of last start times.
 */
#include "app/audio.h"

#include "data/fund.h"
#include "data/options.h"
#include "engine/audio/audio_engine.h"

namespace {
constexpr uint32_t kEffectQuietMs = 1000;
}

CAudio* CAudio::Instance() {
    static CAudio ins;
    return &ins;
}

CAudio::CAudio() : clock_(fund::GetTickCount) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    for (const char* file : {"ButtonClick.mp3", "falling.mp3", "success.mp3", "wolf.mp3"})
        audio->preloadEffect(file);
    CGOptions::Instance()->SetMusicListener([this](bool on) { TurnMusic(on); });
}

CAudio::~CAudio() {
    // The listener captured this, so it must be gone before the object is.
    CGOptions::Instance()->SetMusicListener(nullptr);
    engine::AudioEngine::getInstance()->end();
}

void CAudio::SetClock(Clock clock) {
    clock_ = clock ? clock : fund::GetTickCount;
}

void CAudio::PlayMusic(const char* file, bool loop) {
    // Stored before the switch is checked, so music asked for while switched off can start once
    // TurnMusic(true) arrives.
    music_ = file ? file : "";
    if (CGOptions::Instance()->GetMusic())
        engine::AudioEngine::getInstance()->playBackgroundMusic(music_, loop);
}

void CAudio::StartMusic() {
    PlayMusic("background.mp3", true);
}

void CAudio::TurnMusic(bool on) {
    if (!on) {
        engine::AudioEngine::getInstance()->stopBackgroundMusic(false);
    } else if (!music_.empty()) {
        // PlayMusic assigns to music_, so it gets a pointer into a copy rather than into the
        // string being overwritten.
        const std::string music = music_;
        PlayMusic(music.c_str(), true);
    }
}

unsigned CAudio::PlaySoundFx(const char* file, bool loop) {
    if (!file || !CGOptions::Instance()->GetSoundFx()) return 0;
    const uint32_t now = clock_();
    auto it = lastStart_.find(file);
    if (it == lastStart_.end()) {
        lastStart_.emplace(file, now);
    } else {
        // Modulo 2^32, a start at 4294967000 and a call at 200 are 496 ms apart, so the call is
        // refused; a clock set back from 5000 to 4000 gives 4294966296, so the effect plays.
        if (static_cast<uint32_t>(now - it->second) <= kEffectQuietMs) return 0;
        it->second = now;
    }
    return engine::AudioEngine::getInstance()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

unsigned CAudio::ButtonClick() {
    return PlaySoundFx("ButtonClick.mp3", false);
}
unsigned CAudio::falling() {
    return PlaySoundFx("falling.mp3", false);
}
unsigned CAudio::wolf() {
    return PlaySoundFx("wolf.mp3", false);
}
unsigned CAudio::success() {
    return PlaySoundFx("success.mp3", false);
}

void CAudio::Pause() {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopAllEffects();
    audio->pauseBackgroundMusic();
}

void CAudio::Resume() {
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

namespace audio_testing {

void StartNewRun() {
    CAudio* audio = CAudio::Instance();
    audio->music_.clear();
    audio->lastStart_.clear();
    audio->SetClock(nullptr);
}

}  // namespace audio_testing
