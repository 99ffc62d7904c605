// The result of one played level.
#pragma once

#include <cstdint>

// GameRecord is what one level came to: whether every rabbit got home, how
// many swipes it took and how many whole seconds. The play scene fills one for
// the level just played; the progress record keeps one per level, where a
// steps or time of 0 means that nothing has been recorded yet.
struct GameRecord {
    bool homed = false;
    int32_t steps = 0;
    int32_t time = 0;

    GameRecord() = default;
    GameRecord(bool homedIn, int32_t stepsIn, int32_t timeIn)
        : homed(homedIn), steps(stepsIn), time(timeIn) {}

    bool operator==(const GameRecord& o) const {
        return homed == o.homed && steps == o.steps && time == o.time;
    }
    bool operator!=(const GameRecord& o) const { return !(*this == o); }
};
