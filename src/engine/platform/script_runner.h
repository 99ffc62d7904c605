// Runs input scripts: the taps, swipes and waits of an end-to-end test.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

class HeadlessDriver;

// ScriptRunner reads a script of one command a line and plays it through a
// HeadlessDriver. Coordinates are design units, times seconds:
//
//   tap X Y
//   swipe X1 Y1 X2 Y2 [SECONDS]     (default 0.2 s)
//   key NAME                        (back, left, right, up, down, tab, or one
//                                    letter or digit: the keyboard's keys)
//   wait SECONDS
//   shot FILE.png                   (Director::screenshot)
//   # a comment; blank lines are ignored; a line may end in "# a comment"
//
// The whole script is checked before anything runs: a bad line stops the run
// with "line N: <what is wrong>: <the line>" and plays nothing. A failed
// screenshot stops the run at that line the same way.
class ScriptRunner {
public:
    struct Command {
        enum class Kind { Tap, Swipe, Key, Wait, Shot } kind;
        int line = 0;
        int key = 0;  // Key: the engine's key code
        Vec2 from, to;
        double seconds = 0.0;
        std::string file;
    };

    static constexpr double kDefaultSwipeSeconds = 0.2;
    // The bounds of a script: a wait or swipe of at most a simulated day,
    // points within a million design units of the origin, a file of 1 MB.
    static constexpr double kMaxSeconds = 86400;
    static constexpr double kMaxCoordinate = 1e6;
    static constexpr std::size_t kMaxScriptBytes = 1 << 20;

    // The lines above as a help text, one command a line.
    static const char* syntax();

    // Parses text; on the first bad line returns false with *error set.
    static bool parse(const std::string& text, std::vector<Command>* commands, std::string* error);
    // Parses and plays text. False with *error set on a bad line or a failed shot.
    static bool run(HeadlessDriver& driver, const std::string& text, std::string* error);
    // Reads the file (plain, through the file system) and runs it. Only a
    // regular file of at most kMaxScriptBytes is read: a directory, a FIFO or
    // a larger file is refused with the reason in *error.
    static bool runFile(HeadlessDriver& driver, const std::string& path, std::string* error);
};

}  // namespace engine
