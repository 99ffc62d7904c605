/*
 * Keeps the player's progress in fixed arrays and moves it to and from a byte block laid out by
 * the offset constants below. WriteBlock and ReadBlock mirror each other field by field, so a
 * field added to one must be added to the other. The stream operators wrap them in a single
 * whole-block transfer. ReadBlock takes values as they come, and KeepInRange is a separate step
 * for the caller. Target times and move counts are refreshed from level files through readTarget,
 * with the stored arrays as the fallback.
 */
#include "data/game_data.h"

#include <cassert>
#include <climits>
#include <cstring>
#include <string>

#include "data/byte_order.h"
#include "data/fund.h"
#include "data/ini.h"
#include "data/stream_proxy.h"

namespace {

// Three radishes a level at most.
constexpr int kMaxRadishes = 3 * Globaldef::kModeCount * Globaldef::kLevelCount;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Offsets inside the stored block.
constexpr int kBestTimeAt = 0;
// Each area starts where the one before it ends: 4 modes x 25 levels x 4 bytes give 400 here, and
// 100 records x 12 bytes fill 1200 to 2399.
constexpr int kBestStepAt = 400;
constexpr int kLevelStateAt = 800;
constexpr int kRecordsAt = 1200;
// One flag byte, three zero bytes, then the steps at +4 and the time at +8.
constexpr int kRecordSize = 12;
constexpr int kReservedAAt = 2400;
constexpr int kReservedBAt = 7200;
constexpr int kRadishAt = 12000;
constexpr int kToolsAt = 12004;
constexpr int kNextRoundAt = 12016;
constexpr int kStageClearAt = 12032;
constexpr int kShowTipsAt = 12036;
// Eleven one-byte flags fill 12037 to 12047, so a twelfth would run into the reserved bytes at
// 12048.
constexpr int kAchievementsAt = 12037;
constexpr int kReservedCAt = 12048;
constexpr int kUncatchAt = 12080;
constexpr int kReservedDAt = 12084;
static_assert(kReservedDAt + 1024 == CGameData::kBlockSize, "block size");

void put32(unsigned char* p, int32_t v) {
    ByteOrder::Store32LE(p, static_cast<uint32_t>(v));
}

int32_t get32(const unsigned char* p) {
    return static_cast<int32_t>(ByteOrder::Load32LE(p));
}

// A stored flag counts as set when its lowest bit is.
bool getFlag(const unsigned char* p) {
    // Any stored byte gives a proper bool this way: 3 reads as set, 2 as clear.
    return (*p & 1) != 0;
}

// Used only inside assert, which vanishes under NDEBUG; the attribute keeps such builds from
// warning about an unused function.
[[maybe_unused]] bool validLevel(int mode, int level) {
    return mode >= 0 && mode < Globaldef::kModeCount && level >= 0 &&
           level < Globaldef::kLevelCount;
}
[[maybe_unused]] bool validMode(int mode) {
    return mode >= 0 && mode < Globaldef::kModeCount;
}

}  // namespace

CGameData::CGameData() {
    Reset();
}

// The plain arrays and counters have no initialisers of their own, so the constructor relies on
// this covering every field; a new field has to be set here too.
void CGameData::Reset() {
    std::memset(bestTime_, 0, sizeof bestTime_);
    std::memset(bestStep_, 0, sizeof bestStep_);
    for (auto& mode : levelState_) {
        for (int level = 0; level < kLevels; ++level) mode[level] = level == 0 ? 0 : -1;
    }
    for (auto& mode : records_) {
        for (auto& record : mode) record = GameRecord();
    }
    radishCount_ = 0;
    std::memset(toolCounts_, 0, sizeof toolCounts_);
    std::memset(nextRound_, 0, sizeof nextRound_);
    for (bool& b : stageClear_) b = false;
    showTips_ = false;
    for (bool& b : achievements_) b = false;
    uncatchByWolf_ = 0;
    std::memset(reservedA_, 0, sizeof reservedA_);
    std::memset(reservedB_, 0, sizeof reservedB_);
    std::memset(reservedC_, 0, sizeof reservedC_);
    std::memset(reservedD_, 0, sizeof reservedD_);
}

// Hands out the live row, not a copy, so what the caller writes through the pointer is what
// WriteBlock stores next.
int* CGameData::getRound(int mode) {
    assert(validMode(mode));
    return levelState_[mode];
}

void CGameData::setRound(int mode, int level, int value) {
    assert(validLevel(mode, level));
    levelState_[mode][level] = value;
}

