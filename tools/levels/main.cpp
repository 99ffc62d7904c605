// hophome-levels: solves, checks, generates and draws the game's levels.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data/ini.h"
#include "game/hint_probe.h"
#include "game/level_check.h"
#include "game/level_hint.h"
#include "generator.h"
#include "render.h"

namespace {

// Returns 2 so that a command can return it directly; a wrong command line then differs from a
// failure, which gives 1.
int usage() {
    std::fprintf(stderr,
                 "usage: hophome-levels check [--dir DIR]\n"
                 "       hophome-levels solve MODE LEVEL [--dir DIR] [--exact]\n"
                 "       hophome-levels generate MODE BAND... [--count K] [--seed S] [--traps]"
                 " [--attempts A]\n"
                 "       hophome-levels select MODE OUT_DIR CANDIDATES...\n"
                 "       hophome-levels render MODE LEVEL OUT.png [--dir DIR] [--resources DIR]\n"
                 "       hophome-levels hints [MODE [LEVEL]] [--count POSITIONS] [--seed S]\n"
                 "       hophome-levels repair MODE [--dir DIR] [--attempts A] [--seed S]"
                 " [--keep-boards] [--reorder]\n"
                 "MODE is Easy, Normal, Hard or Crazy; LEVEL 1 to 25; BAND is LOW-HIGH optimal "
                 "swipes.\nDIR defaults to the source tree's assets/levels.\n");
    return 2;
}

// Returns the exit code as well, so an error can be reported and returned in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "hophome-levels: %s\n", message.c_str());
    return 1;
}

// One set of options serves all commands, and each command reads the fields it needs. The two
// directories default to paths fixed when the tool is built.
struct Options {
    std::vector<std::string> args;
    std::string dir = HOPHOME_LEVELS_DIR;
    std::string resources = HOPHOME_RESOURCES;
    int count = 10;
    uint32_t seed = 1;
    int attempts = 20000;
    bool traps = false;
    bool countGiven = false;
    bool exact = false;       // solve: frame-exact play instead of the player model
    bool keepBoards = false;  // repair: never replace a board by a new one
    bool reorder = false;     // repair: sort the mode's levels by difficulty afterwards
};

// Starts at 2 because argv[1] is the command. Options may stand before, between or after the
// positional arguments, which keep their order in args.
bool parse(int argc, char** argv, Options* o) {
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on, so the value is not read again as an argument of its own. It fails when the
        // option is the last word, which leads to the usage text.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--dir") {
            if (!value(&o->dir)) return false;
        } else if (a == "--resources") {
            if (!value(&o->resources)) return false;
        } else if (a == "--count") {
            if (!value(&v)) return false;
            // Text that is not a number gives 0.
            o->count = std::atoi(v.c_str());
            o->countGiven = true;

        } else if (a == "--seed") {
            if (!value(&v)) return false;
            o->seed = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
        } else if (a == "--attempts") {
            if (!value(&v)) return false;
            o->attempts = std::atoi(v.c_str());
        } else if (a == "--traps") {
            o->traps = true;
        } else if (a == "--exact") {
            o->exact = true;
        } else if (a == "--keep-boards") {
            o->keepBoards = true;
        } else if (a == "--reorder") {
            o->reorder = true;
        } else {
            o->args.push_back(a);
        }
    }
    return true;
}

// Checks the first two positional arguments. With fewer than two the outputs stay unset, so
// callers must stop on false. A level that is not a number becomes 0 and fails the range test.
bool modeAndLevel(const Options& o, int* mode, int* level) {
    if (o.args.size() < 2) return false;
    *mode = LevelReader::ModeByName(o.args[0]);
    *level = std::atoi(o.args[1].c_str());
    return *mode >= 0 && *level >= 1 && *level <= LevelReader::kLevelsPerMode;
}

// The piece records of a section as level-file lines (targets left out).
std::string recordsOf(CSection* section) {
    // Wolves are collected apart and put last, the same order LevelGenerator::text writes, so
    // records from a file and from the generator line up piece by piece.
    std::string out, wolves;
    for (CRecord* r = section->First(); r; r = section->Next()) {
        std::string type = r->ToString("type");
        // The targets record has no type, which is how it is told apart from the pieces.
        if (type.empty()) continue;
        std::string line =
            "x = " + r->ToString("x") + ", y = " + r->ToString("y") + ", type = " + type;
        if (type == "wolf") {
            line += ", dir = " + r->ToString("dir");
            // A speed that is not given stays out of the line instead of being written as a
            // default. Values are carried over as text, so their form does not change.
            if (!r->ToString("speed").empty()) line += ", speed = " + r->ToString("speed");
            wolves += line + "\n";
        } else {
            out += line + "\n";
        }
    }
    return out + wolves;
}

