// The level tools' cost: solving the hardest shipped level, and checking all 100.
#include <benchmark/benchmark.h>

#include <string>

#include "data/ini.h"
#include "game/level_check.h"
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
