// The game's one log: every refused file, failed save and fallback goes here.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Log writes one line per call: level, subsystem, message. By default lines go
// to stderr as "hophome: <level>: <subsystem>: <message>"; a host whose
// platform has its own log (the phone's) installs a sink and receives each
// line's parts instead. Info lines are dropped unless the level is lowered to
// Info (a desktop --verbose run); warnings and errors are always written, and
// no setting silences errors.
//
// Messages are one line: control bytes in them (a newline in a file name read
// from outside) are written as '?', so no input can forge a second line, and
// a part longer than 1000 bytes is cut there and ends in "...".
//
// Thread safety: any thread may write at once (loader threads log refused
// pictures); lines never interleave. The sink is called under the log's lock,
// so a sink must not write to the log itself. setSink/setLevel belong to
// start-up (or a test fixture), before other threads log.
class Log {
public:
    enum class Level { Info, Warning, Error };
    using Sink =
        std::function<void(Level level, const std::string& subsystem, const std::string& message)>;

    static void write(Level level, const std::string& subsystem, const std::string& message);
    static void info(const std::string& subsystem, const std::string& message) {
        write(Level::Info, subsystem, message);
    }
    static void warning(const std::string& subsystem, const std::string& message) {
        write(Level::Warning, subsystem, message);
    }
    static void error(const std::string& subsystem, const std::string& message) {
        write(Level::Error, subsystem, message);
    }

    // Replaces the sink (an empty one restores stderr) and returns the one it
    // replaced, so a test can capture lines and put things back.
    static Sink setSink(Sink sink);
    // Lowest level written; returns the previous one. Error is the highest
    // value it takes: errors are always written.
    static Level setLevel(Level lowest);

    // "info", "warning" or "error".
    static const char* levelName(Level level);
    // The line as the default sink writes it, without the newline.
    static std::string format(Level level, const std::string& subsystem,
                              const std::string& message);
};

}  // namespace engine
