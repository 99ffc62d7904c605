// Arbitrary bytes as the desktop program's command line: words split at zero
// bytes, read by the same parser the hophome program runs.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::vector<std::string> words{"hophome"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (size > 0) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    DesktopOptions o;
    std::string message;
    const int rc = ParseCommandLine(static_cast<int>(words.size()), argv.data(), &o, &message);
    check(rc == -1 || rc == 0 || rc == 2);
    if (rc != 0) {
        // Refused or --help: the usage is always shown.
        check(message.find("usage: hophome") != std::string::npos);
        return 0;
    }
    check(message.empty());
    // Accepted: every value inside what the program can do.
    check(o.width >= 0 && o.width <= DesktopOptions::kMaxSide);
    check(o.height >= 0 && o.height <= DesktopOptions::kMaxSide);
    check((o.width == 0) == (o.height == 0));
    check(o.frames >= 0 && o.frames <= DesktopOptions::kMaxFrames);
    check(o.script.empty() || o.headless);
    if (o.level)
        check(o.launch.mode >= 0 && o.launch.mode <= 3 && o.launch.round >= 0 &&
              o.launch.round <= 24);
    // A language names dictionary files: nothing that could leave the folder.
    for (unsigned char c : o.host.language) check(std::isalnum(c) || c == '-' || c == '_');
    check(o.host.language.find("..") == std::string::npos);
    return 0;
}
