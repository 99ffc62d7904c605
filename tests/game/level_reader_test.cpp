// Level files onto grids: records, wolves in file order, tips and bad input.
#include "game/level_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/ini.h"
#include "game/board_rules.h"

namespace {

// Feeds level texts held in memory through CIni and LevelReader and checks what lands on the grid,
// in the wolf callback and in the tips. Doc parses a text, Load then applies one level section to
// a grid of the given size, handing over each wolf as it is read, and ReadTips and ReadTip read
// their own sections of the same document. Bad records are dropped or given defaults one by one,
// but a bad tutorial step empties the whole list.
CIni Doc(const std::string& text) {
    CIni doc;
    doc.Load(text.data(), static_cast<int>(text.size()));
    return doc;
}

}  // namespace

TEST(LevelReaderTest, NamesOfFilesAndSections) {
    EXPECT_EQ(LevelReader::FileName(0), "Easy.txt");
    EXPECT_EQ(LevelReader::FileName(3), "Crazy.txt");
    EXPECT_EQ(LevelReader::FileName(4), "");
    EXPECT_EQ(LevelReader::SectionName(1), "level1");
    EXPECT_EQ(LevelReader::SectionName(12), "level12");
    EXPECT_EQ(LevelReader::ModeByName("Hard"), 2);
    // Here case matters, unlike in the MODE:LEVEL argument; -1 stands for no such mode.
    EXPECT_EQ(LevelReader::ModeByName("hard"), -1);
}

TEST(LevelReaderTest, RecordsFillTheGridAndWolvesSeeOnlyEarlierRecords) {
    CIni doc =
        Doc("level3 {\n"
            "x = 2, y = 2, type = wolf, dir = right, speed = 2\n"
            "x = 2, y = 3, type = roadblock\n"
            "x = 1, y = 1, type = rabbit\n"
            "x = 3, y = 1, type = rabbit\n"
            "x = 0, y = 4, type = home\n"
            "x = 4, y = 4, type = trap\n"
            "x = 1, y = 3, type = Rabbit\n"
            "x = 3, y = 3, type = wolf, dir = sideways\n"
            "time = 30, step = 4\n"
            "}\n");
    BoardGrid grid;
    std::vector<WolfRecord> wolves;
    std::vector<BoardRules::WolfStep> firstSteps;
    // The callback runs in the middle of loading, so the grid it looks at holds the records read
    // so far. Moving the call to the end of Load would change every first step that a later record
    // blocks.
    int applied = LevelReader::Load(doc, 3, 6, grid, [&](const WolfRecord& w) {
        wolves.push_back(w);
        firstSteps.push_back(BoardRules::WolfNextStep(grid, w.cell, w.dir));
    });
    // Nine records less two: "Rabbit" with a capital is no known type, and the time record places
    // nothing.
    EXPECT_EQ(applied, 7);
    EXPECT_EQ(grid.At(2, 2), BoardGrid::Wolf);
    // x is the row and y the column: x = 2, y = 3 is At(2, 3).
    EXPECT_EQ(grid.At(2, 3), BoardGrid::Roadblock);
    EXPECT_EQ(grid.At(1, 1), BoardGrid::Rabbit);
    EXPECT_EQ(grid.At(0, 4), BoardGrid::Home);  // a house replaces a border tree
    EXPECT_EQ(grid.At(4, 4), BoardGrid::Trap);
    EXPECT_EQ(grid.At(1, 3), BoardGrid::Empty);
    ASSERT_EQ(wolves.size(), 2u);
    EXPECT_EQ(wolves[0].cell, BoardCell(2, 2));
    EXPECT_EQ(wolves[0].dir, DIR_RIGHT);
    EXPECT_FLOAT_EQ(wolves[0].speed, 2.0f);
    // The roadblock came later in the file: the first step ignores it.
    EXPECT_EQ(firstSteps[0].to, BoardCell(2, 3));
    // An unknown direction falls back to left and a missing speed to 1; the wolf itself is kept.
    EXPECT_EQ(wolves[1].dir, DIR_LEFT);
    EXPECT_FLOAT_EQ(wolves[1].speed, 1.0f);
}

