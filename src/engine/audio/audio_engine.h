// The engine's one entry point for background music and sound effects.
#pragma once

#include <memory>
#include <string>

namespace engine {

class AudioBackend;

// AudioEngine resolves sound names through the file search and hands them to
// its backend: the SDL2_mixer device by default, or whatever the host installed
// with setBackend (the silent recording backend headless and in tests).
//
// Lifetime: the singleton lives for the process. end() shuts the device down;
// a later call opens a fresh default device again, so a shut-down engine never
// crashes a caller that still holds a sound to play. Main thread only.
class AudioEngine {
public:
    static AudioEngine* getInstance();

    // Replaces the device (the old one is ended first). Null restores the default.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // The current device, opening the default one when there is none.
    AudioBackend* getBackend();

    void preloadEffect(const std::string& file);
    // Starts an effect; pitch 1 is unchanged, pan -1 (left) to 1 (right), gain
    // 0 to 1. Returns an id for stopEffect, 0 when nothing was started.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void unloadEffect(const std::string& file);

    void preloadBackgroundMusic(const std::string& file);
    // Replaces any music that plays; loop repeats it for ever.
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();

    // Stops everything and closes the device.
    void end();

private:
    AudioEngine() = default;
    std::string resolve(const std::string& file) const;

    std::unique_ptr<AudioBackend> backend_;
};

}  // namespace engine
