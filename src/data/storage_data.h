// The save file: progress and play statistics in "save.dat".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/game_data.h"

class IStreamProxy;
class OStreamProxy;
class MemoryStream;

// CVersion heads the save file: a version number (always written as 1) and a
// magic number. Only the magic decides whether a file is ours; the version is
// stored but not examined, so a file of version 2 loads.
struct CVersion {
    static constexpr int kBlockSize = 8;
    static constexpr uint32_t kMagic = 0x93E170A2u;

    int32_t version = 1;
    uint32_t magic = kMagic;

    bool Check() const { return magic == kMagic; }
};

// CStatistics counts the player's total play time and how often the rating
// request was sent, and decides when the next request is due: after 1800 s of
// play, again after 10800 s, never after that or once the player declined for
// good (count 1000). The 1024 reserved bytes are stored and kept as read.
class CStatistics {
public:
    static constexpr int kBlockSize = 1032;
    static constexpr int32_t kNeverPrompt = 1000;

    CStatistics();

    int32_t PromptCount_ = 0;
    int32_t PlayTime_ = 0;  // seconds, foreground only

    // The play time (seconds) at which the next request is due: 1800 while
    // no request was sent, 10800 after the first, count x 10800 from two on
    // (capped at the largest int, so a damaged file cannot overflow it).
    int GetPromptTime() const;

    // Sends the host command "review" (data/host_link.h) and saves the file when a request is
    // due, at most once per run of the process and never after the second
    // request. Returns whether the request went out.
    bool ShowPromptReview();

    // The player declined for good: no further request, and the save file is
    // written at once.
    void NeverPromptReview();

    void WriteBlock(unsigned char* out) const;
    // Takes the first n bytes (0..kBlockSize) of a stored block into the
    // fields they cover; the rest keep their values.
    void ReadBlock(const unsigned char* in, int n);

    // Zero counts and reserved bytes.
    void Clear();
    // A prompt count 0 to kNeverPrompt and a play time not below 0.
    void KeepInRange();

private:
    unsigned char reserved_[1024];
};

// CGStorageData owns everything that survives a restart apart from the sound
// options: the progress record and the play statistics, kept in one plain
// (unciphered) file of kFileSize bytes headed by a CVersion. Saves replace the
// whole file atomically, so an interrupted or failed save leaves the previous
// file as it was. Main thread only.
class CGStorageData {
public:
    static constexpr int kFileSize =
        CVersion::kBlockSize + CGameData::kBlockSize + CStatistics::kBlockSize;  // 14148

    // The one instance, created on first use with initial records and no file
    // name; lives until the process exits.
    static CGStorageData* Instance();

    CGameData GameData_;
    CStatistics Statistics_;

    // The full path of the save file (set once at start-up).
    void SetFileName(const char* path);
    const std::string& GetFileName() const { return fileName_; }

    // Reads the save file. True when the version, the whole progress block and
    // the whole statistics block were read (bytes past them are ignored, and
    // never read: at most kFileSize bytes are). Otherwise the progress record
    // is reset and false is returned; the statistics keep whatever part of
    // their block was read (nothing for a missing or foreign file). A missing
    // file name counts as a missing file. A file that is there but cannot be
    // read as a save (short, foreign, not a regular file) writes a log line;
    // a regular one is moved aside by the next Save().
    bool Load();
    // The same from an in-memory copy of a save file, read from its position.
    bool Load(MemoryStream& stream);

    // Writes the whole file: into a temporary file beside it, synced, then
    // renamed over it. True only when the new file is in place; on false
    // (no file name, unwritable storage, full disk, interrupted write) the
    // previous file is untouched, a log line says why, and the first failure
    // of the run calls the save-failed handler. When Load() found the file
    // unreadable, it is first renamed to the file name + ".bad" (replacing an
    // older one), so what it held stays for a person to look at; if that
    // rename fails nothing is written.
    bool Save();
    // Called (on the main thread) the first time in a run that a save with a
    // file name fails, with that file's path; the game shows the player a
    // notice. Empty: nothing is called.
    using SaveFailedHandler = std::function<void(const std::string& path)>;
    static void SetSaveFailedHandler(SaveFailedHandler handler);
    // Writes the bytes Save() puts in the file at the stream's position.
    void Write(MemoryStream& stream) const;

    // The progress record back to its initial values; statistics untouched.
    void Reset();

private:
    CGStorageData() = default;

    std::string fileName_;
    // Load() found a regular file it could not read: move it aside first.
    bool moveAside_ = false;
};

OStreamProxy& operator<<(OStreamProxy& out, const CVersion& version);
// Turns the state bad when fewer than 8 bytes came or the magic is wrong.
IStreamProxy& operator>>(IStreamProxy& in, CVersion& version);
OStreamProxy& operator<<(OStreamProxy& out, const CStatistics& statistics);
// Turns the state bad when fewer than kBlockSize bytes came; those that did
// have been taken in.
IStreamProxy& operator>>(IStreamProxy& in, CStatistics& statistics);

namespace storage_data_testing {

// For tests only: starts a new "run" of the application as far as the
// once-per-run rating request and save-failed notice are concerned.
void StartNewRun();

}  // namespace storage_data_testing
