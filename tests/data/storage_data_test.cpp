/*
 * Checks the save file from its byte layout up to its behaviour on failing storage. The fixture
 * points the storage singleton at a file in a fresh directory, and the tests change progress and
 * statistics in memory, save, then inspect or damage the bytes and load again. Progress and
 * statistics react differently to a bad file: progress goes back to its initial state, while
 * statistics keep whatever could not be read. Since the singleton, the host command sender and the
 * fault injector outlive a test, the teardown puts them back.
 */
#include "data/storage_data.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../engine/log_capture.h"
#include "app/host_command.h"
#include "data/atomic_file.h"
#include "data/host_link.h"
#include "data/memory_stream.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/message_box.h"

namespace {

using Bytes = std::vector<unsigned char>;
// The 14148 bytes are 8 of head, 13108 of progress and 1032 of statistics.
constexpr int kFile = CGStorageData::kFileSize;
constexpr int kStats = 8 + CGameData::kBlockSize;  // 13116

// A missing file and an empty one both give an empty result, so callers compare sizes or contents.
Bytes readFile(const std::string& path) {
    Bytes b;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

void writeFile(const std::string& path, const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_NE(f, nullptr);
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Stores the value lowest byte first, as the file does. The four bytes must already exist in the
// buffer.
void put32(Bytes& b, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The singleton pointed at save.dat in a fresh directory, with initial records,
// a new run for the rating request and a sink recording host commands.
class SaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hophome_save_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/save.dat";
        store()->SetFileName(path_.c_str());
        store()->Reset();
        store()->Statistics_.Clear();
        storage_data_testing::StartNewRun();
        // The sink captures the fixture, so the teardown has to remove it before the fixture is
        // destroyed.
        engine::setMessageBoxSink(
            [this](const std::string& m, const std::string& t) { sent_.emplace_back(m, t); });
        previousSender_ = SetHostCommandSender(SendHostCommand);  // as the start-up does
    }
    void TearDown() override {
        SetHostCommandSender(previousSender_);
        engine::setMessageBoxSink(nullptr);
        // Cleared here as well, because a test that stops at a failed ASSERT may not reach its own
        // reset.
        atomic_file_testing::SetFaultInjector(nullptr);
        // With an empty name Save writes nothing, so the singleton no longer points into the
        // directory about to be removed.
        store()->SetFileName("");
        store()->Reset();
        store()->Statistics_.Clear();
        removeTree(dir_);
    }
    static void removeTree(const std::string& path) {
        struct stat st;
        // lstat looks at a link itself, so a link such as the one to /dev/zero is unlinked and its
        // target is left alone.
        if (::lstat(path.c_str(), &st) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            for (const std::string& name : entries(path)) removeTree(path + "/" + name);
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }
    // The names are collected and the directory closed before the caller deletes anything. Their
    // order is whatever readdir gives, so a test expecting several names has to sort them.
    static std::vector<std::string> entries(const std::string& dir) {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            ::closedir(d);
        }
        return names;
    }
    static CGStorageData* store() { return CGStorageData::Instance(); }
    static CStatistics& stats() { return store()->Statistics_; }
    // Gives the bytes of the current state without touching the disk, which lets tests derive
    // shortened or altered files from a valid one.
    static Bytes image() {
        MemoryStream s;
        store()->Write(s);
        return Bytes(s.GetBuf(), s.GetBuf() + s.Size());
    }

    std::string dir_;
    std::string path_;
    std::vector<std::pair<std::string, std::string>> sent_;
    HostCommandSender previousSender_;
};

TEST_F(SaveFile, FreshInstallLoadsNothingAndSavesTheWholeLayout) {
    EXPECT_FALSE(store()->Load());
    ASSERT_TRUE(store()->Save());
    const Bytes b = readFile(path_);
    ASSERT_EQ(b.size(), 14148u);
    // Version 1 followed by the magic 0x93E170A2, both lowest byte first.
    const Bytes head = {0x01, 0x00, 0x00, 0x00, 0xA2, 0x70, 0xE1, 0x93};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
    // A newly made CGameData supplies the expected progress bytes, so the test need not spell them
    // out.
    CGameData fresh;
    unsigned char block[CGameData::kBlockSize];
    fresh.WriteBlock(block);
    EXPECT_TRUE(std::equal(block, block + CGameData::kBlockSize, b.begin() + 8));
    for (int i = kStats; i < kFile; ++i) ASSERT_EQ(b[i], 0) << "byte " << i;
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"save.dat"}) << "no temporary left";
}