TEST(LevelReaderTest, BadRecordsAndDocumentsLeaveASafeBoard) {
    struct Case {
        const char* what;
        std::string text;
        int applied;
    } cases[] = {
        {"missing section", "level9 {\nx = 1, y = 1, type = rabbit\n}\n", 0},
        {"unclosed section", "level1 {\nx = 1, y = 1, type = rabbit\n", 0},
        {"garbage words",
         "level1 {\nblah blah\n,,,==,\nx = one, y = two, type = rabbit\n"
         "x=\xff\xfe, type=\x01\n}\n",
         1},
        {"out of range",
         "level1 {\nx = 6, y = 1, type = rabbit\nx = -1, y = 2, type = trap\n"
         "x = 99999999999, y = 1, type = wolf\nx = 2, y = 6, type = home\n}\n",
         0},
        {"empty", "", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        CIni doc = Doc(c.text);
        BoardGrid grid;
        int wolves = 0;
        // On a grid of size 6 rows and columns run from 0 to 5, so 6 and -1 are both refused. The
        // one wolf record in the table has a row far beyond that, so the callback must stay
        // silent.
        EXPECT_EQ(LevelReader::Load(doc, 1, 6, grid, [&](const WolfRecord&) { ++wolves; }),
                  c.applied);
        EXPECT_EQ(wolves, 0);
    }
    // "x = one" reads as row 0: the record lands on the border, which is legal.
    CIni doc = Doc("level1 {\nx = one, y = two, type = rabbit\n}\n");
    BoardGrid grid;
    // No callback is needed for a level without wolves.
    LevelReader::Load(doc, 1, 6, grid, nullptr);
    EXPECT_EQ(grid.At(0, 0), BoardGrid::Rabbit);

    CIni speeds =
        Doc("level1 {\nx=1,y=1,type=wolf,speed=-3\nx=2,y=1,type=wolf,speed=nan\n"
            "x=3,y=1,type=wolf,speed=inf\nx=4,y=1,type=wolf,speed=0.5\n}\n");
    std::vector<float> got;
    LevelReader::Load(speeds, 1, 6, grid, [&](const WolfRecord& w) { got.push_back(w.speed); });
    // Negative, nan and infinite speeds become 1, while 0.5 passes unchanged. A nan let through
    // would fail here, as it equals nothing, itself included.
    EXPECT_EQ(got, (std::vector<float>{1.0f, 1.0f, 1.0f, 0.5f}));
}

TEST(LevelReaderTest, TenMegabytesOfNoiseLoadsWithoutHarm) {
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string noise(10 * 1024 * 1024, '\0');
    const char alphabet[] = "level1{}\n=, xytyperabbitwolfhome0123456789-\xff";
    // The - 1 keeps the string's closing zero byte out of the draw.
    for (char& c : noise) c = alphabet[rng() % (sizeof(alphabet) - 1)];
    CIni doc = Doc(noise);
    BoardGrid grid;
    // One parsed document and one grid serve all 25 levels, so whatever a level leaves behind
    // meets the next one.
    for (int level = 1; level <= 25; ++level)
        LevelReader::Load(doc, level, 9, grid,
                          [&](const WolfRecord& w) { EXPECT_TRUE(grid.Inside(w.cell)); });
    EXPECT_EQ(grid.Size(), 9);
}

TEST(LevelReaderTest, TipsAreTakenWholeOrNotAtAll) {
    CIni good = Doc("help {\nindex = 0, dir = 1\nindex = 1, dir = 2\n}\n");
    // The second argument is the number of rabbits, so valid indexes are 0 and 1. With a count of
    // 1 below, the first step is still good, yet the second spoils the list.
    auto tips = LevelReader::ReadTips(good, 2);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].index, 0);
    EXPECT_EQ(tips[0].dir, DIR_RIGHT);
    EXPECT_EQ(tips[1].dir, DIR_UP);
    EXPECT_TRUE(LevelReader::ReadTips(good, 1).empty());  // names a rabbit that is not there
    // Directions end at 3, so 4 is refused.
    CIni badDir = Doc("help {\nindex = 0, dir = 4\n}\n");
    EXPECT_TRUE(LevelReader::ReadTips(badDir, 2).empty());
    CIni none = Doc("level1 {\n}\n");
    EXPECT_TRUE(LevelReader::ReadTips(none, 2).empty());
}

TEST(LevelReaderTest, ATeachingTipBelongsToTheLevelItNames) {
    // The last record names no level. Asking for level 0 below makes sure that it is not taken for
    // a tip of that level.
    CIni doc = Doc("tips {\nlevel = 13, tip = trap\nlevel = 2, tip = wolf\ntip = orphan\n}\n");
    const struct {
        int level;
        const char* tip;
    } cases[] = {{13, "trap"}, {2, "wolf"}, {1, ""}, {0, ""}, {14, ""}};
    for (const auto& c : cases) EXPECT_EQ(LevelReader::ReadTip(doc, c.level), c.tip) << c.level;
    CIni none = Doc("level1 {\n}\n");
    EXPECT_EQ(LevelReader::ReadTip(none, 1), "");
}
