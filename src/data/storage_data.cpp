/*
 * Reads and writes the save file as three blocks in fixed order: version, progress, statistics.
 * The proxies carry a good/bad state, so a load runs through all three blocks and judges the
 * result once at the end. Both directions pass through a memory stream, and Save() builds the
 * complete image there before it touches the disk. A file that was read but rejected sets
 * moveAside_, which makes the next Save() rename it first. File-wide flags limit the rating
 * request and the failed-save notice to one each per run.
 */
#include "data/storage_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "data/atomic_file.h"
#include "data/byte_order.h"
#include "data/file_stream.h"
#include "data/host_link.h"
#include "data/stream_proxy.h"
#include "engine/core/log.h"
#include "engine/platform/file_utils.h"

namespace {

constexpr int kFirstPromptTime = 1800;   // 30 minutes of play
constexpr int kLaterPromptTime = 10800;  // 3 hours of play

// At most one rating request per run of the process.
bool g_promptAllowedThisRun = true;
// The player hears about failed saves once per run.
bool g_saveFailureShown = false;
CGStorageData::SaveFailedHandler g_saveFailed;

}  // namespace

// ---- CVersion

OStreamProxy& operator<<(OStreamProxy& out, const CVersion& version) {
    unsigned char block[CVersion::kBlockSize];
    ByteOrder::Store32LE(block, static_cast<uint32_t>(version.version));
    ByteOrder::Store32LE(block + 4, version.magic);
    out.Write(block, CVersion::kBlockSize);
    return out;
}

IStreamProxy& operator>>(IStreamProxy& in, CVersion& version) {
    if (!in.GetState()) return in;
    unsigned char block[CVersion::kBlockSize];
    // The block starts with the current values, so bytes that a short read does not deliver keep
    // those values instead of being uninitialised.
    ByteOrder::Store32LE(block, static_cast<uint32_t>(version.version));
    ByteOrder::Store32LE(block + 4, version.magic);
    const int got = in.Read(block, CVersion::kBlockSize);
    version.version = static_cast<int32_t>(ByteOrder::Load32LE(block));
    version.magic = ByteOrder::Load32LE(block + 4);
    if (got != CVersion::kBlockSize || !version.Check()) in.SetState(false);
    return in;
}

// ---- CStatistics

CStatistics::CStatistics() {
    std::memset(reserved_, 0, sizeof reserved_);
}

void CStatistics::KeepInRange() {
    if (PromptCount_ < 0) PromptCount_ = 0;
    if (PromptCount_ > kNeverPrompt) PromptCount_ = kNeverPrompt;
    if (PlayTime_ < 0) PlayTime_ = 0;
}

void CStatistics::Clear() {
    PromptCount_ = 0;
    PlayTime_ = 0;
    std::memset(reserved_, 0, sizeof reserved_);
}

int CStatistics::GetPromptTime() const {
    if (PromptCount_ < 1) return kFirstPromptTime;
    if (PromptCount_ == 1) return kLaterPromptTime;
    // Widened to 64 bits because the product can pass the int range: a count of 2 gives 21600,
    // while 198842 gives 2147493600 and is capped.
    const long long due = static_cast<long long>(PromptCount_) * kLaterPromptTime;
    return due > INT_MAX ? INT_MAX : static_cast<int>(due);
}

bool CStatistics::ShowPromptReview() {
    if (!g_promptAllowedThisRun || PromptCount_ >= 2) return false;
    if (PlayTime_ < GetPromptTime()) return false;
    g_promptAllowedThisRun = false;
    // The count goes up before the save, so the file can record this request before the host hears
    // of it. A failed save does not hold the request back.
    ++PromptCount_;
    CGStorageData::Instance()->Save();
    SendToHost("review", "");
    return true;
}

void CStatistics::NeverPromptReview() {
    PromptCount_ = kNeverPrompt;
    CGStorageData::Instance()->Save();
}

void CStatistics::WriteBlock(unsigned char* out) const {
    ByteOrder::Store32LE(out, static_cast<uint32_t>(PromptCount_));
    ByteOrder::Store32LE(out + 4, static_cast<uint32_t>(PlayTime_));
    std::memcpy(out + 8, reserved_, sizeof reserved_);
}

void CStatistics::ReadBlock(const unsigned char* in, int n) {
    if (n <= 0) return;
    if (n > kBlockSize) n = kBlockSize;
    unsigned char block[kBlockSize];
    // Starts from the fields' current values and lays the n bytes over them. With n = 6 the whole
    // count and the two low bytes of the play time are replaced; the rest stays.
    WriteBlock(block);
    std::memcpy(block, in, static_cast<size_t>(n));
    PromptCount_ = static_cast<int32_t>(ByteOrder::Load32LE(block));
    PlayTime_ = static_cast<int32_t>(ByteOrder::Load32LE(block + 4));
    std::memcpy(reserved_, block + 8, sizeof reserved_);
}