TEST_F(SaveFile, EveryFieldLandsAtItsFileOffsetAndLoadsBack) {
    // Progress offsets are relative to the block, which starts at 8: the radish count at 12000
    // inside it is at 12008 in the file.
    const struct {
        const char* name;
        int offset;
        uint32_t value;
    } table[] = {
        {"version", 0, 1},
        {"magic", 4, 0x93E170A2u},
        {"progress: radish count", 8 + 12000, 291},
        {"progress: uncatched by wolf", 8 + 12080, 12},
        {"statistics: prompt count", 13116, 1},
        {"statistics: play time", 13120, 2000},
    };
    store()->GameData_.SetRadishCount(291);
    store()->GameData_.AddUncatchByWolf(12);
    stats().PromptCount_ = 1;
    stats().PlayTime_ = 2000;
    ASSERT_TRUE(store()->Save());
    const Bytes b = readFile(path_);
    ASSERT_EQ(b.size(), 14148u);
    for (const auto& f : table) {
        uint32_t v = 0;
        // Putting the value together byte by byte keeps the check independent of the byte order of
        // the machine.
        for (int i = 0; i < 4; ++i) v |= uint32_t(b[f.offset + i]) << (8 * i);
        EXPECT_EQ(v, f.value) << f.name;
    }
    // The two statistics fields take 8 bytes from 13116 on, which leaves 1024 that must stay zero.
    for (int i = 13124; i < kFile; ++i) ASSERT_EQ(b[i], 0) << "statistics reserved byte " << i;

    // Memory is cleared first, so the values checked below can come from nowhere but the file.
    store()->Reset();
    stats().Clear();
    ASSERT_TRUE(store()->Load());
    EXPECT_EQ(store()->GameData_.GetRadishCount(), 291);
    EXPECT_EQ(store()->GameData_.GetUncatchByWolf(), 12);
    EXPECT_EQ(stats().PromptCount_, 1);
    EXPECT_EQ(stats().PlayTime_, 2000);
    // Writing out the loaded state gives the same file again, byte for byte.
    EXPECT_EQ(image(), b);
}

TEST_F(SaveFile, LoadAcceptsOnlyAWholeFileWithOurMagic) {
    // On disk: radish 7, prompt count 1, play time 2000. In memory before each
    // load: radish 99, prompt count 5, play time 9.
    store()->GameData_.SetRadishCount(7);
    stats().PromptCount_ = 1;
    stats().PlayTime_ = 2000;
    const Bytes good = image();

    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
    Bytes longer = good;
    longer.insert(longer.end(), 100, 0xEE);
    Bytes version2 = good;
    put32(version2, 0, 2);
    Bytes foreign = good;
    // Just the lowest byte of the magic differs, A3 instead of A2, and that is enough for refusal.
    put32(foreign, 4, 0x93E170A3u);

    // Statistics are taken field by field as far as the bytes reach. The fields end at 13124, so a
    // file of 14000 bytes delivers both and still counts as cut short; one of 13120 delivers the
    // prompt count, and the play time keeps its 9. The version is not compared, and bytes past the
    // layout are ignored.
    const struct {
        const char* name;
        Bytes bytes;
        bool loads;
        int radish, promptCount, playTime;
    } cases[] = {
        {"complete", good, true, 7, 1, 2000},
        {"longer", longer, true, 7, 1, 2000},
        {"version 2", version2, true, 7, 1, 2000},
        {"14000 bytes: statistics from the bytes present", cut(14000), false, 0, 1, 2000},
        {"cut after the prompt count", cut(13120), false, 0, 1, 9},
        {"cut inside the progress block", cut(5000), false, 0, 5, 9},
        {"wrong magic", foreign, false, 0, 5, 9},
        {"4 bytes", cut(4), false, 0, 5, 9},
        {"empty", Bytes(), false, 0, 5, 9},
    };
    for (const auto& c : cases) {
        writeFile(path_, c.bytes);
        // Values in memory differ from those on disk and from the initial ones, so loaded, kept
        // and reset can be told apart.
        store()->GameData_.SetRadishCount(99);
        stats().PromptCount_ = 5;
        stats().PlayTime_ = 9;
        EXPECT_EQ(store()->Load(), c.loads) << c.name;
        EXPECT_EQ(store()->GameData_.GetRadishCount(), c.radish) << c.name;
        EXPECT_EQ(stats().PromptCount_, c.promptCount) << c.name;
        EXPECT_EQ(stats().PlayTime_, c.playTime) << c.name;
        // The radish count alone would not show a half-loaded block, so the whole block is
        // compared with an initial one.
        if (!c.loads) {
            CGameData fresh;
            unsigned char a[CGameData::kBlockSize], b[CGameData::kBlockSize];
            fresh.WriteBlock(a);
            store()->GameData_.WriteBlock(b);
            EXPECT_TRUE(std::equal(a, a + sizeof a, b)) << c.name << ": progress reset whole";
        }
    }
}

