// Collects the game's log lines for a test and puts the previous sink and
// level back when it goes.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace enginetest {

// Swaps the global sink and level on construction and restores them on destruction, so nested
// captures must end in reverse order, as scopes make them do.
class LogCapture {
public:
    explicit LogCapture(engine::Log::Level lowest = engine::Log::Level::Warning)
        : oldLevel_(engine::Log::setLevel(lowest)) {
        // The sink is installed in the body, when mutex_ and lines_ already exist, because a line
        // may arrive from another thread at once.
        oldSink_ =
            engine::Log::setSink([this](engine::Log::Level level, const std::string& subsystem,
                                        const std::string& message) {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(engine::Log::format(level, subsystem, message));
            });
    }
    ~LogCapture() {
        engine::Log::setSink(std::move(oldSink_));
        engine::Log::setLevel(oldLevel_);
    }
    // The installed sink holds this object's address, and a copy would restore the old sink a
    // second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // How many lines hold every one of the given pieces.
    size_t count(std::initializer_list<std::string> pieces) const {
        std::lock_guard<std::mutex> lock(mutex_);
        // Pieces are matched as substrings in any order; an empty list matches every line.
        return static_cast<size_t>(
            std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
                for (const auto& p : pieces)
                    if (line.find(p) == std::string::npos) return false;
                return true;
            }));
    }
    std::string joined() const {
        std::string all;
        // lines() takes the lock and returns a copy. Locking here as well would deadlock, since
        // std::mutex is not recursive.
        for (const auto& l : lines()) all += l + "\n";
        return all;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    engine::Log::Sink oldSink_;
    engine::Log::Level oldLevel_;
};

}  // namespace enginetest
