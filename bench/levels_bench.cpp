// The level tools' cost: solving the hardest shipped level, and checking all 100.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/ini.h"
#include "game/hint_probe.h"
#include "game/level_check.h"
#include "game/level_hint.h"
#include "game/level_solver.h"

namespace {

const std::string kLevels = std::string(HOPHOME_SOURCE_DIR) + "/assets/levels";

// Crazy 25: the last level of the hardest mode, and the check makes each
// mode's difficulty rise, so the hardest of all.
void BM_SolveHardestLevel(benchmark::State& state) {
    CIni doc;
    if (!LevelCheck::ReadDocument(kLevels + "/Crazy.txt", doc)) {
        state.SkipWithError("cannot read Crazy.txt");
        return;
    }
    LevelBoard board = LevelBoard::FromSection(doc.GetSection(LevelReader::SectionName(25)),
                                               BoardGrid::SizeForMode(3));
    for (auto _ : state) {
        LevelSolver solver(board);
        LevelSolver::Solution solution = solver.Solve();
        benchmark::DoNotOptimize(solution.swipes);
        if (!solution.solved) state.SkipWithError("Crazy 25 is not solved");
    }
}
BENCHMARK(BM_SolveHardestLevel)->Unit(benchmark::kMillisecond);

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
