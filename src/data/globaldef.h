// Game-wide numbering: the modes and the achievements.
#pragma once

namespace Globaldef {

// The four modes; their names also name the level files ("Easy.txt") and the
// title frames.
constexpr int kModeCount = 4;
constexpr int kLevelCount = 25;

// "Easy", "Normal", "Hard", "Crazy" for modes 0 to 3; the empty string for any
// other number.
const char* ModeName(int mode);

// Achievement numbers as the progress record stores them and the id table
// (la.txt) maps them to the host's service ids. Number 2 is not used by the
// game; its flag is kept (and stored) but never set.
enum ACHIEVEMENT {
    ACH_UNCATCHED_10 = 0,
    ACH_UNCATCHED_50 = 1,
    ACH_UNUSED_2 = 2,
    ACH_RADISH_10 = 3,
    ACH_RADISH_50 = 4,
    ACH_USE_RADISH_10 = 5,
    ACH_USE_RADISH_50 = 6,
    ACH_CLEAN_EASY = 7,
    ACH_CLEAN_NORMAL = 8,
    ACH_CLEAN_HARD = 9,
    ACH_CLEAN_CRAZY = 10,
};
constexpr int kAchievementCount = 11;

// The name an achievement goes by in analytics labels, for example
// "Clean easy mode"; the empty string for 2 and for numbers outside 0..10.
const char* AchievementName(int achievement);

}  // namespace Globaldef