TEST_F(SaveFile, MissingFileDirectoryOrNoNameLoadNothingAndResetProgress) {
    const std::string dirInstead = dir_ + "/dir_save.dat";
    ASSERT_EQ(::mkdir(dirInstead.c_str(), 0755), 0);
    const std::string missing = dir_ + "/missing.dat";
    // The empty name comes last, so the Save after the loop runs without a name.
    for (const std::string& name : {missing, dirInstead, std::string()}) {
        store()->SetFileName(name.c_str());
        store()->GameData_.SetRadishCount(99);
        stats().PlayTime_ = 9;
        EXPECT_FALSE(store()->Load()) << name;
        EXPECT_EQ(store()->GameData_.GetRadishCount(), 0) << name;
        // The load fails before it reaches the statistics, so they keep what was in memory.
        EXPECT_EQ(stats().PlayTime_, 9) << name;
    }
    // Nothing is written without a name, and a directory is not replaced.
    EXPECT_FALSE(store()->Save());
    store()->SetFileName(dirInstead.c_str());
    EXPECT_FALSE(store()->Save());
    struct stat st;
    ASSERT_EQ(::stat(dirInstead.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// The first request is due at 1800 seconds of play and the second at 10800. A request that goes
// out also raises the count and saves, which is how the next run knows about it.
TEST_F(SaveFile, RatingRequestAfterHalfAnHourThenThreeHoursOncePerRun) {
    const std::pair<std::string, std::string> review{"review", "@cmd@"};
    // Run 1.
    stats().PlayTime_ = 1799;
    EXPECT_FALSE(stats().ShowPromptReview());
    EXPECT_TRUE(sent_.empty());
    stats().PlayTime_ = 1800;
    EXPECT_TRUE(stats().ShowPromptReview());
    EXPECT_EQ(sent_, (std::vector<std::pair<std::string, std::string>>{review}));
    EXPECT_EQ(stats().PromptCount_, 1);
    // This time would satisfy the second threshold, so the refusal comes from the request already
    // made in this run.
    stats().PlayTime_ = 10800;
    EXPECT_FALSE(stats().ShowPromptReview()) << "once per run";
    EXPECT_EQ(sent_.size(), 1u);

    // Run 2 starts from what run 1 saved when it asked.
    storage_data_testing::StartNewRun();
    // Cleared so that the count and time must come from the file; the test itself never called
    // Save.
    stats().Clear();
    ASSERT_TRUE(store()->Load());
    EXPECT_EQ(stats().PromptCount_, 1);
    EXPECT_EQ(stats().PlayTime_, 1800);
    stats().PlayTime_ = 10799;
    EXPECT_FALSE(stats().ShowPromptReview());
    stats().PlayTime_ = 10800;
    EXPECT_TRUE(stats().ShowPromptReview());
    EXPECT_EQ(stats().PromptCount_, 2);
    EXPECT_EQ(sent_.size(), 2u);

    // Run 3: never again.
    storage_data_testing::StartNewRun();
    ASSERT_TRUE(store()->Load());
    EXPECT_EQ(stats().PromptCount_, 2);
    // A count of 2 has a due time of 21600, long passed here, so it is the count that stops the
    // request.
    stats().PlayTime_ = INT_MAX;
    EXPECT_FALSE(stats().ShowPromptReview());
    EXPECT_EQ(sent_.size(), 2u);
}

TEST_F(SaveFile, NeverPromptReviewStopsRequestsAndSaves) {
    stats().NeverPromptReview();
    EXPECT_EQ(stats().PromptCount_, 1000);
    // The count of 1000 gives 1000 * 10800 seconds, which is 125 days of play.
    EXPECT_EQ(stats().GetPromptTime(), 10800000);
    const Bytes b = readFile(path_);
    ASSERT_EQ(b.size(), 14148u);
    // The shift binds tighter than the or: 0xE8 | 0x03 << 8 is 1000.
    EXPECT_EQ(b[13116] | b[13117] << 8, 1000);
    // Even a play time beyond the due time brings no request.
    stats().PlayTime_ = INT_MAX;
    EXPECT_FALSE(stats().ShowPromptReview());
    EXPECT_TRUE(sent_.empty());
}

TEST(Statistics, PromptTimeByCount) {
    // Counts of zero or below are due at 1800, others at count * 10800. For INT_MAX the product
    // would overflow an int, so the result is held at INT_MAX.
    const struct {
        int count, due;
    } cases[] = {{-3, 1800}, {0, 1800},        {1, 10800},
                 {2, 21600}, {1000, 10800000}, {INT_MAX, INT_MAX}};
    for (const auto& c : cases) {
        CStatistics s;
        s.PromptCount_ = c.count;
        EXPECT_EQ(s.GetPromptTime(), c.due) << c.count;
    }
}

// A failed save must leave the earlier file exactly as it was and say so.
TEST_F(SaveFile, FailedSavesKeepTheEarlierFileAndReportFalse) {
    store()->GameData_.SetRadishCount(5);
    ASSERT_TRUE(store()->Save());
    const Bytes earlier = readFile(path_);
    // This value stays in memory through all the failures below and is what the final save writes.
    store()->GameData_.SetRadishCount(6);

    // Interrupted after half of the temporary file was written.
    atomic_file_testing::SetFaultInjector([](size_t n) { return n / 2; });
    EXPECT_FALSE(store()->Save());
    atomic_file_testing::SetFaultInjector(nullptr);
    EXPECT_EQ(readFile(path_), earlier);
    // The half-written temporary file has to be gone too.
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"save.dat"});

    // The temporary file cannot be created (its name is taken by a directory).
    const std::string blocker = path_ + ".tmp" + std::to_string(static_cast<long>(::getpid()));
    // The blocking name must match the one the writer builds: target path, ".tmp" and the process
    // id.
    ASSERT_EQ(::mkdir(blocker.c_str(), 0755), 0);
    EXPECT_FALSE(store()->Save());
    EXPECT_EQ(readFile(path_), earlier);
    ::rmdir(blocker.c_str());

    // Storage that cannot hold a file at all: the parent is a regular file,
    // or does not exist.
    for (const std::string& name : {path_ + "/save.dat", dir_ + "/none/save.dat"}) {
        store()->SetFileName(name.c_str());
        EXPECT_FALSE(store()->Save()) << name;
    }
    EXPECT_EQ(readFile(path_), earlier);

    // Once storage works again the next save goes through.
    store()->SetFileName(path_.c_str());
    ASSERT_TRUE(store()->Save());
    // Set to 0 so that the 6 can come only from the file.
    store()->GameData_.SetRadishCount(0);
    ASSERT_TRUE(store()->Load());
    EXPECT_EQ(store()->GameData_.GetRadishCount(), 6);
}

// An unreadable save is never overwritten unseen: the load says why, and the
// next save first moves it to save.dat.bad, replacing an older one.
TEST_F(SaveFile, AnUnreadableSaveIsMovedAsideBeforeAFreshOneIsWritten) {
    enginetest::LogCapture log;
    // Long enough to hold a head, so it is refused for its magic and not for its length.
    const Bytes foreign(300, 0x5A);
    writeFile(path_, foreign);
    EXPECT_FALSE(store()->Load());
    EXPECT_EQ(log.count({"error: data: cannot read " + path_, "not a save file", ".bad"}), 1u)
        << log.joined();
    ASSERT_TRUE(store()->Save());
    EXPECT_EQ(readFile(path_ + ".bad"), foreign);
    EXPECT_EQ(readFile(path_).size(), static_cast<size_t>(kFile));
    EXPECT_EQ(log.count({"moved the unreadable " + path_}), 1u);

    // A later run finds a save cut short: it replaces the older .bad.
    Bytes cut = image();
    // At 13119 bytes the head and progress are whole and the prompt count is cut after three
    // bytes; that already makes the file unreadable as a save.
    cut.resize(kStats + 3);
    writeFile(path_, cut);
    EXPECT_FALSE(store()->Load());
    EXPECT_EQ(log.count({"cut short at " + std::to_string(kStats + 3) + " of 14148 bytes"}), 1u);
    ASSERT_TRUE(store()->Save());
    EXPECT_EQ(readFile(path_ + ".bad"), cut);
    ASSERT_TRUE(store()->Load());
    // A missing file is a first run: nothing to move, no line.
    ::unlink(path_.c_str());
    ::unlink((path_ + ".bad").c_str());
    // Comparing the number of lines catches any message, whatever its text.
    const size_t before = log.lines().size();
    EXPECT_FALSE(store()->Load());
    ASSERT_TRUE(store()->Save());
    EXPECT_EQ(log.lines().size(), before) << log.joined();
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"save.dat"});
}

