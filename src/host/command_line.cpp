/*
 * Turns argv into DesktopOptions in one pass from left to right. Each word is offered to the
 * host's options first, and what the host declines is matched against the program's own. Values
 * are checked as they are read, while the checks on the language and on --script with --headless
 * wait until the pass is over. Options are stored along the way, so after a refusal the struct may
 * be partly filled and only a return of 0 makes it usable.
 */
#include "host/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/platform/script_runner.h"

namespace {

// Help() and refuse() may put the host's usage lines straight after this text, so it has to end
// with a newline.
const char kUsage[] =
    "usage: hophome [--window WxH] [--no-vsync] [--frames N] [--level MODE:LEVEL] [--renderer R]\n"
    "       hophome --headless [--script FILE] [--window WxH] [--frames N] [--level MODE:LEVEL]\n"
    "               [--renderer R]\n"
    "       hophome --demo [--headless ...]   the engine's demo scene instead of the game\n"
    "       hophome --help | --version\n";

// What --help adds: each option of the program (the host's follow).
const char kOptionHelp[] =
    "  --headless           no window: draw offscreen, play the --script, then end\n"
    "  --script FILE        the input script a headless run plays (lines below)\n"
    "  --window WxH         the window's (or the offscreen surface's) size in pixels\n"
    "  --frames N           end after N frames\n"
    "  --no-vsync           do not wait for the display's refresh\n"
    "  --level MODE:LEVEL   open a level directly, e.g. --level Hard:12 (levels 1 to 25)\n"
    "  --renderer R         sdl (SDL's renderer, the default) or gles2 (the phone's: OpenGL\n"
    "                       ES 2 in the window, or in an offscreen EGL surface headless)\n"
    "  --resources DIR      read the game's resources from DIR instead of the installed tree\n"
    "  (a window rebuilds its render device on SIGUSR1, as a phone that lost its graphics\n"
    "   context does: kill -USR1 PID)\n";

// The dictionaries the build ships, as "de en es fr ru".
const char kLanguages[] = HOPHOME_LANGUAGES;

// The spaces added around both the list and the code let only whole codes match: in "de en es",
// "en" is found as " en " but "e" is not.
bool KnownLanguage(const std::string& code) {
    const std::string list = std::string(" ") + kLanguages + " ";
    return !code.empty() && list.find(" " + code + " ") != std::string::npos;
}

std::string Help() {
    return std::string(kUsage) + DesktopHost::Usage() + kOptionHelp + DesktopHost::Help() +
           "  languages: " + kLanguages + "\nscript lines (--script FILE):\n" +
           engine::ScriptRunner::syntax();
}

// A decimal whole number from text up to stop (or the end, for 0) within
// [low, high]; false for anything else, overflow included. *rest: at stop.
bool parseWhole(const char* text, char stop, long low, long high, long* out, const char** rest) {
    // strtol alone would skip leading blanks and take a sign; asking for a digit first refuses "",
    // " 5", "+5" and "-5".
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno == ERANGE || v < low || v > high) return false;
    // With stop 'x', "450x720" passes and end is left at the 'x'; with stop 0 the number must fill
    // the whole text, so "60s" is refused.
    if (stop ? *end != stop : *end != '\0') return false;
    *out = v;
    if (rest) *rest = end;
    return true;
}

bool parseSize(const char* text, int* w, int* h) {
    const long side = DesktopOptions::kMaxSide;
    long width = 0, height = 0;
    const char* rest = nullptr;
    // A failed try writes neither width nor rest, so the second one, for a capital X, starts
    // afresh.
    if (!parseWhole(text, 'x', 1, side, &width, &rest) &&
        !parseWhole(text, 'X', 1, side, &width, &rest))
        return false;
    // rest is at the separator, so the height starts one further on: "720" in "450x720". For
    // "450x" that is the empty string, which the digit test refuses. The caller's sizes are
    // written only once both sides are good.
    if (!parseWhole(rest + 1, 0, 1, side, &height, nullptr)) return false;
    *w = static_cast<int>(width);
    *h = static_cast<int>(height);
    return true;
}

}  // namespace

int ParseCommandLine(int argc, char** argv, DesktopOptions* o, std::string* message) {
    message->clear();
    // The exit code of a refused command line, its reason (one line) first.
    auto refuse = [message](const std::string& reason, bool hostUsage = false) {
        *message = "hophome: " + reason + "\n" + kUsage + (hostUsage ? DesktopHost::Usage() : "");
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string hostError;
        // TakeOption moves i to the last word it used, so the loop's own ++i then reaches the next
        // option.
        const int taken = DesktopHost::TakeOption(argc, argv, i, o->host, hostError);
        if (taken < 0) return refuse(hostError, true);
        if (taken > 0) continue;
        // The option's value, or null when the command line ends before it.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto missing = [&](const char* what) { return refuse(a + " needs " + what); };
        if (a == "--help" || a == "-h") {
            *message = Help();
            // Ends the pass at once: words after --help are not looked at, but a bad option before
            // it has already been refused.
            return -1;
        } else if (a == "--version") {
            *message = std::string("hophome ") + HOPHOME_VERSION + "\n";
            return -1;
        } else if (a == "--demo") {
            o->demo = true;
        } else if (a == "--level") {
            // value() advances i onto the word it returns, so the loop does not read that word
            // again as an option.
            const char* v = value();
            if (!v) return missing("MODE:LEVEL");
            std::string error;
            if (!ParseLevelLaunch(v, &o->launch, &error)) return refuse(error);
            o->level = true;
        } else if (a == "--resources") {
            const char* v = value();
            if (!v) return missing("a folder");
            o->resources = v;
        } else if (a == "--headless") {
            o->headless = true;
        } else if (a == "--script") {
            const char* v = value();
            if (!v) return missing("a file");
            o->script = v;
        } else if (a == "--window") {
            const char* v = value();
            if (!v) return missing("a size WxH");
            if (!parseSize(v, &o->width, &o->height))
                return refuse(std::string("bad window size '") + v +
                              "' (want WxH, e.g. 450x720)");
        } else if (a == "--frames") {
            const char* v = value();
            if (!v) return missing("a count");
            // The lower bound of 1 keeps 0 free to mean that no limit was given.
            if (!parseWhole(v, 0, 1, DesktopOptions::kMaxFrames, &o->frames, nullptr))
                return refuse(std::string("bad frame count '") + v + "' (1 to " +
                              std::to_string(DesktopOptions::kMaxFrames) + ")");
        } else if (a == "--renderer") {
            const char* v = value();
            if (!v) return missing("sdl or gles2");
            if (std::strcmp(v, "sdl") != 0 && std::strcmp(v, "gles2") != 0)
                return refuse(std::string("unknown renderer '") + v + "' (sdl or gles2)");
            // Only the two known names get this far, so false means sdl. Setting it both ways lets
            // a later --renderer replace an earlier one.
            o->gles2 = std::strcmp(v, "gles2") == 0;
        } else if (a == "--no-vsync") {
            o->vsync = false;
        } else {
            return refuse("unknown option '" + a + "'", true);
        }
    }
    // The host checked only the characters of the code; here it must be one of the shipped
    // dictionaries. An empty code is let through, as the host then takes the language from the
    // locale.
    if (!o->host.language.empty() && !KnownLanguage(o->host.language)) {
        *message = "hophome: unknown language '" + o->host.language + "' (languages: " +
                   kLanguages + ")\n";
        return 2;
    }
    // Tested after the loop so that --script may stand before or after --headless.
    if (!o->script.empty() && !o->headless) return refuse("--script runs headless; add --headless");
    return 0;
}
