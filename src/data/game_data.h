// The player's progress record and its stored block.
#pragma once

#include <cstdint>

#include "data/game_record.h"
#include "data/globaldef.h"

class IStreamProxy;
class OStreamProxy;

// Tool kinds counted in the progress record. The main menu reports kind 1 as
// "resin" and kind 2 as "timbo"; kind 0 is counted and stored like the others.
enum TOOL_TYPE { TOOL_TYPE_0 = 0, TOOL_RESIN = 1, TOOL_TIMBO = 2 };
constexpr int kToolTypeCount = 3;

// CGameData is the player's progress: per mode and level whether it is open
// and how many radishes (0 to 3) it earned, the stored best result, the cached
// target time and move count, the radish total, tool counts, per-mode next
// level and stage-clear flags, the tutorial flag, the achievements and the
// running count of wolves escaped. It travels to and from the save file as one
// block of exactly kBlockSize bytes (operators below). Modes are 0..3 and
// levels 0..24; indices are the caller's to keep in range (checked by assert
// only).
class CGameData {
public:
    static constexpr int kBlockSize = 13108;

    CGameData();
    CGameData(const CGameData&) = default;
    CGameData& operator=(const CGameData&) = default;
    CGameData& operator=(CGameData&&) = default;

    // Every field back to its initial value: level 0 of each mode open, every
    // other level locked, all counts, flags and reserved bytes zero.
    void Reset();

    // The 25 level states of a mode (-1 locked, 0 open, 1..3 radishes earned);
    // the caller may read and write the elements.
    int* getRound(int mode);
    void setRound(int mode, int level, int value);

    const GameRecord& GetGameRecord(int mode, int level) const;
    void SetGameRecord(int mode, int level, const GameRecord& record);

    // The level's target time (seconds) / move count from the mode's level file
    // (mode name + ".txt", section "level" + (level + 1), first record carrying
    // the property). Each call reads the file again and updates the cached
    // value; when the file, section or property is missing the cached value
    // (from the save file, or 0) is returned unchanged.
    int GetBestTimeByMode(int mode, int level);
    int GetBestStepByMode(int mode, int level);

    int GetRadishCount() const { return radishCount_; }
    void SetRadishCount(int count) { radishCount_ = count; }

    int GetToolCountByType(TOOL_TYPE type) const;
    void SetToolCountByType(TOOL_TYPE type, int count);
    void AddToolCountByType(TOOL_TYPE type, int delta);

    int GetNextRound(int mode) const;
    void SetNextRound(int mode, int level);

    bool GetStageClear(int mode) const;
    void SetStageClear(int mode, bool clear);

    bool HasShowTips() const { return showTips_; }
    void SetShowTips(bool shown) { showTips_ = shown; }

    bool GetAchievementByType(Globaldef::ACHIEVEMENT type) const;
    void SetAchievementByType(Globaldef::ACHIEVEMENT type, bool awarded);

    // Adds n, held at the int range.
    void AddUncatchByWolf(int n);

    // Holds what a save file may have brought to what play can reach: level
    // values -1 to 3, record moves and times and the escape count not below 0,
    // the radish total 0 to 300 (three a level). The stored block is read
    // as it is; the save-file owner applies this to what it loads.
    void KeepInRange();
    int GetUncatchByWolf() const { return uncatchByWolf_; }

    // The stored block, kBlockSize bytes, little-endian throughout.
    void WriteBlock(unsigned char* out) const;
    // Takes the first n bytes (0..kBlockSize) of a stored block into the
    // fields they cover; fields past byte n keep their values.
    void ReadBlock(const unsigned char* in, int n);

private:
    static constexpr int kModes = Globaldef::kModeCount;
    static constexpr int kLevels = Globaldef::kLevelCount;

    int readTarget(int mode, int level, const char* property, int32_t (&cache)[kModes][kLevels]);

    int32_t bestTime_[kModes][kLevels];
    int32_t bestStep_[kModes][kLevels];
    int32_t levelState_[kModes][kLevels];
    GameRecord records_[kModes][kLevels];
    int32_t radishCount_;
    int32_t toolCounts_[kToolTypeCount];
    int32_t nextRound_[kModes];
    bool stageClear_[kModes];
    bool showTips_;
    bool achievements_[Globaldef::kAchievementCount];
    int32_t uncatchByWolf_;
    // Reserved areas are kept as read and written back unchanged, so a file
    // that uses them survives a load and save by this version.
    unsigned char reservedA_[4800];  // block offset 2400
    unsigned char reservedB_[4800];  // block offset 7200
    unsigned char reservedC_[32];    // block offset 12048
    unsigned char reservedD_[1024];  // block offset 12084
};

// Writes the kBlockSize-byte block with one Write.
OStreamProxy& operator<<(OStreamProxy& out, const CGameData& data);
// Reads kBlockSize bytes; fewer turn the stream's state bad, the bytes that
// did arrive having been taken into the record already. Nothing happens when
// the state is bad to begin with.
IStreamProxy& operator>>(IStreamProxy& in, CGameData& data);
