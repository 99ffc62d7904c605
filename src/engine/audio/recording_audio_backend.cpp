/*
 * Logs each backend call in calls_ instead of making sound. Most methods go through record and
 * then fill in any extra argument on the entry just added. Two flags follow the music calls, so
 * isBackgroundMusicPlaying gives a believable answer without a device.
 */
#include "engine/audio/recording_audio_backend.h"

namespace engine {

void RecordingAudioBackend::record(const char* op, const std::string& path) {
    Call c;
    c.op = op;
    c.path = path;
    calls_.push_back(c);
}

void RecordingAudioBackend::preloadEffect(const std::string& path) {
    record("preloadEffect", path);
}

unsigned RecordingAudioBackend::playEffect(const std::string& path, bool loop, float pitch,
                                           float pan, float gain) {
    // Builds the entry itself, because it has more fields to fill than record takes.
    Call c;
    c.op = "playEffect";
    c.path = path;
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    c.id = nextId_++;
    calls_.push_back(c);
    return c.id;
}

void RecordingAudioBackend::stopEffect(unsigned id) {
    record("stopEffect");
    // back() is the entry that record has just pushed, so the list cannot be empty here.
    calls_.back().id = id;
}

void RecordingAudioBackend::stopAllEffects() {
    record("stopAllEffects");
}
void RecordingAudioBackend::unloadEffect(const std::string& path) {
    record("unloadEffect", path);
}

void RecordingAudioBackend::preloadBackgroundMusic(const std::string& path) {
    record("preloadBackgroundMusic", path);
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    record("playBackgroundMusic", path);
    calls_.back().loop = loop;
    musicPlaying_ = true;
    musicPaused_ = false;
}

void RecordingAudioBackend::stopBackgroundMusic(bool releaseData) {
    record("stopBackgroundMusic");
    // The loop field doubles as the releaseData flag for this operation.
    calls_.back().loop = releaseData;
    musicPlaying_ = false;
    musicPaused_ = false;
}

void RecordingAudioBackend::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Pausing without music is logged but changes no state.
    if (musicPlaying_) musicPaused_ = true;
}

void RecordingAudioBackend::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    musicPaused_ = false;
}

void RecordingAudioBackend::end() {
    record("end");
    // The log and the id counter survive, so calls made before the end can still be read.
    musicPlaying_ = musicPaused_ = false;
}

}  // namespace engine
