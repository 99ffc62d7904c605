// What the audio engine asks of a sound device.
#pragma once

#include <string>

namespace engine {

// AudioBackend is the device behind AudioEngine: a real mixer, or a silent one
// that only records. File names arrive already resolved to full paths (or as
// given when the file search found nothing, which a real device then fails to
// load). Effect ids are chosen by the backend; 0 means "not started".
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void preloadEffect(const std::string& path) = 0;
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void unloadEffect(const std::string& path) = 0;

    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    // releaseData drops the decoded music as well; false keeps it for a quick restart.
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;

    // Releases every sound and the device.
    virtual void end() = 0;
};

}  // namespace engine