OStreamProxy& operator<<(OStreamProxy& out, const CStatistics& statistics) {
    unsigned char block[CStatistics::kBlockSize];
    statistics.WriteBlock(block);
    out.Write(block, CStatistics::kBlockSize);
    return out;
}

IStreamProxy& operator>>(IStreamProxy& in, CStatistics& statistics) {
    if (!in.GetState()) return in;
    unsigned char block[CStatistics::kBlockSize];
    const int got = in.Read(block, CStatistics::kBlockSize);
    if (got != CStatistics::kBlockSize) in.SetState(false);
    // Passing got keeps the uninitialised tail of the block out of the fields after a short read.
    statistics.ReadBlock(block, got);
    return in;
}

// ---- CGStorageData

CGStorageData* CGStorageData::Instance() {
    static CGStorageData data;
    return &data;
}

void CGStorageData::SetFileName(const char* path) {
    fileName_ = path ? path : "";
    moveAside_ = false;
}

bool CGStorageData::Load() {
    moveAside_ = false;
    if (fileName_.empty()) {
        Reset();
        return false;
    }
    // The path as given (never searched for), a regular file only, and no
    // more of it than the layout holds: what follows is ignored anyway.
    std::vector<unsigned char> bytes;
    std::string why;
    const bool read = engine::FileUtils::readFile(fileName_, kFileSize, false, &bytes, &why);
    if (!read && why == engine::FileUtils::kNoSuchFile) {
        Reset();
        return false;  // a first run
    }
    MemoryStream stream;
    if (!bytes.empty()) stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    stream.Beg();
    if (read && Load(stream)) return true;
    if (read) {
        // The size test must come first, because the magic sits in bytes 4 to 7 and a shorter file
        // does not have them.
        const bool foreign = bytes.size() < static_cast<size_t>(CVersion::kBlockSize) ||
                             ByteOrder::Load32LE(bytes.data() + 4) != CVersion::kMagic;
        why = foreign ? "not a save file"
                      : "cut short at " + std::to_string(bytes.size()) + " of " +
                            std::to_string(kFileSize) + " bytes";
        moveAside_ = true;
    } else {
        // Load(stream) resets the progress itself when it fails, but it did not run here because
        // read was false.
        Reset();
    }
    engine::Log::error("data", "cannot read " + fileName_ + ": " + why +
                                   "; progress starts afresh" +
                                   (read ? " and the file is kept as " + fileName_ + ".bad" : ""));
    return false;
}

bool CGStorageData::Load(MemoryStream& stream) {
    IStreamProxy in(stream);
    CVersion version;
    in >> version >> GameData_ >> Statistics_;
    // What the file brings is trusted only as far as play can reach: a
    // damaged or edited file must not hold totals that overflow when added to.
    GameData_.KeepInRange();
    // The limits apply before the state check because the statistics keep what was read even when
    // the load fails.
    Statistics_.KeepInRange();
    if (in.GetState()) return true;
    // A file cut inside the progress block must not leave it half-loaded.
    Reset();
    return false;
}

void CGStorageData::Write(MemoryStream& stream) const {
    OStreamProxy out(stream);
    // The order must match the extraction in Load(). A default CVersion supplies version 1 and the
    // magic.
    out << CVersion() << GameData_ << Statistics_;
}

bool CGStorageData::Save() {
    if (fileName_.empty()) {
        engine::Log::info("data", "no save file: progress is kept in memory only");
        return false;
    }
    MemoryStream stream;
    Write(stream);
    bool saved = false;
    if (moveAside_) {
        const std::string bad = fileName_ + ".bad";
        // ENOENT counts as success, since there is no file left to preserve.
        if (std::rename(fileName_.c_str(), bad.c_str()) == 0 || errno == ENOENT) {
            moveAside_ = false;
            engine::Log::warning("data", "moved the unreadable " + fileName_ + " to " + bad);
        } else {
            engine::Log::error("data", "cannot save " + fileName_ + ": cannot move it to " + bad +
                                           ": " + std::strerror(errno));
        }
    }
    // If moveAside_ is still set, the rename failed, and writing now would replace the very file
    // that was to be kept. The size test refuses an incomplete image.
    if (!moveAside_ && stream.GetState() && stream.Size() == kFileSize)
        saved = WriteFileAtomically(fileName_, stream.GetBuf(), static_cast<size_t>(stream.Size()));
    if (!saved && !g_saveFailureShown) {
        // Set even when no handler is installed, so a handler added after the first failure is not
        // called during this run.
        g_saveFailureShown = true;
        if (g_saveFailed) g_saveFailed(fileName_);
    }
    return saved;
}

void CGStorageData::SetSaveFailedHandler(SaveFailedHandler handler) {
    g_saveFailed = std::move(handler);
}

void CGStorageData::Reset() {
    GameData_.Reset();
}

namespace storage_data_testing {

// Only the two once-per-run flags go back; the installed handler and the loaded data stay.
void StartNewRun() {
    g_promptAllowedThisRun = true;
    g_saveFailureShown = false;
}

}  // namespace storage_data_testing
