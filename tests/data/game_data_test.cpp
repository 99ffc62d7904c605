/*
 * Fixes the byte layout of the saved game record and the rules by which its fields are read,
 * written and reset. Records pass through blockOf and readInto, which stream them to and from
 * plain bytes, and fieldTable ties byte offsets to the matching setters and getters. The best time
 * and step getters consult level files before the stored value, so the layout tests run with
 * search paths that lead nowhere. The last fixture does the reverse and supplies level files to
 * show which source wins.
 */
#include "data/game_data.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/crypt.h"
#include "data/memory_stream.h"
#include "data/stream_proxy.h"
#include "engine/platform/file_utils.h"
#include "search_dir_test.h"

namespace {

using Bytes = std::vector<unsigned char>;
constexpr int kBlock = CGameData::kBlockSize;

// Copies the bytes out before the local stream and its buffer go away.
Bytes blockOf(const CGameData& d) {
    MemoryStream s;
    OStreamProxy out(s);
    out << d;
    return Bytes(s.GetBuf(), s.GetBuf() + s.Size());
}

// Reads bytes through a proxy; returns the stream state afterwards.
bool readInto(CGameData& d, const Bytes& bytes) {
    MemoryStream s;
    s.Write(bytes.data(), static_cast<int>(bytes.size()));
    // Goes back to the first byte, so that the read starts at what was just written.
    s.Beg();
    IStreamProxy in(s);
    in >> d;
    return in.GetState();
}

// Stores the lowest byte first, as many bytes as width says. Going through unsigned keeps negative
// values well defined: -5000 is 0xFFFFEC78 and is stored as 78 EC FF FF.
void put(Bytes& b, int at, int width, int value) {
    for (int i = 0; i < width; ++i)
        b[at + i] = static_cast<unsigned char>(unsigned(value) >> (8 * i));
}

// One field of the stored block: where it lives, a value that is distinct
// from every other row's, how to set it (null where the record offers no
// setter) and how to read it back.
struct Field {
    std::string name;
    int offset;
    int width;
    int value;
    std::function<void(CGameData&)> set;
    std::function<int(CGameData&)> read;
};

// Offsets are written out as numbers instead of being taken from the record's own code, so a field
// that moves there fails the tests. A new stored field needs a row here to be covered.
std::vector<Field> fieldTable() {
    std::vector<Field> t;
    // A mode has 25 levels, and arrays are laid out mode after mode: mode 1, level 7 is index 32.
    auto ml = [](int m, int l) { return 25 * m + l; };
    // The first slot, one in the middle and the last, index 99, are enough to show a wrong stride
    // or swapped indices.
    for (auto [m, l] : {std::pair<int, int>{0, 0}, {1, 7}, {3, 24}}) {
        const std::string at = "[" + std::to_string(m) + "][" + std::to_string(l) + "]";
        const int i = ml(m, l);
        // Times fill bytes 0 to 399 and steps 400 to 799; the last slots start at 396 and 796.
        t.push_back({"best time" + at, 4 * i, 4, 1000 + i, nullptr,
                     [=](CGameData& d) { return d.GetBestTimeByMode(m, l); }});
        t.push_back({"best step" + at, 400 + 4 * i, 4, 2000 + i, nullptr,
                     [=](CGameData& d) { return d.GetBestStepByMode(m, l); }});
        t.push_back({"level state" + at, 800 + 4 * i, 4, 3,
                     [=](CGameData& d) { d.setRound(m, l, 3); },
                     [=](CGameData& d) { return d.getRound(m)[l]; }});
        // A record takes 12 bytes: the flag, three bytes of padding, then steps at +4 and time at
        // +8. One hundred of them end at 2400, and no row covers the bytes from there to 12000.
        const int r = 1200 + 12 * i;
        t.push_back({"record homed" + at, r, 1, 1,
                     [=](CGameData& d) {
                         // The record is set as a whole, so the current one is fetched first to
                         // leave its other two members unchanged.
                         GameRecord g = d.GetGameRecord(m, l);
                         g.homed = true;
                         d.SetGameRecord(m, l, g);
                     },
                     [=](CGameData& d) { return int(d.GetGameRecord(m, l).homed); }});
        t.push_back({"record steps" + at, r + 4, 4, 4000 + i,
                     [=](CGameData& d) {
                         GameRecord g = d.GetGameRecord(m, l);
                         g.steps = 4000 + i;
                         d.SetGameRecord(m, l, g);
                     },
                     [=](CGameData& d) { return d.GetGameRecord(m, l).steps; }});
        // A negative value shows that the sign survives the trip.
        t.push_back({"record time" + at, r + 8, 4, -(5000 + i),
                     [=](CGameData& d) {
                         GameRecord g = d.GetGameRecord(m, l);
                         g.time = -(5000 + i);
                         d.SetGameRecord(m, l, g);
                     },
                     [=](CGameData& d) { return d.GetGameRecord(m, l).time; }});
    }
    // Four different bytes, so a wrong byte order cannot go unnoticed.
    t.push_back({"radish count", 12000, 4, 0x12345678,
                 [](CGameData& d) { d.SetRadishCount(0x12345678); },
                 [](CGameData& d) { return d.GetRadishCount(); }});
    // The tool counts start at 12004 and the next rounds at 12016, which leaves room for exactly
    // three types.
    for (int k = 0; k < kToolTypeCount; ++k) {
        const TOOL_TYPE type = static_cast<TOOL_TYPE>(k);
        t.push_back({"tool " + std::to_string(k), 12004 + 4 * k, 4, 60 + k,
                     [=](CGameData& d) { d.SetToolCountByType(type, 60 + k); },
                     [=](CGameData& d) { return d.GetToolCountByType(type); }});
    }
    // Next rounds take 12016 to 12031 and the stage flags 12032 to 12035, one byte apiece.
    for (int m = 0; m < 4; ++m) {
        t.push_back({"next round " + std::to_string(m), 12016 + 4 * m, 4, 20 + m,
                     [=](CGameData& d) { d.SetNextRound(m, 20 + m); },
                     [=](CGameData& d) { return d.GetNextRound(m); }});
        t.push_back({"stage clear " + std::to_string(m), 12032 + m, 1, 1,
                     [=](CGameData& d) { d.SetStageClear(m, true); },
                     [=](CGameData& d) { return int(d.GetStageClear(m)); }});
    }
    t.push_back({"show tips", 12036, 1, 1, [](CGameData& d) { d.SetShowTips(true); },
                 [](CGameData& d) { return int(d.HasShowTips()); }});
    // One byte per flag from 12037 on, so achievement 10 is at 12047.
    for (int a = 0; a < Globaldef::kAchievementCount; ++a) {
        const auto type = static_cast<Globaldef::ACHIEVEMENT>(a);
        t.push_back({"achievement " + std::to_string(a), 12037 + a, 1, 1,
                     [=](CGameData& d) { d.SetAchievementByType(type, true); },
                     [=](CGameData& d) { return int(d.GetAchievementByType(type)); }});
    }
    // On a fresh record, where the counter is zero, adding 77 does the work of a setter.
    t.push_back({"uncatched by wolf", 12080, 4, 77, [](CGameData& d) { d.AddUncatchByWolf(77); },
                 [](CGameData& d) { return d.GetUncatchByWolf(); }});
    return t;
}

// The level files must not be found while the table is checked: the best
// time and step getters then return the stored values.
class NoLevelFiles : public ::testing::Test {
protected:
    // The search paths belong to a shared instance, so they are saved here and put back in
    // TearDown; otherwise later tests would look in a directory that does not exist.
    void SetUp() override {
        saved_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({"/nonexistent-hophome-dir"});
    }
    void TearDown() override { engine::FileUtils::getInstance()->setSearchPaths(saved_); }
    std::vector<std::string> saved_;
};

TEST_F(NoLevelFiles, FreshRecordWritesLevelZeroOpenEverythingElseLockedOrZero) {
    CGameData d;
    const Bytes b = blockOf(d);
    ASSERT_EQ(b.size(), size_t(kBlock));
    for (int i = 0; i < kBlock; ++i) {
        const bool levelState = i >= 800 && i < 1200;
        // Turns a byte position into a level. Byte 900 gives (900 - 800) / 4 = 25, level 0 of mode
        // 1, so it must be zero; byte 804 gives level 1, which is locked. A locked level holds -1,
        // four bytes of 0xFF.
        const bool levelZero = levelState && ((i - 800) / 4) % 25 == 0;
        const int expected = levelState && !levelZero ? 0xFF : 0;
        ASSERT_EQ(b[i], expected) << "byte " << i;
    }
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(d.getRound(m)[0], 0);
        for (int l = 1; l < 25; ++l) EXPECT_EQ(d.getRound(m)[l], -1);
        EXPECT_FALSE(d.GetStageClear(m));
    }
    for (int a = 0; a < Globaldef::kAchievementCount; ++a)
        EXPECT_FALSE(d.GetAchievementByType(static_cast<Globaldef::ACHIEVEMENT>(a)));
    EXPECT_FALSE(d.HasShowTips());
}