// A directory in save.dat's place: every save fails with a line, the player
// is told once a run, and the directory (what was there) stays as it was.
TEST_F(SaveFile, ADirectoryInPlaceOfTheSaveFailsLoudlyAndTellsThePlayerOnce) {
    enginetest::LogCapture log;
    std::vector<std::string> told;
    // The handler refers to the local vector, so it is taken off again before the test ends.
    CGStorageData::SetSaveFailedHandler([&told](const std::string& p) { told.push_back(p); });
    ASSERT_EQ(::mkdir(path_.c_str(), 0755), 0);
    // A file inside lets the test see that the directory was neither emptied nor replaced.
    writeFile(path_ + "/keep", Bytes{1, 2, 3});
    EXPECT_FALSE(store()->Load());
    EXPECT_EQ(log.count({"cannot read " + path_, "not a regular file"}), 1u) << log.joined();
    // Two failing saves must give two log lines but a single call to the handler.
    EXPECT_FALSE(store()->Save());
    EXPECT_FALSE(store()->Save());
    CGStorageData::SetSaveFailedHandler(nullptr);
    EXPECT_EQ(told, std::vector<std::string>{path_});
    EXPECT_EQ(log.count({"error: data: cannot save " + path_ + ": Is a directory"}), 2u)
        << log.joined();
    EXPECT_EQ(readFile(path_ + "/keep"), (Bytes{1, 2, 3}));
    EXPECT_EQ(entries(path_), std::vector<std::string>{"keep"});
}