// The table is printed in either case; the exit code lets a script see whether the levels passed.
int checkCommand(const Options& o) {
    LevelCheck::Report report = LevelCheck::CheckAll(o.dir);
    LevelCheck::PrintTable(report, std::cout);
    return report.Ok() ? 0 : 1;
}

// Prints what the solver finds for one level, then the line itself in the form of the stored
// solutions. A level without a win gives exit code 1.
int solveCommand(const Options& o) {
    int mode, level;
    if (!modeAndLevel(o, &mode, &level)) return usage();
    CIni doc;
    const std::string path = o.dir + "/" + LevelReader::FileName(mode);
    if (!LevelCheck::ReadDocument(path, doc)) return fail("cannot read " + path);
    CSection* section = doc.GetSection(LevelReader::SectionName(level));
    if (!section) return fail("no section " + LevelReader::SectionName(level) + " in " + path);
    LevelBoard board = LevelBoard::FromSection(section, BoardGrid::SizeForMode(mode));
    LevelSolver solver(board);
    LevelSolver::Exploration ex = solver.Explore();
    // With --exact no delay is allowed for, so the line may depend on hitting exact frames.
    const int late = o.exact ? 0 : PlayerModel::kLateFrames;
    LevelSolver::Solution sol = solver.Solve(LevelSolver::kDefaultHorizon, 18, late);
    // The longer horizon is searched only when the shorter one has no win. Horizons count tenths
    // of a second, as the division by 10 in the message below shows.
    if (!sol.solved) sol = solver.Solve(LevelSolver::kMaxHorizon, 18, late);
    std::printf(
        "# %s %d: %zu rabbits, %zu wolves; wolf-free optimum %d over %d positions "
        "(%d dead ends)\n",
        LevelReader::ModeName(mode), level, board.rabbits.size(), board.wolves.size(), ex.optimum,
        ex.positions, ex.deadEnds);
    if (!sol.solved) {
        std::printf("# not winnable within %d s\n", LevelSolver::kMaxHorizon / 10);
        return 1;
    }
    // The line is replayed to get the clock at the win, which the solver's answer is not asked
    // for.
    LevelClock clock(board, FramesNeeded(board, sol.steps));
    LevelPlay play = PlaySwipes(board, clock, sol.steps);
    const int idle = PlayerModel::IdleFirstCatch(board);
    char idleText[32] = "never";
    // Frames are turned into seconds at 60 a second, so 90 frames print as 1.50 s; a negative
    // frame keeps the word "never".
    if (idle >= 0) std::snprintf(idleText, sizeof idleText, "%.2f s", idle / 60.0);
    std::printf(
        "# optimum %d swipes, clock %d s at the win (%s); every swipe may be %.2f s "
        "late; first catch with no input %s\n",
        sol.swipes, play.ClockSeconds(), LevelPlay::ResultName(play.result),
        PlayerModel::Tolerance(board, sol.steps, PlayerModel::kToleranceCap) / 60.0, idleText);
    std::fputs(LevelCheck::SolutionText(level, sol.steps).c_str(), stdout);
    return 0;
}

// This thread's processor time, so that a loaded machine's waits do not
// count (the answer is searched on one thread, as the game's worker does).
struct Clock {
    using time_point = std::chrono::duration<double>;
    // Gives seconds as a double: 2 s and 500000000 ns make 2.5. Two readings can be compared only
    // if they were taken on the same thread.
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec));
    }
};

// Whether an answer's line, played after the probe's own swipes and pause,
// wins on time and (when the answer says so) with every swipe late.
bool answerWins(const LevelBoard& board, const HintProbe& probe,
                const LevelSolver::Solution& answer) {
    // The line is tried on time first, then with the delay the answer claims to bear. When that
    // delay is 0 the same line is simply played twice. An empty line counts as a failure.
    for (int late : {0, answer.lateFrames}) {
        const std::vector<LevelSwipe> line = probe.LineWith(answer, late);
        if (line.empty()) return false;
        LevelClock clock(board, FramesNeeded(board, line));
        if (PlaySwipes(board, clock, line).result != LevelPlay::Won) return false;
    }
    return true;
}

