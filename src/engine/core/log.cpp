/*
 * Filters each message by level, then hands its cleaned parts to the installed sink or writes one
 * formatted line to stderr. One mutex covers the sink, the level and the output itself, which
 * keeps lines whole.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {

// Function-local statics are built on first use, so logging works even during static
// initialisation.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

// Guarded by logMutex().
Log::Sink& sinkSlot() {
    static Log::Sink sink;
    return sink;
}
Log::Level& levelSlot() {
    static Log::Level level = Log::Level::Warning;
    return level;
}

// A message quotes outside text (a file name, an address); a line stays
// readable however long that was.
constexpr size_t kLongestPart = 1000;

// Cuts before replacing, so a 1200-byte text becomes 1003 bytes with the dots.
std::string oneLine(const std::string& text) {
    std::string out = text.size() > kLongestPart ? text.substr(0, kLongestPart) + "..." : text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

}  // namespace

const char* Log::levelName(Level level) {
    switch (level) {
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "error";
}

std::string Log::format(Level level, const std::string& subsystem, const std::string& message) {
    return std::string("hophome: ") + levelName(level) + ": " + oneLine(subsystem) + ": " +
           oneLine(message);
}

void Log::write(Level level, const std::string& subsystem, const std::string& message) {
    std::lock_guard<std::mutex> lock(logMutex());
    // Relies on the enum running from Info up to Error.
    if (level < levelSlot()) return;
    if (sinkSlot()) {
        sinkSlot()(level, oneLine(subsystem), oneLine(message));
        return;
    }
    const std::string line = format(level, subsystem, message) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    Sink old = std::move(sinkSlot());
    // A moved-from std::function has an unspecified value, so the slot is assigned again at once,
    // under the same lock.
    sinkSlot() = std::move(sink);
    return old;
}

Log::Level Log::setLevel(Level lowest) {
    std::lock_guard<std::mutex> lock(logMutex());
    const Level old = levelSlot();
    // Clamped so that the level test in write cannot drop an error.
    levelSlot() = lowest > Level::Error ? Level::Error : lowest;
    return old;
}

}  // namespace engine
