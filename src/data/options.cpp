#include "data/options.h"

#include <cstdio>
#include <utility>

#include "data/atomic_file.h"
#include "engine/platform/file_utils.h"

CGOptions* CGOptions::Instance() {
    static CGOptions data;
    return &data;
}

CGOptions::CGOptions() {
    SetFileName("options.dat");
    Load();
}

void CGOptions::SetFileName(const char* name) {
    fileName_ = engine::FileUtils::getInstance()->getWritablePath() + (name ? name : "");
}

bool CGOptions::Load() {
    music_ = true;
    soundFx_ = true;
    if (fileName_.empty()) return false;
    std::FILE* file = std::fopen(fileName_.c_str(), "rb");
    if (!file) return false;
    const int music = std::fgetc(file);
    const int soundFx = music == EOF ? EOF : std::fgetc(file);
    std::fclose(file);
    if (music == EOF || soundFx == EOF) return false;
    music_ = (music & 1) != 0;
    soundFx_ = (soundFx & 1) != 0;
    return true;
}

bool CGOptions::Save() {
    if (!changed_ || fileName_.empty()) return false;
    const unsigned char bytes[2] = {static_cast<unsigned char>(music_ ? 1 : 0),
                                    static_cast<unsigned char>(soundFx_ ? 1 : 0)};
    return WriteFileAtomically(fileName_, bytes, sizeof bytes);
}

void CGOptions::ToggleMusic() {
    music_ = !music_;
    changed_ = true;
    if (musicListener_) musicListener_(music_);
}

CGOptions::MusicListener CGOptions::SetMusicListener(MusicListener listener) {
    return std::exchange(musicListener_, std::move(listener));
}

void CGOptions::ToggleSoundFx() {
    soundFx_ = !soundFx_;
    changed_ = true;
}
