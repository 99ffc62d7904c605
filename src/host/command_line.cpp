#include "host/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

const char kUsage[] =
    "usage: hophome [--window WxH] [--no-vsync] [--frames N] [--level MODE:LEVEL] [--renderer R]\n"
    "       hophome --headless [--script FILE] [--window WxH] [--frames N] [--level MODE:LEVEL]\n"
    "               [--renderer R]\n"
    "       hophome --demo [--headless ...]   the engine's demo scene instead of the game\n"
    "  --level MODE:LEVEL   open a level directly, e.g. --level Hard:12 (levels 1 to 25)\n"
    "  --renderer R         sdl (SDL's renderer, the default) or gles2 (the phone's: OpenGL\n"
    "                       ES 2 in the window, or in an offscreen EGL surface headless)\n"
    "  --resources DIR      read the game's resources from DIR instead of the built tree\n";

// A decimal whole number from text up to stop (or the end, for 0) within
// [low, high]; false for anything else, overflow included. *rest: at stop.
bool parseWhole(const char* text, char stop, long low, long high, long* out, const char** rest) {
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno == ERANGE || v < low || v > high) return false;
    if (stop ? *end != stop : *end != '\0') return false;
    *out = v;
    if (rest) *rest = end;
    return true;
}

bool parseSize(const char* text, int* w, int* h) {
    const long side = DesktopOptions::kMaxSide;
    long width = 0, height = 0;
    const char* rest = nullptr;
    if (!parseWhole(text, 'x', 1, side, &width, &rest) &&
        !parseWhole(text, 'X', 1, side, &width, &rest))
        return false;
    if (!parseWhole(rest + 1, 0, 1, side, &height, nullptr)) return false;
    *w = static_cast<int>(width);
    *h = static_cast<int>(height);
    return true;
}

}  // namespace

int ParseCommandLine(int argc, char** argv, DesktopOptions* o, std::string* message) {
    const std::string usage = kUsage;
    auto refuse = [&](const std::string& why, bool hostUsage) {
        *message = "hophome: " + why + "\n" + usage + (hostUsage ? DesktopHost::Usage() : "");
        return 2;
    };
    message->clear();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string hostError;
        const int taken = DesktopHost::TakeOption(argc, argv, i, o->host, hostError);
        if (taken < 0) return refuse(hostError, true);
        if (taken > 0) continue;
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") {
            *message = usage + DesktopHost::Usage();
            return -1;
        } else if (a == "--demo") {
            o->demo = true;
        } else if (a == "--level") {
            const char* v = value();
            if (!v) return refuse(a + " needs MODE:LEVEL", false);
            std::string error;
            if (!ParseLevelLaunch(v, &o->launch, &error)) return refuse(error, false);
            o->level = true;
        } else if (a == "--resources") {
            const char* v = value();
            if (!v) return refuse(a + " needs a folder", false);
            o->resources = v;
        } else if (a == "--headless") {
            o->headless = true;
        } else if (a == "--script") {
            const char* v = value();
            if (!v) return refuse(a + " needs a file", false);
            o->script = v;
        } else if (a == "--window") {
            const char* v = value();
            if (!v) return refuse(a + " needs a size WxH", false);
            if (!parseSize(v, &o->width, &o->height))
                return refuse("bad window size '" + std::string(v) + "' (want WxH, e.g. 450x720)",
                              false);
        } else if (a == "--frames") {
            const char* v = value();
            if (!v) return refuse(a + " needs a count", false);
            if (!parseWhole(v, 0, 1, DesktopOptions::kMaxFrames, &o->frames, nullptr))
                return refuse("bad frame count '" + std::string(v) + "' (1 to " +
                                  std::to_string(DesktopOptions::kMaxFrames) + ")",
                              false);
        } else if (a == "--renderer") {
            const char* v = value();
            if (!v) return refuse(a + " needs sdl or gles2", false);
            const std::string r = v;
            if (r != "sdl" && r != "gles2")
                return refuse("unknown renderer '" + r + "' (sdl or gles2)", false);
            o->gles2 = r == "gles2";
        } else if (a == "--no-vsync") {
            o->vsync = false;
        } else {
            return refuse("unknown option '" + a + "'", true);
        }
    }
    if (!o->script.empty() && !o->headless)
        return refuse("--script runs headless; add --headless", false);
    return 0;
}
