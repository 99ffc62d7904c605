// A silent audio device that remembers what it was asked.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

// RecordingAudioBackend plays nothing and keeps every call, in order, with its
// arguments, so headless runs stay silent and tests can read what the game
// asked for. Effect ids count up from 1. Music state (playing, paused) follows
// the calls as a real device's would.
class RecordingAudioBackend : public AudioBackend {
public:
    struct Call {
        std::string op;    // the method name, e.g. "playEffect"
        std::string path;  // empty for calls without a file
        bool loop = false;
        float pitch = 0, pan = 0, gain = 0;
        unsigned id = 0;  // the id returned (playEffect) or passed (stopEffect)
    };

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& path) override;
    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying_ && !musicPaused_; }
    void end() override;

private:
    void record(const char* op, const std::string& path = std::string());

    std::vector<Call> calls_;
    unsigned nextId_ = 1;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
};

}  // namespace engine