// The in-game hint's answer time (processor time): for each level, the
// solver kept for the level, warmed as the game warms it, asked from every
// probe position as the game asks; prints the slowest answer, and checks
// that every line it answers wins when played from where it was asked.
int hintsCommand(const Options& o) {
    // Options::count defaults to 10, which suits generate; the flag tells a given count from that
    // default.
    const int positions = o.countGiven ? o.count : 200;
    int firstMode = 0, lastMode = LevelReader::kModes - 1, firstLevel = 1,
        lastLevel = LevelReader::kLevelsPerMode;
    if (!o.args.empty()) {
        // First and last are set to the same value to narrow a loop to one pass. No argument
        // covers all modes, one covers a mode, and two cover a single level.
        firstMode = lastMode = LevelReader::ModeByName(o.args[0]);
        if (firstMode < 0) return usage();
    }
    if (o.args.size() > 1) {
        firstLevel = lastLevel = std::atoi(o.args[1].c_str());
        if (firstLevel < 1 || firstLevel > LevelReader::kLevelsPerMode) return usage();
    }
    // ms starts at -1 so that the first answer is taken, and its place recorded, even if it
    // measures 0 ms.
    struct Worst {
        double ms = -1;
        long count = 0;
        std::string where;
    };
    Worst worst, byKind[HintProbe::kKinds];
    long over = 0, wrong = 0;  // answers slower than the hint's 100 ms; lines that do not win
    std::printf("mode    lvl  probes  warm_ms  worst_ms  mean_ms  no_win  wrong\n");
    for (int mode = firstMode; mode <= lastMode; ++mode) {
        CIni doc, solutions;
        const std::string path = o.dir + "/" + LevelReader::FileName(mode);
        if (!LevelCheck::ReadDocument(path, doc)) return fail("cannot read " + path);
        LevelCheck::ReadDocument(o.dir + "/solutions/" + LevelReader::FileName(mode), solutions);
        for (int level = firstLevel; level <= lastLevel; ++level) {
            LevelBoard board = LevelBoard::FromSection(
                doc.GetSection(LevelReader::SectionName(level)), BoardGrid::SizeForMode(mode));
            std::vector<HintProbe> probes;
            {
                // The hints followed are asked of a solver of their own, so
                // the one measured starts as the game's does.
                LevelSolver guide(board);
                probes = HintProbes(board, LevelCheck::ReadSolution(solutions, level), positions,
                                    o.seed, &guide);
            }
            LevelSolver solver(board);
            // What the game builds in the background when the level starts
            // and after each answer (the graph, and tables a minute ahead).
            int lastFrame = 0;
            // The warm-up has to reach the latest frame asked about; otherwise building tables for
            // the later probes would be counted in their answer times.
            for (const HintProbe& p : probes) lastFrame = std::max(lastFrame, p.at.frame);
            Clock::time_point g0 = Clock::now();
            // Timed by itself and shown in its own column, so the answers below are measured on a
            // solver that is already warm.
            LevelHint::PrepareSolver(solver, lastFrame);
            const double graphMs =
                std::chrono::duration<double, std::milli>(Clock::now() - g0).count();
            double levelWorst = 0, sum = 0;
            int noWin = 0, levelWrong = 0;
            for (const HintProbe& p : probes) {
                Clock::time_point t0 = Clock::now();
                // The time is read before the answer is checked, so the replays in answerWins do
                // not count towards it.
                LevelSolver::Solution s = LevelHint::Answer(solver, p.at);
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                // No answer is counted as no_win and not as wrong; wrong is kept for lines that
                // were offered and then fail.
                noWin += s.solved ? 0 : 1;
                if (s.solved && !answerWins(board, p, s)) ++levelWrong;
                over += ms > 100.0 ? 1 : 0;
                sum += ms;
                levelWorst = std::max(levelWorst, ms);
                const std::string where =
                    std::string(LevelReader::ModeName(mode)) + " " + std::to_string(level) +
                    " at frame " + std::to_string(p.at.frame) + ", " + HintProbe::KindName(p.kind);
                // One measurement feeds both the overall worst and the worst of its kind, so the
                // two reports agree.
                for (Worst* w : {&worst, &byKind[p.kind]}) {
                    ++w->count;
                    if (ms > w->ms) {
                        w->ms = ms;
                        w->where = where;
                    }
                }
            }
            wrong += levelWrong;
            std::printf("%-7s %3d  %6zu  %8.2f  %8.2f  %7.2f  %6d  %5d\n",
                        LevelReader::ModeName(mode), level, probes.size(), graphMs, levelWorst,
                        probes.empty() ? 0.0 : sum / static_cast<double>(probes.size()), noWin,
                        levelWrong);
            std::fflush(stdout);
        }
    }
    // A kind without probes still holds -1 ms and is left out.
    for (int k = 0; k < HintProbe::kKinds; ++k)
        if (byKind[k].count > 0)
            std::printf("%s: %ld positions, slowest %.2f ms (%s)\n",
                        HintProbe::KindName(static_cast<HintProbe::Kind>(k)), byKind[k].count,
                        byKind[k].ms, byKind[k].where.c_str());
    std::printf(
        "%ld positions; slowest answer %.2f ms (%s); %ld over 100 ms; %ld lines that do "
        "not win\n",
        worst.count, std::max(worst.ms, 0.0), worst.where.c_str(), over, wrong);
    // Only lines that fail to win make the run fail. Answers over 100 ms are reported but do not
    // change the exit code, as times differ between machines.
    return wrong == 0 ? 0 : 1;
}