TEST_F(NoLevelFiles, EveryFieldReadsAndWritesAtItsOffset) {
    const std::vector<Field> table = fieldTable();

    // Reading: a block holding each row's value at its offset, and zero or the
    // fresh level state everywhere else.
    Bytes stored = blockOf(CGameData());
    // Fills the block by hand and not with the setters, so a mistake shared by setter and writer
    // cannot hide one in the reader.
    for (const Field& f : table) put(stored, f.offset, f.width, f.value);
    CGameData loaded;
    ASSERT_TRUE(readInto(loaded, stored));
    for (const Field& f : table) EXPECT_EQ(f.read(loaded), f.value) << f.name;
    EXPECT_EQ(blockOf(loaded), stored) << "a read block must write back unchanged";

    // Writing: each setter lands on its own bytes and nowhere else.
    const Bytes fresh = blockOf(CGameData());
    for (const Field& f : table) {
        // The best time and best step rows have no setter and are covered by the reading half.
        if (!f.set) continue;
        // A new record for each row, so that a stray write by one setter is not mixed up with the
        // bytes of another.
        CGameData d;
        f.set(d);
        Bytes expected = fresh;
        put(expected, f.offset, f.width, f.value);
        EXPECT_EQ(blockOf(d), expected) << f.name;
    }
}

