// Arbitrary bytes as the desktop program's command line (words split at zero
// bytes), read by the parser the hophome program runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

int parse(std::vector<std::string> words, DesktopOptions* o, std::string* message) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(words.size()), argv.data(), o, message);
}

bool sameOptions(const DesktopOptions& a, const DesktopOptions& b) {
    return a.headless == b.headless && a.script == b.script && a.width == b.width &&
           a.height == b.height && a.frames == b.frames && a.vsync == b.vsync &&
           a.demo == b.demo && a.level == b.level && a.gles2 == b.gles2 &&
           a.resources == b.resources && a.launch.mode == b.launch.mode &&
           a.launch.round == b.launch.round && a.host.storageDir == b.host.storageDir &&
           a.host.language == b.host.language && a.host.verbose == b.host.verbose &&
           a.host.showcaseDir == b.host.showcaseDir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // argv[0] and then one word per zero-terminated run of bytes.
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
    if (!word.empty()) words.push_back(word);

    DesktopOptions o;
    std::string message;
    const int rc = parse(words, &o, &message);
    check(rc == -1 || rc == 0 || rc == 2);
    if (rc == -1) {
        // --help or --version answered; the program ends there.
        check(message.rfind("usage: hophome", 0) == 0 || message.rfind("hophome ", 0) == 0);
        return 0;
    }
    if (rc == 2) {
        // Refused: one line naming the program first, never silence.
        check(message.rfind("hophome: ", 0) == 0);
        check(message.find('\n') != std::string::npos && message.back() == '\n');
        return 0;
    }
    check(message.empty());
    // Accepted: every value inside what the program can do.
    check(o.width >= 0 && o.width <= DesktopOptions::kMaxSide);
    check(o.height >= 0 && o.height <= DesktopOptions::kMaxSide);
    check((o.width == 0) == (o.height == 0));
    check(o.frames >= 0 && o.frames <= DesktopOptions::kMaxFrames);
    check(o.script.empty() || o.headless);
    check(o.launch.mode >= 0 && o.launch.mode <= 3);
    check(o.launch.round >= 0 && o.launch.round <= 24);
    // A language names dictionary files: nothing that could leave their folder.
    for (unsigned char c : o.host.language)
        check((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_');
    // The same words give the same options.
    DesktopOptions again;
    std::string againMessage;
    check(parse(words, &again, &againMessage) == 0 && sameOptions(o, again));
    return 0;
}