// Prints candidates as sections that selectCommand can read back, each after a line of its facts.
int generateCommand(const Options& o) {
    if (o.args.size() < 2) return usage();
    int mode = LevelReader::ModeByName(o.args[0]);
    if (mode < 0) return fail("unknown mode " + o.args[0]);
    // One generator serves all bands, so a later band's boards depend on the bands before it. The
    // same seed repeats the output only with the same arguments.
    LevelGenerator gen(mode, o.seed);
    // Counts on across the bands, so the sections are numbered without a gap; selectCommand stops
    // reading at the first number it does not find.
    int k = 0;
    for (size_t b = 1; b < o.args.size(); ++b) {
        int low = 0, high = 0;
        // "4-6" gives both numbers. "4" gives just one, and "6-4" has its ends the wrong way
        // round; both are refused.
        if (std::sscanf(o.args[b].c_str(), "%d-%d", &low, &high) != 2 || low < 1 || high < low)
            return fail("a band is LOW-HIGH, e.g. 4-6 (got " + o.args[b] + ")");
        for (const Candidate& c : gen.Generate(low, high, o.count, o.traps, o.attempts)) {
            const LevelFacts& f = c.facts;
            std::printf("# opt %d free %d rabbits %d wolves %d traps %d dead %d/%d score %.2f\n",
                        f.optimum, f.freeOptimum, f.rabbits, f.wolves, f.traps, f.deadEnds,
                        f.positions, f.score);
            std::fputs(LevelGenerator::SectionText("candidate" + std::to_string(++k), c).c_str(),
                       stdout);
        }
    }
    return 0;
}

