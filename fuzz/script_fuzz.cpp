// Arbitrary bytes as a headless input script (hophome --headless --script).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/script_runner.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool finite(const engine::Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::ScriptRunner::Command> commands;
    std::string error;
    const bool ok = engine::ScriptRunner::parse(text, &commands, &error);
    // A refused script names its line and plays nothing; an accepted one is
    // nothing but well-formed commands in line order.
    if (!ok) {
        check(commands.empty());
        check(error.rfind("line ", 0) == 0);
        return 0;
    }
    int line = 0;
    for (const engine::ScriptRunner::Command& c : commands) {
        check(c.line > line);
        line = c.line;
        using Kind = engine::ScriptRunner::Command::Kind;
        switch (c.kind) {
            case Kind::Tap:
                check(finite(c.from));
                break;
            case Kind::Swipe:
                check(finite(c.from) && finite(c.to));
                check(std::isfinite(c.seconds) && c.seconds >= 0);
                break;
            case Kind::Wait:
                check(std::isfinite(c.seconds) && c.seconds >= 0);
                break;
            case Kind::Shot:
                check(c.file.size() > 4);
                break;
            case Kind::Key:
                break;
        }
    }
    // Parsing is a function of the text alone.
    std::vector<engine::ScriptRunner::Command> again;
    check(engine::ScriptRunner::parse(text, &again, nullptr) && again.size() == commands.size());
    return 0;
}
