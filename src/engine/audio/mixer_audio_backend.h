// The audio device over SDL2_mixer.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

// MixerAudioBackend plays effects on mixer channels and one background music
// stream. It opens the audio device on construction; when that fails (no sound
// device) every call is a silent no-op and isOpen() is false. Files are read
// whole (through FileUtils, so enciphered names decipher) and decoded by the
// mixer: WAV, OGG and MP3. Pitch is accepted and ignored (the mixer has no
// resampling per channel); pan and gain map to channel panning and volume.
class MixerAudioBackend : public AudioBackend {
public:
    MixerAudioBackend();
    ~MixerAudioBackend() override;

    bool isOpen() const { return open_; }
    // Why the last device could not be opened (SDL's own words).
    static const char* lastError();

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
    bool isBackgroundMusicPlaying() const override;
    void end() override;

private:
    Mix_Chunk* loadEffect(const std::string& path);
    bool loadMusic(const std::string& path);
    void freeMusic();

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> effects_;
    // Effects that did not decode: told once, not at every play.
    std::set<std::string> failedEffects_;
    std::map<unsigned, int> channels_;  // effect id -> mixer channel
    unsigned nextId_ = 1;
    // The music stream reads its bytes lazily, so they stay alive with it.
    std::string musicPath_;
    std::vector<unsigned char> musicBytes_;
    _Mix_Music* music_ = nullptr;
};

}  // namespace engine