// Loading and saving again can therefore change a block: 2 comes back as 0, 3 and 0xFF as 1, and
// padding as 0. The table test avoids this by storing flags as 1.
TEST_F(NoLevelFiles, FlagsReadTheLowestBitAndWriteZeroOrOne) {
    Bytes stored = blockOf(CGameData());
    stored[12036] = 2;       // show tips: bit 0 clear
    stored[12037 + 10] = 3;  // achievement 10: bit 0 set
    stored[1200] = 0xFF;     // record [0][0] homed
    stored[1201] = 0xAB;     // its padding
    CGameData d;
    ASSERT_TRUE(readInto(d, stored));
    EXPECT_FALSE(d.HasShowTips());
    EXPECT_TRUE(d.GetAchievementByType(Globaldef::ACH_CLEAN_CRAZY));
    EXPECT_TRUE(d.GetGameRecord(0, 0).homed);
    const Bytes written = blockOf(d);
    EXPECT_EQ(written[12036], 0);
    EXPECT_EQ(written[12047], 1);
    EXPECT_EQ(written[1200], 1);
    EXPECT_EQ(written[1201], 0);
}

TEST_F(NoLevelFiles, ShortBlockTurnsStateBadAfterTakingTheBytesThatCame) {
    CGameData d;
    d.SetRadishCount(9);
    Bytes stored = blockOf(CGameData());
    put(stored, 0, 4, 41);          // best time [0][0]
    put(stored, 4, 4, 0x01020304);  // best time [0][1]: only its low two bytes come
    // Leaves four bytes for the first value and two for the second. These are 04 and 03, and the
    // missing upper half keeps its earlier zeros, giving 0x0304.
    stored.resize(6);
    EXPECT_FALSE(readInto(d, stored));
    EXPECT_EQ(d.GetBestTimeByMode(0, 0), 41);
    EXPECT_EQ(d.GetBestTimeByMode(0, 1), 0x0304);
    EXPECT_EQ(d.GetRadishCount(), 9);

    // Once bad, a stream is not read further.
    MemoryStream s;
    // All zeros, so any read that did take place would turn the radish count from 9 to 0.
    const Bytes whole(kBlock, 0);
    s.Write(whole.data(), kBlock);
    s.Beg();
    s.SetState(false);
    IStreamProxy in(s);
    in >> d;
    EXPECT_EQ(s.Pos(), 0);
    EXPECT_EQ(d.GetRadishCount(), 9);
}

TEST_F(NoLevelFiles, ResetClearsEverythingReservedBytesIncluded) {
    // Sets the bytes no getter reaches as well; comparing whole blocks after Reset shows whether
    // they were cleared.
    Bytes stored(kBlock, 0xFF);
    CGameData d;
    ASSERT_TRUE(readInto(d, stored));
    EXPECT_TRUE(d.GetAchievementByType(Globaldef::ACH_CLEAN_CRAZY));
    d.Reset();
    EXPECT_FALSE(d.GetAchievementByType(Globaldef::ACH_CLEAN_CRAZY));
    EXPECT_EQ(blockOf(d), blockOf(CGameData()));
}