// Picks 25 candidates whose difficulty rises, spread over what is offered,
// and writes the mode's level file and stored solutions.
int selectCommand(const Options& o) {
    // Needs the mode, the output directory and at least one candidate file.
    if (o.args.size() < 3) return usage();
    int mode = LevelReader::ModeByName(o.args[0]);
    if (mode < 0) return fail("unknown mode " + o.args[0]);
    const std::string out = o.args[1];
    std::vector<Candidate> pool;
    // Shared by all the files, so a board offered in two of them enters the pool once.
    std::set<std::string> seen;
    for (size_t i = 2; i < o.args.size(); ++i) {
        CIni doc;
        if (!LevelCheck::ReadDocument(o.args[i], doc)) return fail("cannot read " + o.args[i]);
        // Candidates are numbered from 1 and the first missing number ends the file.
        for (int k = 1;; ++k) {
            CSection* s = doc.GetSection("candidate" + std::to_string(k));
            if (!s) break;
            Candidate c;
            std::string records = recordsOf(s);
            // Each candidate is solved again from its records; the targets in its file are not
            // used. One that fails is skipped, and the reading goes on with the next number.
            if (!LevelGenerator::Evaluate(mode, records, &c) || !c.facts.problems.empty()) continue;
            LevelBoard board = LevelBoard::FromSection(s, BoardGrid::SizeForMode(mode));
            if (!seen.insert(LevelCheck::Canonical(board)).second) continue;
            pool.push_back(std::move(c));
        }
    }
    // The order matters below: the count of candidates left for later levels takes those further
    // on in the pool to be at least as hard.
    std::sort(pool.begin(), pool.end(),
              [](const Candidate& a, const Candidate& b) { return a.facts.score < b.facts.score; });
    const int levels = LevelReader::kLevelsPerMode;
    if (static_cast<int>(pool.size()) < levels) return fail("fewer than 25 usable candidates");
    std::vector<int> chosen;
    std::vector<bool> used(pool.size(), false);
    double lo = pool.front().facts.score, hi = pool.back().facts.score;
    double last = -1e9;
    for (int slot = 0; slot < levels; ++slot) {
        // slot counts from 0 and levels from 1. In mode 0, levels before kFirstTrapLevel must have
        // no traps, and the later ones are only nudged towards them by the cost.
        bool noTraps = mode == 0 && slot + 1 < LevelCheck::kFirstTrapLevel;
        bool wantTraps = mode == 0 && !noTraps;
        // An even rise from the easiest to the hardest in the pool: with scores from 2 to 14, slot
        // 12 of 25 aims at 2 + 12 * 12 / 24 = 8.
        double target = lo + (hi - lo) * slot / (levels - 1);
        // The optimum climbs through the mode's band too.
        double targetOpt =
            LevelCheck::kBandLow[mode] +
            double(LevelCheck::kBandHigh[mode] - LevelCheck::kBandLow[mode]) * slot / (levels - 1);
        int best = -1;
        double bestCost = 1e18;
        for (size_t i = 0; i < pool.size(); ++i) {
            const LevelFacts& f = pool[i].facts;
            // Refusing scores below the last one chosen keeps the difficulty from falling from one
            // level to the next.
            if (used[i] || f.score < last || (noTraps && f.traps > 0)) continue;
            // Leave enough candidates for the slots still to come.
            size_t after = 0;
            // Counts the unused candidates further on. With 30 in the pool and slot 0, 24 must
            // remain: index 5 leaves exactly 24 and may be chosen, index 6 leaves 23 and may not.
            // Without this, an early pick near the top could leave later levels empty.
            for (size_t j = i + 1; j < pool.size(); ++j) after += used[j] ? 0 : 1;
            if (static_cast<int>(after) < levels - slot - 1) continue;
            // A swipe away from the wanted optimum weighs as much as 0.7 of score, and a missing
            // trap as much as 1.5, so a trap level wins unless it is clearly a worse fit.
            double cost = std::fabs(f.score - target) + 0.7 * std::fabs(f.optimum - targetOpt) +
                          (wantTraps && f.traps == 0 ? 1.5 : 0.0);
            if (cost < bestCost) {
                bestCost = cost;
                best = static_cast<int>(i);
            }
        }
        // The files are written after all slots are filled, so stopping here leaves the old ones
        // as they were.
        if (best < 0) return fail("cannot fill level " + std::to_string(slot + 1));
        used[static_cast<size_t>(best)] = true;
        last = pool[static_cast<size_t>(best)].facts.score;
        chosen.push_back(best);
    }
    std::string levelText, solutionText;
    // Mode 0 starts with a help section that holds the swipes of its first level's solution, so it
    // has to come from the same candidate as level 1.
    if (mode == 0) {
        levelText += "help {\n";
        for (const LevelSwipe& s : pool[static_cast<size_t>(chosen[0])].solution)
            levelText +=
                "index = " + std::to_string(s.rabbit) + ", dir = " + std::to_string(s.dir) + "\n";
        levelText += "}\n";
    }
    for (int slot = 0; slot < levels; ++slot) {
        const Candidate& c = pool[static_cast<size_t>(chosen[static_cast<size_t>(slot)])];
        levelText += LevelGenerator::SectionText(LevelReader::SectionName(slot + 1), c);
        solutionText += LevelCheck::SolutionText(slot + 1, c.solution);
        std::printf("level %2d: opt %2d rabbits %d wolves %d traps %d score %.2f\n", slot + 1,
                    c.facts.optimum, c.facts.rabbits, c.facts.wolves, c.facts.traps, c.facts.score);
    }
    // The solutions directory must exist already, because opening a file for writing does not
    // create directories.
    std::ofstream(out + "/" + LevelReader::FileName(mode)) << levelText;
    std::ofstream(out + "/solutions/" + LevelReader::FileName(mode)) << solutionText;
    return 0;
}

