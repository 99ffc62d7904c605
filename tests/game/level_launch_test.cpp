// "--level MODE:LEVEL" parsing.
#include "game/level_launch.h"

#include <gtest/gtest.h>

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