// Hostile files in save.dat's place are refused at once: a FIFO without a
// writer (it would block an ordinary open), a link to an endless device, and
// a huge file, of which only the layout's own size is ever read.
TEST_F(SaveFile, FifoDeviceAndHugeSavesAreBoundedReads) {
    enginetest::LogCapture log;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool loads;
    } cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false},
        {"link to /dev/zero",
         [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }, false},
        {"200 MB",
         [](const std::string& p) {
             // A valid image comes first and truncate then extends it with zeros, so the leading
             // 14148 bytes load as an ordinary save.
             writeFile(p, image());
             ASSERT_EQ(::truncate(p.c_str(), 200L * 1024 * 1024), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        // Names the case in failures raised inside make, where an ASSERT leaves just the lambda.
        SCOPED_TRACE(c.what);
        ::unlink(path_.c_str());
        c.make(path_);
        // The clock starts after the file is made, so it measures the load alone.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(store()->Load(), c.loads);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    // One line each for the FIFO and the device; the large file is a regular one and adds none.
    EXPECT_EQ(log.count({"cannot read " + path_ + ": not a regular file"}), 2u) << log.joined();
}

// The temporaries a killed save left behind go at start-up; those of a
// running writer (this process) and other names stay.
TEST_F(SaveFile, StaleTemporariesOfKilledWritersAreSwept) {
    enginetest::LogCapture log;
    const std::string mine = path_ + ".tmp" + std::to_string(static_cast<long>(::getpid()));
    // A pid beyond the kernel's limit belongs to no running process.
    const std::string stale = path_ + ".tmp4194305";
    for (const std::string& p :
         {mine, stale, dir_ + "/options.dat.tmp4194306", dir_ + "/notes.tmpx", dir_ + "/save.dat"})
        writeFile(p, Bytes{7});
    // The two removed are the stale save.dat and options.dat temporaries: the sweep goes by ".tmp"
    // and a process number, whatever the name before it. notes.tmpx has no number and stays.
    EXPECT_EQ(SweepStaleTemporaries(dir_), 2);
    std::vector<std::string> left = entries(dir_);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.tmpx", "save.dat",
                                              "save.dat.tmp" + std::to_string(::getpid())}));
    EXPECT_EQ(log.count({"removed " + stale}), 1u) << log.joined();
}

}  // namespace
