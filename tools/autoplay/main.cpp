// hophome-autoplay: the real game played by a program, for the reliability tests.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kill_test.h"
#include "soak.h"
#include "wins.h"

namespace {

const char kUsage[] =
    "usage: hophome-autoplay wins --storage DIR [--levels DIR]\n"
    "       hophome-autoplay kill [--kills N] [--seed N] [--work DIR] [--levels DIR] [--children PROGRAM]\n"
    "       hophome-autoplay soak [--seed N] [--minutes M] [--storage DIR] [--levels DIR] "
    "[--trace]\n";

int Usage(const std::string& problem) {
    std::fprintf(stderr, "hophome-autoplay: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

// strtod stops at the first character it cannot use, so text left over after the number, as in
// "5x", is refused, and so is an empty argument. The range test is a negation because NaN fails
// both comparisons and is refused that way too. On false, *out keeps the default the caller put
// there.
bool Number(const char* text, double lo, double hi, double* out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end || !(v >= lo && v <= hi)) return false;
    *out = v;
    return true;
}

// The full path matters because the kill test starts its children with execv, which does not
// search PATH. readlink writes no terminator, so one byte of the buffer is held back for it.
// argv[0] is the fallback when the link cannot be read.
std::string SelfPath(const char* argv0) {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return argv0;
    path[n] = '\0';
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("no command");
    const std::string command = argv[1];
    std::string storage, work = "autoplay-kill", levels = HOPHOME_LEVELS_DIR, children;
    // Doubles because Number parses all three; a seed up to 4294967295 is still exact in one. The
    // kill count is truncated later, so --kills 2.7 means 2.
    double kills = 50, seed = 1, minutes = 1;
    bool trace = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--trace") {
            trace = true;
            continue;
        }
        // From here on an option takes the next argument as its value, whatever it looks like, so
        // --trace has to be handled before this.
        if (i + 1 >= argc) return Usage(a + " needs a value");
        const char* v = argv[++i];
        if (a == "--storage") {
            storage = v;
        } else if (a == "--work") {
            work = v;
        } else if (a == "--levels") {
            levels = v;
        } else if (a == "--children") {
            children = v;
        } else if (a == "--kills") {
            if (!Number(v, 1, 1e6, &kills)) return Usage("bad kill count");
        } else if (a == "--seed") {
            if (!Number(v, 0, 4294967295.0, &seed)) return Usage("bad seed");
        } else if (a == "--minutes") {
            if (!Number(v, 0, 1e5, &minutes)) return Usage("bad number of minutes");
        } else {
            return Usage("unknown option " + a);
        }
    }
    if (command == "wins") {
        if (storage.empty()) return Usage("wins needs --storage");
        return RunWins(storage, levels);
    }
    if (command == "kill") {
        KillTestOptions o;
        o.kills = static_cast<int>(kills);
        o.seed = static_cast<unsigned>(seed);
        o.work = work;
        o.self = children.empty() ? SelfPath(argv[0]) : children;
        o.levelsDir = levels;
        return RunKillTest(o);
    }
    if (command == "soak") {
        SoakOptions o;
        o.seed = static_cast<unsigned>(seed);
        o.minutes = minutes;
        o.storage = storage;
        o.levelsDir = levels;
        o.trace = trace;
        return RunSoak(o);
    }
    return Usage("unknown command " + command);
}