const GameRecord& CGameData::GetGameRecord(int mode, int level) const {
    assert(validLevel(mode, level));
    return records_[mode][level];
}

void CGameData::SetGameRecord(int mode, int level, const GameRecord& record) {
    assert(validLevel(mode, level));
    records_[mode][level] = record;
}

// Looks the property up in the level file and overwrites the cache entry only when it is found.
// The cache is part of the saved block, so a value read once can still be returned in a later
// session without the file.
int CGameData::readTarget(int mode, int level, const char* property,
                          int32_t (&cache)[kModes][kLevels]) {
    assert(validLevel(mode, level));
    // CIni appends ".cpt", so mode 0 opens "Easy.txt.cpt". Sections count from 1, so level 0 looks
    // for "level1". The document must outlive the loop, because section and record point into it.
    CIni document(std::string(Globaldef::ModeName(mode)) + ".txt");
    if (CSection* section = document.GetSection("level" + std::to_string(level + 1))) {
        for (CRecord* record = section->First(); record; record = section->Next()) {
            // Testing the text rather than the number tells a missing property from a stored "0",
            // since ToInt gives 0 for both.
            if (!record->ToString(property).empty()) {
                cache[mode][level] = record->ToInt(property);
                break;
            }
        }
    }
    return cache[mode][level];
}

int CGameData::GetBestTimeByMode(int mode, int level) {
    return readTarget(mode, level, "time", bestTime_);
}

int CGameData::GetBestStepByMode(int mode, int level) {
    return readTarget(mode, level, "step", bestStep_);
}

int CGameData::GetToolCountByType(TOOL_TYPE type) const {
    assert(type >= 0 && type < kToolTypeCount);
    return toolCounts_[type];
}

void CGameData::SetToolCountByType(TOOL_TYPE type, int count) {
    assert(type >= 0 && type < kToolTypeCount);
    toolCounts_[type] = count;
}

void CGameData::AddToolCountByType(TOOL_TYPE type, int delta) {
    assert(type >= 0 && type < kToolTypeCount);
    // A delta may be negative; a sum past either int limit stays at that limit instead of
    // overflowing.
    toolCounts_[type] = fund::SaturatingAdd(toolCounts_[type], delta);
}

void CGameData::KeepInRange() {
    for (int m = 0; m < kModes; ++m)
        for (int l = 0; l < kLevels; ++l) {
            levelState_[m][l] = Clamp(levelState_[m][l], -1, 3);
            GameRecord& r = records_[m][l];
            // With INT_MAX as the upper bound, only negative values change here: -5 becomes 0.
            r.steps = Clamp(r.steps, 0, INT_MAX);
            r.time = Clamp(r.time, 0, INT_MAX);
        }
    radishCount_ = Clamp(radishCount_, 0, kMaxRadishes);
    uncatchByWolf_ = Clamp(uncatchByWolf_, 0, INT_MAX);
}

void CGameData::AddUncatchByWolf(int n) {
    uncatchByWolf_ = fund::SaturatingAdd(uncatchByWolf_, n);
}

int CGameData::GetNextRound(int mode) const {
    assert(validMode(mode));
    return nextRound_[mode];
}

void CGameData::SetNextRound(int mode, int level) {
    assert(validMode(mode));
    nextRound_[mode] = level;
}

bool CGameData::GetStageClear(int mode) const {
    assert(validMode(mode));
    return stageClear_[mode];
}

void CGameData::SetStageClear(int mode, bool clear) {
    assert(validMode(mode));
    stageClear_[mode] = clear;
}

bool CGameData::GetAchievementByType(Globaldef::ACHIEVEMENT type) const {
    assert(type >= 0 && type < Globaldef::kAchievementCount);
    return achievements_[type];
}

void CGameData::SetAchievementByType(Globaldef::ACHIEVEMENT type, bool awarded) {
    assert(type >= 0 && type < Globaldef::kAchievementCount);
    achievements_[type] = awarded;
}

