// The level tools' cost: solving the slowest shipped level, and checking all 100.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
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

// This thread's processor time in seconds (the hint searches on one thread).
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct HintQuestion {
    std::string where;
    std::unique_ptr<LevelBoard> board;  // the solver keeps a reference to it
    std::unique_ptr<LevelSolver> solver;
    LevelSolver::Position at;
    int visited = 0;
};

// The in-game hint's slowest question: of every shipped level's probe
// positions (those hophome-levels hints measures, fewer of them), the one
// whose answer takes longest, asked as the game asks it, of the level's
// solver warmed as the game warms it. Timed once each, then the slowest few
// again, so that one noisy moment does not choose.
const HintQuestion& slowestHint() {
    static HintQuestion slowest;
    static bool found = false;
    if (found) return slowest;
    found = true;
    struct Candidate {
        double seconds;
        int mode, level;
        HintProbe probe;
    };
    std::vector<Candidate> candidates;
    auto answerSeconds = [](const LevelSolver& solver, const LevelSolver::Position& at) {
        const double t0 = threadSeconds();
        benchmark::DoNotOptimize(LevelHint::Answer(solver, at).nodes);
        return threadSeconds() - t0;
    };
    auto boardOf = [](CIni& doc, int mode, int level) {
        return LevelBoard::FromSection(doc.GetSection(LevelReader::SectionName(level)),
                                       BoardGrid::SizeForMode(mode));
    };
    CIni docs[LevelReader::kModes], solutions[LevelReader::kModes];
    for (int mode = 0; mode < LevelReader::kModes; ++mode) {
        if (!LevelCheck::ReadDocument(kLevels + "/" + LevelReader::FileName(mode), docs[mode]) ||
            !LevelCheck::ReadDocument(kLevels + "/solutions/" + LevelReader::FileName(mode),
                                      solutions[mode]))
            return slowest;
        for (int level = 1; level <= LevelReader::kLevelsPerMode; ++level) {
            LevelBoard board = boardOf(docs[mode], mode, level);
            LevelSolver solver(board);
            std::vector<HintProbe> probes =
                HintProbes(board, LevelCheck::ReadSolution(solutions[mode], level), 40, 1, &solver);
            int lastFrame = 0;
            for (const HintProbe& p : probes) lastFrame = std::max(lastFrame, p.at.frame);
            LevelHint::PrepareSolver(solver, lastFrame);
            for (const HintProbe& p : probes)
                candidates.push_back({answerSeconds(solver, p.at), mode, level, p});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.seconds > b.seconds; });
    candidates.resize(std::min<size_t>(candidates.size(), 8));
    double worst = -1;
    for (const Candidate& c : candidates) {
        auto board = std::make_unique<LevelBoard>(boardOf(docs[c.mode], c.mode, c.level));
        auto solver = std::make_unique<LevelSolver>(*board);
        LevelHint::PrepareSolver(*solver, c.probe.at.frame);
        double times[3];
        for (double& t : times) t = answerSeconds(*solver, c.probe.at);
        std::sort(times, times + 3);
        if (times[1] <= worst) continue;
        worst = times[1];
        slowest.where = std::string(LevelReader::ModeName(c.mode)) + " " + std::to_string(c.level) +
                        " frame " + std::to_string(c.probe.at.frame) + " " +
                        HintProbe::KindName(c.probe.kind);
        slowest.at = c.probe.at;
        slowest.visited = LevelHint::Answer(*solver, c.probe.at).nodes;
        slowest.board = std::move(board);
        slowest.solver = std::move(solver);
    }
    return slowest;
}

void BM_HintSlowestAnswer(benchmark::State& state) {
    const HintQuestion& question = slowestHint();
    if (!question.solver) {
        state.SkipWithError("cannot read the level files");
        return;
    }
    state.SetLabel(question.where);
    for (auto _ : state) {
        LevelSolver::Solution answer = LevelHint::Answer(*question.solver, question.at);
        benchmark::DoNotOptimize(answer.nodes);
    }
    state.counters["visited"] = question.visited;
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
