// The player's two sound switches and the small file that keeps them.
#pragma once

#include <functional>
#include <string>

namespace options_testing {
// For tests only: both switches on and nothing toggled, as a new run of the
// application finds them without an options file. The file name is kept.
void StartNewRun();
}  // namespace options_testing

// CGOptions holds the music and sound-effect switches and keeps them in the
// two-byte file "options.dat" in the engine's writable directory: byte 0 the
// music, byte 1 the effects, each on when its lowest bit is set. A missing,
// unreadable or short file means both on. The file is written only after the
// player changed a switch, and it is written crash-safe (a temporary file,
// flushed, renamed over the old one), so a crash while saving keeps the old
// switches. Main thread only.
class CGOptions {
public:
    // Created on first use, which sets the file name and loads the file.
    static CGOptions* Instance();

    // The file becomes the engine's writable directory followed by name.
    void SetFileName(const char* name);
    // True when both bytes were read; otherwise both switches are on.
    bool Load();
    // False without touching the file unless a switch was toggled during this
    // run; otherwise writes both bytes and returns whether that succeeded.
    bool Save();

    bool GetMusic() const { return music_; }
    bool GetSoundFx() const { return soundFx_; }
    // Inverts the music switch and passes its new state to the music switch
    // listener, so the audio stops or restarts its music.
    void ToggleMusic();
    // Inverts the effects switch; effects consult it when they are played.
    void ToggleSoundFx();

    std::string GetFileName() const { return fileName_; }
    // Whether a switch was toggled during this run (never cleared).
    bool IsChanged() const { return changed_; }

    // Who hears ToggleMusic (the audio installs itself when it is made, so
    // this layer needs no knowledge of it); returns the listener it replaces.
    using MusicListener = std::function<void(bool on)>;
    MusicListener SetMusicListener(MusicListener listener);

private:
    friend void options_testing::StartNewRun();
    CGOptions();

    bool music_ = true;
    bool soundFx_ = true;
    bool changed_ = false;
    std::string fileName_;
    MusicListener musicListener_;
};