void CGameData::WriteBlock(unsigned char* out) const {
    // Clearing first gives the three unused bytes of each record a fixed value, so equal progress
    // always produces equal blocks.
    std::memset(out, 0, kBlockSize);
    for (int m = 0; m < kModes; ++m) {
        for (int l = 0; l < kLevels; ++l) {
            // Mode 2, level 3 gives index 53: its target time lies at 212, its move count at 612
            // and its record at 1836.
            const int i = kLevels * m + l;
            put32(out + kBestTimeAt + 4 * i, bestTime_[m][l]);
            put32(out + kBestStepAt + 4 * i, bestStep_[m][l]);
            put32(out + kLevelStateAt + 4 * i, levelState_[m][l]);
            unsigned char* r = out + kRecordsAt + kRecordSize * i;
            r[0] = records_[m][l].homed ? 1 : 0;
            put32(r + 4, records_[m][l].steps);
            put32(r + 8, records_[m][l].time);
        }
    }
    std::memcpy(out + kReservedAAt, reservedA_, sizeof reservedA_);
    std::memcpy(out + kReservedBAt, reservedB_, sizeof reservedB_);
    put32(out + kRadishAt, radishCount_);
    for (int t = 0; t < kToolTypeCount; ++t) put32(out + kToolsAt + 4 * t, toolCounts_[t]);
    for (int m = 0; m < kModes; ++m) {
        put32(out + kNextRoundAt + 4 * m, nextRound_[m]);
        out[kStageClearAt + m] = stageClear_[m] ? 1 : 0;
    }
    out[kShowTipsAt] = showTips_ ? 1 : 0;
    for (int a = 0; a < Globaldef::kAchievementCount; ++a)
        out[kAchievementsAt + a] = achievements_[a] ? 1 : 0;
    std::memcpy(out + kReservedCAt, reservedC_, sizeof reservedC_);
    put32(out + kUncatchAt, uncatchByWolf_);
    std::memcpy(out + kReservedDAt, reservedD_, sizeof reservedD_);
}

void CGameData::ReadBlock(const unsigned char* in, int n) {
    // A count of 0 or less leaves the record untouched, and a larger one than the block is cut so
    // that the copy below cannot run past it.
    if (n <= 0) return;
    if (n > kBlockSize) n = kBlockSize;
    // Overlaying the bytes that came on the record's own block gives exactly
    // "copied straight into the fields", partly covered fields included.
    unsigned char block[kBlockSize];
    // This has to come before the copy, so that bytes past n hold the current values. With n =
    // 402, all target times and the two low bytes of the first move count are new, and everything
    // else decodes back to what it was.
    WriteBlock(block);
    std::memcpy(block, in, static_cast<size_t>(n));
    for (int m = 0; m < kModes; ++m) {
        for (int l = 0; l < kLevels; ++l) {
            const int i = kLevels * m + l;
            bestTime_[m][l] = get32(block + kBestTimeAt + 4 * i);
            bestStep_[m][l] = get32(block + kBestStepAt + 4 * i);
            levelState_[m][l] = get32(block + kLevelStateAt + 4 * i);
            const unsigned char* r = block + kRecordsAt + kRecordSize * i;
            // The three bytes after the flag are not kept; the next WriteBlock stores them as
            // zero.
            records_[m][l] = GameRecord(getFlag(r), get32(r + 4), get32(r + 8));
        }
    }
    std::memcpy(reservedA_, block + kReservedAAt, sizeof reservedA_);
    std::memcpy(reservedB_, block + kReservedBAt, sizeof reservedB_);
    radishCount_ = get32(block + kRadishAt);
    for (int t = 0; t < kToolTypeCount; ++t) toolCounts_[t] = get32(block + kToolsAt + 4 * t);
    for (int m = 0; m < kModes; ++m) {
        nextRound_[m] = get32(block + kNextRoundAt + 4 * m);
        stageClear_[m] = getFlag(block + kStageClearAt + m);
    }
    showTips_ = getFlag(block + kShowTipsAt);
    for (int a = 0; a < Globaldef::kAchievementCount; ++a)
        achievements_[a] = getFlag(block + kAchievementsAt + a);
    std::memcpy(reservedC_, block + kReservedCAt, sizeof reservedC_);
    uncatchByWolf_ = get32(block + kUncatchAt);
    std::memcpy(reservedD_, block + kReservedDAt, sizeof reservedD_);
}

OStreamProxy& operator<<(OStreamProxy& out, const CGameData& data) {
    unsigned char block[CGameData::kBlockSize];
    data.WriteBlock(block);
    out.Write(block, CGameData::kBlockSize);
    return out;
}

IStreamProxy& operator>>(IStreamProxy& in, CGameData& data) {
    if (!in.GetState()) return in;
    unsigned char block[CGameData::kBlockSize];
    const int got = in.Read(block, CGameData::kBlockSize);
    // After a short read only the first got bytes of block are filled; passing got on keeps
    // ReadBlock away from the rest.
    if (got != CGameData::kBlockSize) in.SetState(false);
    data.ReadBlock(block, got);
    return in;
}