// Counts simply add up: 3 and 3 make 6, and taking one from zero gives -1. Callers have to keep
// them in range themselves.
TEST(GameData, CountersAddWithoutFloorOrCeiling) {
    CGameData d;
    d.AddUncatchByWolf(3);
    d.AddUncatchByWolf(3);
    EXPECT_EQ(d.GetUncatchByWolf(), 6);
    d.AddToolCountByType(TOOL_RESIN, -1);
    EXPECT_EQ(d.GetToolCountByType(TOOL_RESIN), -1);
    EXPECT_EQ(d.GetToolCountByType(TOOL_TIMBO), 0);
}

// An index past the last name gives an empty string and not null, which EXPECT_STREQ tells apart.
// Achievement 2 has an empty name although it lies inside the range.
TEST(Globaldef, NamesOfModesAndAchievements) {
    EXPECT_STREQ(Globaldef::ModeName(0), "Easy");
    EXPECT_STREQ(Globaldef::ModeName(3), "Crazy");
    EXPECT_STREQ(Globaldef::ModeName(4), "");
    EXPECT_STREQ(Globaldef::AchievementName(0), "Uncatched by wolf 10 times");
    EXPECT_STREQ(Globaldef::AchievementName(2), "");
    EXPECT_STREQ(Globaldef::AchievementName(6), "Use more than 50 radish");
    EXPECT_STREQ(Globaldef::AchievementName(10), "Clean crazy mode");
    EXPECT_STREQ(Globaldef::AchievementName(11), "");
}

// Level files enciphered into a fresh directory that is the only search path.
class LevelTargets : public SearchDirTest {
protected:
    void writeLevels(const std::string& mode, const std::string& text) {
        write(mode + ".txt.cpt",
              Crypt::EncipherResource(text.data(), static_cast<int>(text.size())));
    }
    // A record whose cached targets are the given values everywhere.
    static CGameData withCachedTargets(int time, int step) {
        // Best times and steps have no setter, so the values come in through a stored block.
        Bytes b = blockOf(CGameData());
        // Covers 4 modes of 25 levels, the times first and the steps 400 bytes later.
        for (int i = 0; i < 100; ++i) {
            put(b, 4 * i, 4, time);
            put(b, 400 + 4 * i, 4, step);
        }
        CGameData d;
        readInto(d, b);
        return d;
    }
};

TEST_F(LevelTargets, FirstRecordCarryingThePropertyWinsElseTheCachedValueStays) {
    writeLevels("Easy",
                "level1 {\nw=7, h=7\ntime=40, step=12\ntime=90, step=30\n}\n"
                "level2 {\nstep=5\ntime = abc\n}\n"
                "level3 {\nw=7\n}\n");
    // Levels count from 0 in the record and from 1 in section names, so level 24 must read
    // "level25". The time=1 in "level24" would expose a lookup that is off by one.
    writeLevels("Crazy", "level24 {\ntime=1\n}\nlevel25 {\ntime=250, step=25\n}\n");
    const struct {
        int mode, level, time, step;
    } cases[] = {
        {0, 0, 40, 12},  // first record without time, second with time=40
        {0, 1, 0, 5},    // "abc" is not empty: it is taken, as 0
        {0, 2, 55, 66},  // section without the properties: cached values
        {0, 3, 55, 66},  // no section level4
        {1, 0, 55, 66},  // no Normal.txt
        {3, 24, 250, 25},
    };
    for (const auto& c : cases) {
        // A new record per case, since a lookup overwrites the cached value. No level file
        // contains 55 or 66, so these results can come from the cache alone.
        CGameData d = withCachedTargets(55, 66);
        EXPECT_EQ(d.GetBestTimeByMode(c.mode, c.level), c.time) << c.mode << "/" << c.level;
        EXPECT_EQ(d.GetBestStepByMode(c.mode, c.level), c.step) << c.mode << "/" << c.level;
        // The value read is cached and survives the file going away.
        engine::FileUtils::getInstance()->setSearchPaths({"/nonexistent-hophome-dir"});
        EXPECT_EQ(d.GetBestTimeByMode(c.mode, c.level), c.time);
        // Looks at the lowest byte of the stored time, which is enough because all expected values
        // fit in one byte. Mode 3, level 24 is at 4 * 99 = 396.
        EXPECT_EQ(blockOf(d)[4 * (25 * c.mode + c.level)], c.time & 0xFF);
        // Brings the level files back for the next case.
        engine::FileUtils::getInstance()->setSearchPaths({dir_});
    }
}

}  // namespace
