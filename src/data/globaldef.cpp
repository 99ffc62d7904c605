/*
 * Turns mode and achievement numbers into fixed texts. The mode names also form level file names,
 * so changing one changes which file is opened.
 */
#include "data/globaldef.h"

namespace Globaldef {

const char* ModeName(int mode) {
    static const char* const kNames[kModeCount] = {"Easy", "Normal", "Hard", "Crazy"};
    return mode >= 0 && mode < kModeCount ? kNames[mode] : "";
}

const char* AchievementName(int achievement) {
    // Positions must follow the ACHIEVEMENT values; the empty entry holds place 2 so that later
    // names keep their numbers.
    static const char* const kNames[kAchievementCount] = {
        "Uncatched by wolf 10 times",
        "Uncatched by wolf 50 times",
        "",
        "Got more than 10 radish",
        "Got more than 50 radish",
        "Use more than 10 radish",
        "Use more than 50 radish",
        "Clean easy mode",
        "Clean normal mode",
        "Clean hard mode",
        "Clean crazy mode",
    };
    return achievement >= 0 && achievement < kAchievementCount ? kNames[achievement] : "";
}

}  // namespace Globaldef
