// "--level MODE:LEVEL" parsing.
#include "game/level_launch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/enviroment.h"
#include "app/gdata.h"
#include "engine/render/sprite_frame_cache.h"
#include "game/game_layer.h"
#include "game_fixture.h"

// Checks how a MODE:LEVEL text turns into a mode and round, and how that pair then starts a level.
// Mode names match in upper or lower case and levels count from 1 to 25, while rounds count from
// 0, so Hard:12 gives mode 2, round 11. The second test writes its sheet, resource list and level
// file before loading, and looks the board up after one frame has applied the new scene.
TEST(LevelLaunchTest, GoodAndBadArguments) {
    struct Case {
        const char* arg;
        bool ok;
        int mode, round;
    } cases[] = {{"Hard:12", true, 2, 11},
                 {"Easy:1", true, 0, 0},
                 {"crazy:25", true, 3, 24},
                 {"NORMAL:007", true, 1, 6},
                 {"Hard:0", false, 0, 0},
                 {"Hard:26", false, 0, 0},
                 {"Hard:", false, 0, 0},
                 {"Hard", false, 0, 0},
                 {"Medium:3", false, 0, 0},
                 {":3", false, 0, 0},
                 {"Hard:-1", false, 0, 0},
                 {"Hard:1x", false, 0, 0},
                 {"Hard:99999999999", false, 0, 0},
                 {"", false, 0, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.arg);
        // -5 is no mode or round in the table, so a refused text shows that it left the mode as it
        // was.
        LevelLaunch out{-5, -5};
        std::string error;
        EXPECT_EQ(ParseLevelLaunch(c.arg, &out, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(out.mode, c.mode);
            EXPECT_EQ(out.round, c.round);
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_EQ(out.mode, -5);
            EXPECT_FALSE(error.empty());
        }
    }
}

class LevelStartTest : public HeadlessGame {};

TEST_F(LevelStartTest, SheetsOfTheResourceListAndThePlaySceneAtOnce) {
    CEnviroment::Instance()->Init(GameFixture::Dir().c_str(), "org.hophome.test", "u", "app", "xx");
    // No "xx" section: the "en" one is used; a record without a name ends
    // its section. menu.jpg and words are missing. The play scene cannot
    // work without the game's sheet: here one of a single frame no other test
    // draws, on the shipped picture, taken out again at the end.
    GameFixture::WriteResource(
        "game.plist",
        "<plist><dict><key>frames</key><dict><key>launch_test.png</key><dict>"
        "<key>frame</key><string>{{0,0},{4,4}}</string></dict></dict></dict></plist>");
    // The shipped picture is enciphered already, so its bytes are copied as they are instead of
    // going through WriteResource, which would encipher them again. Without overwrite_existing a
    // copy left by an earlier run would make copy_file throw.
    std::filesystem::copy_file(std::string(HOPHOME_BINARY_DIR) + "/Resources/game.png.cpt",
                               GameFixture::Dir() + "game.png.cpt",
                               std::filesystem::copy_options::overwrite_existing);
    // A destructor does the clean-up because a failing ASSERT returns from the test early. The
    // cached frames go before the files they came from.
    struct Restore {
        ~Restore() {
            engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("game.plist.cpt");
            std::remove((GameFixture::Dir() + "game.plist.cpt").c_str());
            std::remove((GameFixture::Dir() + "game.png.cpt").c_str());
        }
    } restore;
    GameFixture::WriteResource("res.txt",
                               "resource {\nname = game\nname = menu, format = jpg\nformat = png\n"
                               "name = never\n}\nen {\nname = words\n}\n");
    // Counts game, menu and words, so a listed name counts even when its picture is missing;
    // "never" lies behind the nameless record.
    EXPECT_EQ(LoadLevelSheets(), 3);

    // The section is level12 for round 11, as section names count from 1.
    GameFixture::WriteLevelFile(2, "level12 {\nx=2,y=2,type=rabbit\n}\n");
    LevelLaunch launch;
    ASSERT_TRUE(ParseLevelLaunch("Hard:12", &launch, nullptr));
    StartLevel(launch);
    driver.step();
    EXPECT_EQ(CGData::Instance()->GetMode(), 2);
    EXPECT_EQ(CGData::Instance()->GetRound(), 11);
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(Board()->GetSize(), 8);
    EXPECT_EQ(Board()->GetRabbits().size(), 1u);
}
