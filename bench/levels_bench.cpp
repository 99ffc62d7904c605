// The level tools' cost: solving the slowest shipped level, and checking all 100.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "data/ini.h"
#include "game/hint_probe.h"
#include "game/level_check.h"
#include "game/level_hint.h"
#include "game/level_reader.h"
#include "game/level_solver.h"

namespace {

const std::string kLevels = std::string(HOPHOME_SOURCE_DIR) + "/assets/levels";

struct Level {
    int mode = 0;
    int level = 0;  // 1-based
    LevelBoard board;
};

// The level whose solve takes longest, found by solving every shipped level
// once (what the check does): the difficulty order of the modes says little
// about the solver's work, which follows the wolves' timing.
const Level& slowestLevel() {
    static Level slowest;
    static bool found = false;
    if (found) return slowest;
    found = true;
    double worst = -1;
    for (int mode = 0; mode < LevelReader::kModes; ++mode) {
        CIni doc;
        if (!LevelCheck::ReadDocument(kLevels + "/" + LevelReader::FileName(mode), doc)) continue;
        for (int level = 1; level <= 25; ++level) {
            CSection* section = doc.GetSection(LevelReader::SectionName(level));
            if (!section) continue;
            Level candidate{mode, level,
                            LevelBoard::FromSection(section, BoardGrid::SizeForMode(mode))};
            const auto start = std::chrono::steady_clock::now();
            LevelSolver solver(candidate.board);
            benchmark::DoNotOptimize(solver.Solve().swipes);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (took > worst) {
                worst = took;
                slowest = std::move(candidate);
            }
        }
    }
    return slowest;
}

void BM_SolveSlowestLevel(benchmark::State& state) {
    const Level& level = slowestLevel();
    if (level.level == 0) {
        state.SkipWithError("cannot read the level files");
        return;
    }
    state.SetLabel(std::string(LevelReader::ModeName(level.mode)) + " " +
                   std::to_string(level.level));
    for (auto _ : state) {
        LevelSolver solver(level.board);
        LevelSolver::Solution solution = solver.Solve();
        benchmark::DoNotOptimize(solution.swipes);
        if (!solution.solved) state.SkipWithError("the slowest level is not solved");
    }
}
BENCHMARK(BM_SolveSlowestLevel)->Unit(benchmark::kMillisecond);

// The in-game hint's slowest answer: of Crazy 25's probe positions
// (hophome-levels hints measures every level's), the one whose question
// visits the most (position, moment) pairs, asked as the game asks it, with
// the solver warmed as the game warms it when the level starts.
void BM_HintSlowestAnswer(benchmark::State& state) {
    CIni doc, solutions;
    if (!LevelCheck::ReadDocument(kLevels + "/Crazy.txt", doc) ||
        !LevelCheck::ReadDocument(kLevels + "/solutions/Crazy.txt", solutions)) {
        state.SkipWithError("cannot read Crazy.txt");
        return;
    }
    LevelBoard board = LevelBoard::FromSection(doc.GetSection(LevelReader::SectionName(25)),
                                               BoardGrid::SizeForMode(3));
    LevelSolver solver(board);
    std::vector<LevelSolver::Position> probes =
        HintProbes(board, LevelCheck::ReadSolution(solutions, 25), 30);
    int lastFrame = 0;
    for (const LevelSolver::Position& p : probes) lastFrame = std::max(lastFrame, p.frame);
    LevelHint::PrepareSolver(solver, lastFrame);
    size_t slowest = 0;
    int most = -1;
    for (size_t i = 0; i < probes.size(); ++i) {
        const int visited = LevelHint::Answer(solver, probes[i]).nodes;
        if (visited > most) {
            most = visited;
            slowest = i;
        }
    }
    for (auto _ : state) {
        LevelSolver::Solution answer = LevelHint::Answer(solver, probes[slowest]);
        benchmark::DoNotOptimize(answer.nodes);
    }
    state.counters["visited"] = most;
}
BENCHMARK(BM_HintSlowestAnswer)->Unit(benchmark::kMillisecond);

// Everything hophome-levels check does, on one core.
void BM_CheckAllLevels(benchmark::State& state) {
    for (auto _ : state) {
        LevelCheck::Report report = LevelCheck::CheckAll(kLevels);
        benchmark::DoNotOptimize(report.levels.size());
        if (!report.Ok()) state.SkipWithError("the levels do not pass the check");
    }
}
BENCHMARK(BM_CheckAllLevels)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
