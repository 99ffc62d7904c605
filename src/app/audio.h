// Music and sound effects, as the player's switches allow.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace audio_testing {
// For tests only: no music remembered, no effect heard yet, the real clock.
void StartNewRun();
}  // namespace audio_testing

// CAudio is the single entry point for sound. It plays the looping background
// music and the short effects through the engine's audio, asks CGOptions at
// each call whether music or effects are on, remembers the music last asked
// for so that switching music back on restarts it, and starts each effect at
// most once a second. From its creation it follows the music switch
// (CGOptions::SetMusicListener). Game-loop thread only.
class CAudio {
public:
    // Milliseconds as an unsigned 32-bit count that wraps.
    using Clock = uint32_t (*)();

    static CAudio* Instance();
    ~CAudio();

    // Remembers file as the music; plays it when music is switched on.
    void PlayMusic(const char* file, bool loop);
    // "background.mp3", looping.
    void StartMusic();
    // true: restarts the remembered music from its beginning (nothing when
    // there is none); false: stops the music, keeping its data loaded.
    void TurnMusic(bool on);

    // Starts an effect unless effects are off or the same file started 1000 ms
    // ago or less; returns the engine's effect id, or 0 when nothing started.
    // A refused call does not extend the quiet period. When the clock goes
    // backwards (set back, or the 32-bit count wrapped) the effect plays: the
    // time since its last start is measured by unsigned subtraction.
    unsigned PlaySoundFx(const char* file, bool loop);
    unsigned ButtonClick();
    unsigned falling();
    unsigned wolf();
    unsigned success();

    // Stops all effects and pauses the music (the application goes to the background).
    void Pause();
    // Resumes the music.
    void Resume();

    std::string GetMusic() const { return music_; }
    // For tests: the clock the throttle reads (fund::GetTickCount by default).
    void SetClock(Clock clock);

private:
    friend void audio_testing::StartNewRun();
    CAudio();

    std::string music_;
    std::map<std::string, uint32_t> lastStart_;
    Clock clock_;
};
