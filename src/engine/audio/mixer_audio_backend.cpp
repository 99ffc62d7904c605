/*
 * Plays effects and one music stream through SDL_mixer. Effects are decoded once into effects_ and
 * reused by path, while channels_ links the ids given to callers with the mixer channels they play
 * on. Music keeps its file bytes in musicBytes_ for as long as music_ exists. The constructor
 * alone sets open_, and after end() clears it this object stays closed, so playing again takes a
 * new one.
 */
#include "engine/audio/mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/file_utils.h"

namespace engine {

namespace {
// The most effects that can sound at once; unloadEffect also scans this many channels.
constexpr int kChannels = 16;
}

MixerAudioBackend::MixerAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Opens 44100 Hz stereo with a 1024-sample buffer. On failure the earlier steps are undone
    // here, because end() does nothing while open_ is false.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

const char* MixerAudioBackend::lastError() {
    return SDL_GetError();
}

MixerAudioBackend::~MixerAudioBackend() {
    // Harmless after an explicit end(), which returns at once when the device is already closed.
    end();
}

// Returns the cached chunk, or reads and decodes the file on first use. The chunk belongs to
// effects_, so callers must not free it. Null means a closed device or a failed load.
Mix_Chunk* MixerAudioBackend::loadEffect(const std::string& path) {
    if (!open_) return nullptr;
    auto it = effects_.find(path);
    if (it != effects_.end()) return it->second;
    if (failedEffects_.count(path)) return nullptr;
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(path);
    Mix_Chunk* chunk = nullptr;
    if (!bytes.empty()) {
        // The chunk is decoded completely here, so the bytes may go afterwards.
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    }
    if (chunk) {
        effects_[path] = chunk;
    } else {
        // Unreadable and undecodable files are both remembered, so later plays skip the disk; only
        // a decoding failure is logged here.
        failedEffects_.insert(path);
        if (!bytes.empty())
            Log::error("audio", "cannot decode the sound " + path + ": " + Mix_GetError());
    }
    return chunk;
}

void MixerAudioBackend::preloadEffect(const std::string& path) {
    loadEffect(path);
}

unsigned MixerAudioBackend::playEffect(const std::string& path, bool loop, float /*pitch*/,
                                       float pan, float gain) {
    Mix_Chunk* chunk = loadEffect(path);
    if (!chunk) return 0;
    // Channel -1 asks for any free one, and the call fails when all are busy. The last argument
    // counts repeats, so 0 plays once.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return 0;
    // Gain 0.5 becomes volume 64 of MIX_MAX_VOLUME, 128. It is set on every play because a channel
    // keeps the volume of its previous effect.
    Mix_Volume(channel, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: pan 0 gives 255 on both, pan 0.5 gives left 127 and right
    // 255.
    const Uint8 left = static_cast<Uint8>(255 * std::min(1.0f, 1.0f - pan));
    const Uint8 right = static_cast<Uint8>(255 * std::min(1.0f, 1.0f + pan));
    Mix_SetPanning(channel, left, right);
    // A channel reused by a newer effect must not be stopped through an old id.
    for (auto it = channels_.begin(); it != channels_.end();) {
        if (it->second == channel)
            it = channels_.erase(it);
        else
            ++it;
    }
    // Ids start at 1, leaving 0 free to mean that nothing was started.
    const unsigned id = nextId_++;
    channels_[id] = channel;
    return id;
}

void MixerAudioBackend::stopEffect(unsigned id) {
    auto it = channels_.find(id);
    // Unknown ids, including 0 and those whose channel was reused, are ignored.
    if (it == channels_.end()) return;
    Mix_HaltChannel(it->second);
    channels_.erase(it);
}

void MixerAudioBackend::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
    channels_.clear();
}

void MixerAudioBackend::unloadEffect(const std::string& path) {
    auto it = effects_.find(path);
    if (it == effects_.end()) return;
    // Halting first: freeing a chunk that a channel still plays is undefined.
    for (int c = 0; c < kChannels; ++c)
        if (Mix_GetChunk(c) == it->second) Mix_HaltChannel(c);
    Mix_FreeChunk(it->second);
    effects_.erase(it);
}

bool MixerAudioBackend::loadMusic(const std::string& path) {
    if (!open_) return false;
    // The same music is not read again, which makes a restart after stopBackgroundMusic(false)
    // quick.
    if (music_ && musicPath_ == path) return true;
    // The old stream must go before musicBytes_ is overwritten, since it still reads from that
    // buffer.
    freeMusic();
    musicBytes_ = FileUtils::getInstance()->getDataFromFile(path);
    if (musicBytes_.empty()) return false;
    music_ = Mix_LoadMUS_RW(
        SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size())), 1);
    if (!music_) {
        Log::error("audio", "cannot decode the music " + path + ": " + Mix_GetError());
        musicBytes_.clear();
        return false;
    }
    musicPath_ = path;
    return true;
}

void MixerAudioBackend::freeMusic() {
    if (music_) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    musicBytes_.clear();
    musicPath_.clear();
}

void MixerAudioBackend::preloadBackgroundMusic(const std::string& path) {
    loadMusic(path);
}

void MixerAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    if (!loadMusic(path)) return;
    // Unlike the effect call, this one counts plays, so 1 means once.
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void MixerAudioBackend::stopBackgroundMusic(bool releaseData) {
    if (!open_) return;
    Mix_HaltMusic();
    if (releaseData) freeMusic();
}

void MixerAudioBackend::pauseBackgroundMusic() {
    if (open_) Mix_PauseMusic();
}

void MixerAudioBackend::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
}

bool MixerAudioBackend::isBackgroundMusicPlaying() const {
    // The mixer still reports paused music as playing, hence the extra test.
    return open_ && music_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void MixerAudioBackend::end() {
    if (!open_) return;
    // Playback halts before any chunk is freed, and the mixer closes only after its sounds are
    // gone. Clearing channels_ makes stopEffect ignore old ids from then on.
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& e : effects_) Mix_FreeChunk(e.second);
    effects_.clear();
    channels_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

}  // namespace engine