// The text of a whole file, or empty.
std::string readText(const std::string& path) {
    // Binary mode keeps the bytes as they are, so a later rewrite changes no line endings. A file
    // that cannot be opened gives an empty text, which repairCommand takes as an error for the
    // level file.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces section `name` ("name {" to its closing line) in text, or
// appends it.
void replaceSection(std::string& text, const std::string& name, const std::string& section) {
    // Looks for the name at the start of a line. A match inside a longer name is passed over by
    // moving on one character, and the " {" in the pattern keeps a name ending in 1 from matching
    // one ending in 10.
    size_t at = 0;
    while ((at = text.find(name + " {", at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') break;
        ++at;
    }
    if (at == std::string::npos) {
        text += section;
        return;
    }
    size_t end = text.find("\n}", at);
    // The 3 covers the newline, the brace and the newline after it. If the text ends at the brace,
    // this is one past the end, which replace() allows because it cuts the length to what is
    // there.
    end = end == std::string::npos ? text.size() : end + 3;
    // A blank line after the section goes with it.
    if (end < text.size() && text[end] == '\n') ++end;
    text.replace(at, end - at, section);
}

// The text also serves as the comparison in the repair report: a piece counts as changed when its
// two descriptions differ.
std::string describePiece(const LevelGenerator::Piece& p) {
    char buf[96];
    if (std::string(p.type) == "wolf")
        std::snprintf(buf, sizeof buf, "wolf %d,%d %s x%g", p.row, p.col,
                      BoardRules::DirWord(static_cast<DIRENTION>(p.dir)), p.speed);
    else
        std::snprintf(buf, sizeof buf, "%s %d,%d", p.type, p.row, p.col);
    return buf;
}

// Times are cut to four characters, not rounded: 150 frames are 2.500000 s and print as "2.50 s".
std::string factsLine(const LevelFacts& f) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "idle %s, late %.2f s, %d swipes (frame-exact %d), score %.2f",
                  f.idleCatch < 0
                      ? "never"
                      : (std::to_string(f.idleCatch / 60.0).substr(0, 4) + " s").c_str(),
                  f.tolerance / 60.0, f.optimum, f.exactOptimum, f.score);
    return buf;
}

// Mends every level of a mode that fails on its own (the player model, its
// targets, its solution) with LevelGenerator::Repair, in level order so
// that each mended level's difficulty lies between its neighbours', and
// rewrites the mode's level file and solutions in place.
int repairCommand(const Options& o) {
    if (o.args.empty()) return usage();
    const int mode = LevelReader::ModeByName(o.args[0]);
    if (mode < 0) return fail("unknown mode " + o.args[0]);
    const std::string levelPath = o.dir + "/" + LevelReader::FileName(mode);
    const std::string solutionPath = o.dir + "/solutions/" + LevelReader::FileName(mode);
    // The texts are what gets edited and written back, section by section, so sections that are
    // not mended keep their exact wording.
    std::string levelText = readText(levelPath), solutionText = readText(solutionPath);
    if (levelText.empty()) return fail("cannot read " + levelPath);
    // Parsed once from the files as they were and not refreshed in the loop. This suffices because
    // a level's own section is read before it is replaced.
    CIni levels, solutions;
    levels.Load(levelText.data(), static_cast<int>(levelText.size()));
    solutions.Load(solutionText.data(), static_cast<int>(solutionText.size()));
    const int count = LevelReader::kLevelsPerMode;
    // All levels are examined before any is mended, so that a failing level can look ahead to the
    // score of the next one that passes.
    std::vector<LevelFacts> facts;
    for (int level = 1; level <= count; ++level)
        facts.push_back(LevelCheck::Examine(mode, level,
                                            levels.GetSection(LevelReader::SectionName(level)),
                                            LevelCheck::ReadSolution(solutions, level)));
    LevelGenerator gen(mode, o.seed);
    double previous = 0.0;
    int mended = 0, failed = 0;
    for (int i = 0; i < count; ++i) {
        const LevelFacts& f = facts[static_cast<size_t>(i)];
        const std::string name = LevelReader::SectionName(i + 1);
        if (f.problems.empty()) {
            previous = f.score;
            continue;
        }
        LevelGenerator::RepairGoal goal;
        // With --reorder the levels are sorted by difficulty afterwards, so
        // a level need not fit between its neighbours.
        goal.minScore = o.reorder ? 0.0 : previous;
        // The ceiling is the next level that passes, not just the next level. If 4 scores 3.2, 5
        // and 6 fail and 7 scores 4.1, level 5 gets 3.2 to 4.1, and level 6 then starts from the
        // new score of 5. With no passing level after it, the ceiling stays at its very high
        // default.
        for (int j = i + 1; j < count && !o.reorder; ++j)
            if (facts[static_cast<size_t>(j)].problems.empty()) {
                goal.maxScore = facts[static_cast<size_t>(j)].score;
                break;
            }
        // The old difficulty is worked out from the frame-exact optimum, with a negative one taken
        // as 0. It is raised to the floor so that the repair does not aim below what it may
        // accept.
        goal.score =
            std::max(goal.minScore, LevelFacts::Score(std::max(f.exactOptimum, 0), f.rabbits,
                                                      f.wolves, f.traps, f.deadEnds, f.positions));
        // The same test on the features as in LevelGenerator::passes, so the old and the new board
        // are judged by one rule.
        goal.wolvesMatter = f.features.find_first_of("WR") != std::string::npos;
        const std::string records = recordsOf(levels.GetSection(name));
        Candidate c;
        int changes = gen.Repair(records, goal, o.attempts, &c);
        std::printf("%s %d before: %s [%s]\n", LevelReader::ModeName(mode), i + 1,
                    factsLine(f).c_str(), f.features.c_str());
        std::string diff;
        if (changes < 0 && !o.keepBoards) {
            // No small change will do: a new board of about the same depth,
            // with traps if the old one had them.
            const int opt = std::max(f.exactOptimum, LevelCheck::kBandLow[mode]);
            // One swipe either way of the old optimum, kept within the mode's band. With a band of
            // 4 to 10, an old optimum of 7 asks for 6 to 8, and one of 3 is first raised to 4 and
            // asks for 4 to 5.
            const int low = std::max(LevelCheck::kBandLow[mode], opt - 1);
            const int high = std::min(LevelCheck::kBandHigh[mode], opt + 1);
            double bestCost = 1e18;
            for (int round = 0; round < 6 && changes < 0; ++round)
                for (Candidate& g : gen.Generate(low, high, 12, f.traps > 0, o.attempts * 20)) {
                    // The score is read and the cost worked out before g is moved from.
                    const LevelFacts& n = g.facts;
                    if (n.score + 1e-9 < goal.minScore || n.score > goal.maxScore + 1e-9) continue;
                    const double cost = std::fabs(n.score - goal.score);
                    if (cost < bestCost) {
                        bestCost = cost;
                        c = std::move(g);
                        // 99 stands for a new board: it is not negative, so the level counts as
                        // mended and the rounds stop, and it switches off the piece-by-piece
                        // comparison below. The current round is still finished, so the nearest of
                        // its boards is kept.
                        changes = 99;
                    }
                }
            diff = "a new board";
        }
        if (changes < 0) {
            std::printf("%s %d: no repair in %d tries (score %.2f-%.2f)\n",
                        LevelReader::ModeName(mode), i + 1, o.attempts, goal.minScore,
                        goal.maxScore);
            ++failed;
            // A level left failing still lifts the floor, so the levels after it are not mended to
            // something easier than it was.
            previous = std::max(previous, goal.score);
            continue;
        }
        // Old and new pieces can be compared by index because a repair changes them in place and
        // both lists have the wolves last.
        std::vector<LevelGenerator::Piece> was = LevelGenerator::PiecesOf(records);
        std::vector<LevelGenerator::Piece> now = LevelGenerator::PiecesOf(c.records);
        for (size_t k = 0; changes != 99 && k < was.size() && k < now.size(); ++k) {
            std::string a = describePiece(was[k]), b = describePiece(now[k]);
            if (a != b) diff += (diff.empty() ? "" : "; ") + a + " -> " + b;
        }
        // No piece differs when the first, unchanged try of Repair passed; then just the targets
        // and the solution are new.
        if (diff.empty()) diff = "the same board, a new line";
        std::printf("%s %d after:  %s [%s]; %s\n", LevelReader::ModeName(mode), i + 1,
                    factsLine(c.facts).c_str(), c.facts.features.c_str(), diff.c_str());
        std::fflush(stdout);
        replaceSection(levelText, name, LevelGenerator::SectionText(name, c));
        replaceSection(solutionText, name, LevelCheck::SolutionText(i + 1, c.solution));
        // Both files are written after each mended level, so a long run that is stopped keeps what
        // it has done so far, with the level and its solution in step.
        std::ofstream(levelPath, std::ios::binary) << levelText;
        std::ofstream(solutionPath, std::ios::binary) << solutionText;
        previous = c.facts.score;
        ++mended;
    }
    // Sorting waits until no level fails, since a failing level's score is no sound measure of its
    // place.
    if (o.reorder && failed == 0) {
        // Rising difficulty by moving levels: each keeps its board, line
        // and targets under its new number.
        CIni now, nowSolutions;
        // Parsed again from the edited texts, because the documents read at the start still hold
        // the boards from before the repair.
        now.Load(levelText.data(), static_cast<int>(levelText.size()));
        nowSolutions.Load(solutionText.data(), static_cast<int>(solutionText.size()));
        std::vector<std::pair<double, int>> order;
        for (int level = 1; level <= count; ++level) {
            CSection* section = now.GetSection(LevelReader::SectionName(level));
            LevelFacts g = LevelCheck::Examine(mode, level, section,
                                               LevelCheck::ReadSolution(nowSolutions, level));
            order.emplace_back(g.score, level);
        }
        // Pairs compare by score and then by level number, so levels of equal difficulty keep
        // their order.
        std::stable_sort(order.begin(), order.end());
        // Sections are read from the parsed documents and written into these copies. If levels 3
        // and 5 change places, the second move still finds the board that the first one overwrote.
        std::string sortedLevels = levelText, sortedSolutions = solutionText;
        for (int k = 0; k < count; ++k) {
            const int from = order[static_cast<size_t>(k)].second;
            if (from == k + 1) continue;
            std::printf("%s %d is now level %d (difficulty %.2f)\n", LevelReader::ModeName(mode),
                        from, k + 1, order[static_cast<size_t>(k)].first);
            const std::string name = LevelReader::SectionName(k + 1);
            // Filled with just the records and the two targets, which is all SectionText reads.
            Candidate moved;
            CSection* section = now.GetSection(LevelReader::SectionName(from));
            moved.records = recordsOf(section);
            LevelCheck::ReadTargets(section, &moved.facts.timeTarget, &moved.facts.stepTarget);
            replaceSection(sortedLevels, name, LevelGenerator::SectionText(name, moved));
            replaceSection(
                sortedSolutions, name,
                LevelCheck::SolutionText(k + 1, LevelCheck::ReadSolution(nowSolutions, from)));
        }
        // Written once after all moves, since a half-sorted file would hold one level twice and
        // miss another.
        std::ofstream(levelPath, std::ios::binary) << sortedLevels;
        std::ofstream(solutionPath, std::ios::binary) << sortedSolutions;
    }
    std::printf("%s: %d levels mended, %d left failing\n", LevelReader::ModeName(mode), mended,
                failed);
    return failed == 0 ? 0 : 1;
}

// Takes a third positional argument, the output file, after the mode and level that modeAndLevel
// checks.
int renderCommand(const Options& o) {
    int mode, level;
    if (!modeAndLevel(o, &mode, &level) || o.args.size() < 3) return usage();
    std::string error;
    if (!RenderLevel(o.dir, o.resources, mode, level, o.args[2], &error)) return fail(error);
    return 0;
}

}  // namespace

// The command is taken from argv[1] and the rest is parsed before it is looked at, so a bad option
// gives the usage text whatever the command is. The exit code is 0 for success, 1 for a failure
// and 2 for wrong usage.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    Options o;
    if (!parse(argc, argv, &o)) return usage();
    const std::string cmd = argv[1];
    if (cmd == "check") return checkCommand(o);
    if (cmd == "solve") return solveCommand(o);
    if (cmd == "generate") return generateCommand(o);
    if (cmd == "select") return selectCommand(o);
    if (cmd == "render") return renderCommand(o);
    if (cmd == "repair") return repairCommand(o);
    if (cmd == "hints") return hintsCommand(o);
    return usage();
}
