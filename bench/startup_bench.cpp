// The real program from outside, one process a run: start-up to the main
// menu against the empty-scene process, and the main menu's peak resident
// memory against the pixels of the textures it holds, before and after 1,000
// scene changes.
//
// The game runs headless from a script (tap "Play Now", let the splash load);
// the empty-scene process (empty_scene.cpp) has the same engine, libraries and
// backend and draws one empty frame. Peak memory is the kernel's high-water
// mark of each process (wait4's ru_maxrss); what counts against the textures
// is the game's peak less the empty-scene process's, the libraries' own pages
// being no part of what the game holds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/cores.h"

namespace {

const std::string kHophome = std::string(HOPHOME_BINARY_DIR) + "/src/host/hophome";
const std::string kEmptyScene = std::string(HOPHOME_BINARY_DIR) + "/bench/hophome_empty_scene";
constexpr double kMiB = 1024.0 * 1024.0;

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakBytes = 0;  // ru_maxrss
    std::string err;       // what the process wrote to stderr
};

std::string tempDir() {
    char pattern[] = "/tmp/hophome-startup-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

// Runs args to its end; stderr is kept in a file and read back.
Run runProcess(const std::vector<std::string>& args) {
    Run run;
    const std::string errFile = tempDir() + "/stderr.txt";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(errFile.c_str(), "w", stderr)) _exit(126);
        if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    run.err = text.str();
    std::remove(errFile.c_str());
    return run;
}

// Launch, the start screen for half a second, "Play Now", the splash until
// the main menu has stood for a few frames. changes adds that many scene
// changes on top: the picker and back, over and over.
std::string menuScript(int changes) {
    std::string script = "wait 0.5\ntap 510 810\nwait 2.1\n";
    for (int i = 0; i < changes / 2; ++i) script += "tap 400 585\nwait 0.05\nkey back\nwait 0.05\n";
    const std::string file = tempDir() + "/menu.txt";
    std::ofstream(file) << script;
    return file;
}

Run runGame(const std::string& script, bool verbose) {
    std::vector<std::string> args = {kHophome, "--headless", "--script",
                                     script,   "--storage",  tempDir()};
    if (verbose) args.push_back("--verbose");
    return runProcess(args);
}

// The pixels the textures held at the last scene change hold ("textures: N
// held, B bytes of pixels", a --verbose line of the texture cache).
double textureBytes(const std::string& err) {
    static const std::regex line("textures: [0-9]+ held, ([0-9]+) bytes of pixels");
    double bytes = -1;
    for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it)
        bytes = std::stod((*it)[1]);
    return bytes;
}

void BM_StartupToMainMenu(benchmark::State& state) {
    const std::string script = menuScript(0);
    for (auto _ : state) {
        const Run run = runGame(script, false);
        if (!run.ok) state.SkipWithError("the game did not run to the main menu");
        state.SetIterationTime(run.seconds);
    }
    state.counters["cores"] = engine::usableCores();
}
BENCHMARK(BM_StartupToMainMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_EmptySceneProcess(benchmark::State& state) {
    for (auto _ : state) {
        const Run run = runProcess({kEmptyScene});
        if (!run.ok) state.SkipWithError("the empty-scene process failed");
        state.SetIterationTime(run.seconds);
    }
}
BENCHMARK(BM_EmptySceneProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The median peak of three runs of script. One run's peak wanders by some
// hundreds of KiB, now and then by 2 MiB (how long a left scene's pictures and
// the next scene's live side by side depends on when the loads end), which is
// as much as the growth allowed; a median of three holds still. ok turns false
// when a run fails.
double medianPeak(const std::string& script, bool& ok) {
    std::vector<double> peaks;
    for (int i = 0; i < 3; ++i) {
        const Run run = runGame(script, false);
        ok = ok && run.ok;
        peaks.push_back(run.peakBytes);
    }
    std::sort(peaks.begin(), peaks.end());
    return peaks[1];
}

// Peak memory against its budget, the pixels the main menu's textures hold
// plus 16 MiB, all in MiB. Growth: runs with 1,000 scene changes after the
// main menu against runs with 10 (the first changes raise the peak once, two
// scenes' pictures living side by side while one replaces the other); the
// difference is what piles up (growth_MiB).
void BM_PeakMemoryAtMainMenu(benchmark::State& state) {
    const std::string menu = menuScript(0), few = menuScript(10), many = menuScript(1000);
    for (auto _ : state) {
        const Run empty = runProcess({kEmptyScene});
        const Run game = runGame(menu, true);
        bool changesOk = true;
        const double shortPeak = medianPeak(few, changesOk);
        const double longPeak = medianPeak(many, changesOk);
        const double textures = textureBytes(game.err);
        if (!empty.ok || !game.ok || !changesOk || textures < 0) {
            state.SkipWithError("a run failed or reported no textures");
            break;
        }
        state.SetIterationTime(game.seconds);
        state.counters["peak_rss_MiB"] = game.peakBytes / kMiB;
        state.counters["empty_process_MiB"] = empty.peakBytes / kMiB;
        state.counters["game_MiB"] = (game.peakBytes - empty.peakBytes) / kMiB;
        state.counters["textures_MiB"] = textures / kMiB;
        state.counters["budget_MiB"] = textures / kMiB + 16.0;
        state.counters["after_10_changes_MiB"] = shortPeak / kMiB;
        state.counters["after_1000_changes_MiB"] = longPeak / kMiB;
        state.counters["growth_MiB"] = (longPeak - shortPeak) / kMiB;
    }
}
BENCHMARK(BM_PeakMemoryAtMainMenu)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
