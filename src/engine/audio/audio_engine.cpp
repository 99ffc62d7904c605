/*
 * Forwards sound requests to one backend, which is created on demand. Every sound and music call
 * goes through getBackend, so whichever comes first opens the device. Calls that take a file name
 * pass it through resolve on the way. setBackend and end work on backend_ directly and open
 * nothing.
 */
#include "engine/audio/audio_engine.h"

#include "engine/audio/audio_backend.h"
#ifdef HOPHOME_MIXER
#include "engine/audio/mixer_audio_backend.h"
#endif
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/log.h"
#include "engine/platform/file_utils.h"

namespace engine {

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

// A null backend just leaves backend_ empty, and the next getBackend call then picks the default.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) backend_->end();
    backend_ = std::move(backend);
}

AudioBackend* AudioEngine::getBackend() {
    if (backend_) return backend_.get();
#ifdef HOPHOME_MIXER
    std::unique_ptr<MixerAudioBackend> mixer(new MixerAudioBackend());
    // The mixer is kept only if its device opened; otherwise the local pointer destroys it on
    // leaving the function.
    if (mixer->isOpen()) {
        backend_ = std::move(mixer);
        return backend_.get();
    }
    const std::string why = MixerAudioBackend::lastError();
#else
    const std::string why = "this build has no audio output";
#endif
    // No audio device (a server, a phone host without SDL's audio): the game
    // plays on in silence, and what it asked for is still recorded.
    Log::warning("audio",
                 "no audio device (" + why + "): sounds go to the silent recording backend");
    // The fallback stays installed, even through end(), so the warning is not repeated at each
    // sound and the device is not tried again until setBackend replaces it.
    backend_.reset(new RecordingAudioBackend());
    return backend_.get();
}

std::string AudioEngine::resolve(const std::string& file) const {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    // A name the search does not find is passed on unchanged, so the backend still learns what was
    // asked for.
    return path.empty() ? file : path;
}

void AudioEngine::preloadEffect(const std::string& file) {
    getBackend()->preloadEffect(resolve(file));
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                 float gain) {
    return getBackend()->playEffect(resolve(file), loop, pitch, pan, gain);
}

void AudioEngine::stopEffect(unsigned id) {
    getBackend()->stopEffect(id);
}
void AudioEngine::stopAllEffects() {
    getBackend()->stopAllEffects();
}
void AudioEngine::unloadEffect(const std::string& file) {
    // Resolves the name just as preloadEffect and playEffect do, because the backend finds a
    // loaded sound by its path.
    getBackend()->unloadEffect(resolve(file));
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    getBackend()->preloadBackgroundMusic(resolve(file));
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    getBackend()->playBackgroundMusic(resolve(file), loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    getBackend()->stopBackgroundMusic(releaseData);
}
void AudioEngine::pauseBackgroundMusic() {
    getBackend()->pauseBackgroundMusic();
}
void AudioEngine::resumeBackgroundMusic() {
    getBackend()->resumeBackgroundMusic();
}
// Not const, since asking may open the device.
bool AudioEngine::isBackgroundMusicPlaying() {
    return getBackend()->isBackgroundMusicPlaying();
}

void AudioEngine::end() {
    // Without a backend there is nothing to shut down, and going through getBackend here would
    // open a device only to close it.
    if (!backend_) return;
    backend_->end();
    // A recording backend keeps its log for the test that installed it; a real
    // device is released so the next use opens a fresh one.
#ifdef HOPHOME_MIXER
    if (dynamic_cast<MixerAudioBackend*>(backend_.get())) backend_.reset();
#endif
}

}  // namespace engine
