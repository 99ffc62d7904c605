/*
 * Keeps two sound switches in memory and stores them in a two-byte file. The constructor sets the
 * path before it loads, so the first Instance() call already reads the disk. Toggles only change
 * memory and mark the state as changed; a separate Save() call writes it.
 */
#include "data/options.h"

#include <utility>
#include <vector>

#include "data/atomic_file.h"
#include "engine/core/log.h"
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
    // The defaults come first so that each early return below leaves both switches on.
    music_ = true;
    soundFx_ = true;
    if (fileName_.empty()) return false;
    // Two bytes at most, from the path as given and a regular file only (a
    // FIFO cannot stall the start).
    std::vector<unsigned char> bytes;
    std::string why;
    if (!engine::FileUtils::readFile(fileName_, 2, false, &bytes, &why)) {
        // A missing file is normal until a switch has been saved, so it is not logged.
        if (why != engine::FileUtils::kNoSuchFile)
            engine::Log::error(
                "data", "cannot read " + fileName_ + ": " + why + "; both sound switches on");
        return false;
    }
    if (bytes.size() < 2) {
        engine::Log::warning("data",
                             "cannot read " + fileName_ + ": cut short; both sound switches on");
        return false;
    }
    // Only the lowest bit counts: a stored 3 reads as on, a stored 2 as off.
    music_ = (bytes[0] & 1) != 0;
    soundFx_ = (bytes[1] & 1) != 0;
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
    // std::exchange hands back the old listener, so the caller can put it back later.
    return std::exchange(musicListener_, std::move(listener));
}

void CGOptions::ToggleSoundFx() {
    soundFx_ = !soundFx_;
    changed_ = true;
}

namespace options_testing {

void StartNewRun() {
    CGOptions* options = CGOptions::Instance();
    options->music_ = true;
    options->soundFx_ = true;
    options->changed_ = false;
}

}  // namespace options_testing
