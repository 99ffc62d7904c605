/*
 * Checks the puzzle levels of every mode and gathers what is wrong with them as lines of text
 * instead of stopping at the first fault. CheckAll loads a mode's levels and stored solutions,
 * hands each level to Examine, then applies the rules that compare levels with one another.
 * Examine reads the raw records, solves the board, replays the stored swipes against the wolves
 * and fills one LevelFacts. Facts are added to the report mode by mode, after the comparisons have
 * attached their own problems. PrintTable turns the finished report into a table, and SolutionText
 * writes swipes in the form that ReadSolution reads.
 */
#include "game/level_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "data/ini.h"

namespace {

// Each argument is a double, so an int passed here is converted and has to be printed with %.0f; a
// %d in fmt would read the wrong type. Arguments that fmt does not use are ignored, and text
// beyond 159 characters is cut off.
std::string format(const char* fmt, double a = 0, double b = 0, double c = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// Maps a cell and a direction through symmetry s (0..7) of an n-cell square.
BoardCell mapCell(int s, int n, const BoardCell& c) {
    // m is the last index, so m - r counts from the opposite edge. With n = 5, the quarter turn
    // sends cell (0,1) to (1,4): the top row becomes the right column. Each case is one-to-one on
    // the square, so two pieces never land on the same cell.
    int r = c.row, k = c.col, m = n - 1;
    switch (s) {
        case 0:
            return {r, k};
        case 1:
            return {k, m - r};  // quarter turn
        case 2:
            return {m - r, m - k};  // half turn
        case 3:
            return {m - k, r};  // three quarters
        case 4:
            return {r, m - k};  // mirror left-right
        case 5:
            return {m - r, k};  // mirror up-down
        case 6:
            return {k, r};  // main diagonal
        default:
            return {m - k, m - r};  // other diagonal
    }
}

// Only the difference between the two mapped cells counts, so the start cell's own place on the
// board does not matter. Under the quarter turn, (4,4) and the cell above it, (3,4), map to
// (4,m-4) and (4,m-3): a step up a row becomes a step to the next column. A direction that matches
// none of the four comes back unchanged.
int mapDir(int s, int n, int dir) {
    // Through the cells: where does a step from the centre go?
    BoardCell a(4, 4), b = BoardRules::Neighbour(a, dir);
    BoardCell ma = mapCell(s, n, a), mb = mapCell(s, n, b);
    for (int d = 0; d < 4; ++d)
        if (BoardRules::Neighbour(ma, d) == mb) return d;
    return dir;
}

}  // namespace

// The band values are given in the class. Indexing these arrays with a mode known only at run time
// needs them to exist as objects, which before C++17 takes a definition outside the class.
constexpr int LevelCheck::kBandLow[];
constexpr int LevelCheck::kBandHigh[];

// The first rabbit adds nothing, and dead ends count by their share of the positions, so a large
// board is not scored harder for its size alone. For example, optimum 6, 2 rabbits, 1 wolf, 2
// traps and 30 dead ends in 120 positions give 6 + 1.5 + 1 + 1 + 0.5 = 10. With no positions the
// share is 0, which avoids a division by zero.
double LevelFacts::Score(int optimum, int rabbits, int wolves, int traps, int deadEnds,
                         int positions) {
    double dead = positions > 0 ? static_cast<double>(deadEnds) / positions : 0.0;
    return optimum + 1.5 * (rabbits - 1) + 1.0 * wolves + 0.5 * traps + 2.0 * dead;
}

// False means only that the file could not be opened; an empty file still loads and returns true.
// Binary mode keeps the bytes as they are on disk.
bool LevelCheck::ReadDocument(const std::string& path, CIni& doc) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    doc.Load(text.data(), static_cast<int>(text.size()));
    return true;
}

std::vector<LevelSwipe> LevelCheck::ReadSolution(CIni& doc, int level) {
    std::vector<LevelSwipe> out;
    CSection* section = doc.GetSection(LevelReader::SectionName(level));
    if (!section) return out;
    // Next takes no argument, so the section itself keeps the place of the walk. Do not start
    // another walk of the same section inside this loop.
    for (CRecord* r = section->First(); r; r = section->Next()) {
        if (r->ToString("dir").empty()) continue;
        LevelSwipe s;
        s.rabbit = r->ToInt("rabbit");
        s.dir = BoardRules::StrToDir(r->ToString("dir"));
        double wait = r->ToDouble("wait");
        // Rounding to the nearest frame keeps a product just below a whole number from losing a
        // frame. A missing, zero or negative wait becomes 0.
        s.waitFrames =
            wait > 0 ? static_cast<int>(std::lround(wait * LevelTime::kFramesPerSecond)) : 0;
        out.push_back(s);
    }
    return out;
}

// Waits are written in tenths of a second. At 60 frames a second, a wait that is a multiple of 6
// frames comes back from ReadSolution unchanged: 18 frames are written as 0.3 and read as 18.
std::string LevelCheck::SolutionText(int level, const std::vector<LevelSwipe>& swipes) {
    std::string text = LevelReader::SectionName(level) + " {\n";
    for (const LevelSwipe& s : swipes)
        text += "rabbit = " + std::to_string(s.rabbit) + ", dir = " + BoardRules::DirWord(s.dir) +
                format(", wait = %.1f\n", s.waitFrames / double(LevelTime::kFramesPerSecond));
    return text + "}\n";
}

void LevelCheck::ReadTargets(CSection* section, int* time, int* step) {
    *time = 0;
    *step = 0;
    if (!section) return;
    // The first record that names a target decides it, and the two targets may stand in different
    // records. Flags are used rather than a test for 0, so that an explicit 0 also counts as found
    // and a later record cannot replace it.
    bool haveTime = false, haveStep = false;
    for (CRecord* r = section->First(); r; r = section->Next()) {
        if (!haveTime && !r->ToString("time").empty()) {
            *time = r->ToInt("time");
            haveTime = true;
        }
        if (!haveStep && !r->ToString("step").empty()) {
            *step = r->ToInt("step");
            haveStep = true;
        }
    }
}

int LevelCheck::TimeTargetFor(int seconds, int swipes) {
    // Room for a player who thinks a little before each swipe, in fives.
    int t = seconds + 2 * swipes + 4;
    // Integer division after adding 4 rounds up to a multiple of five and leaves exact multiples
    // alone. A line of 12 s with 5 swipes gives 12 + 10 + 4 = 26, so 30; a sum of 25 stays 25.
    return (t + 4) / 5 * 5;
}

// Writes the board out under all eight symmetries and keeps the smallest text, so two boards that
// differ only by a turn or a mirror image give the same string. Wolves carry a direction and a
// speed besides their cell, so they are listed after the grid.
std::string LevelCheck::Canonical(const LevelBoard& board) {
    std::string best;
    const int n = board.n;
    for (int s = 0; s < 8; ++s) {
        std::vector<char> cells(static_cast<size_t>(n * n), '.');
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                BoardCell m = mapCell(s, n, {r, c});
                int code = board.loaded.At(r, c);
                cells[static_cast<size_t>(m.row * n + m.col)] = static_cast<char>('0' + code);
            }
        std::vector<std::string> wolves;
        for (const WolfRecord& w : board.wolves) {
            BoardCell m = mapCell(s, n, w.cell);
            wolves.push_back(format("%.0f,%.0f,", m.row, m.col) +
                             std::to_string(mapDir(s, n, w.dir)) + format(",%.3f", w.speed));
        }
        // Sorting removes the order in which the wolves were listed, which does not make a board
        // different.
        std::sort(wolves.begin(), wolves.end());
        std::string text = std::to_string(n) + ":" + std::string(cells.begin(), cells.end());
        for (const auto& w : wolves) text += "|" + w;
        if (best.empty() || text < best) best = text;
    }
    return best;
}

// Only a missing section ends the examination early. After any other problem the remaining checks
// still run, so one pass reports as much as possible. The mode must be a valid index of the band
// arrays.
LevelFacts LevelCheck::Examine(int mode, int level, CSection* section,
                               const std::vector<LevelSwipe>& solution) {
    LevelFacts f;
    f.mode = mode;
    f.level = level;
    f.n = BoardGrid::SizeForMode(mode);
    auto problem = [&f](const std::string& p) { f.problems.push_back(p); };
    if (!section) {
        problem("no section " + LevelReader::SectionName(level));
        return f;
    }
    // Every record either sets the targets or puts a known piece inside the
    // board on a cell of its own.
    std::set<std::pair<int, int>> used;
    for (CRecord* r = section->First(); r; r = section->Next()) {
        std::string type = r->ToString("type");
        if (type.empty()) {
            if (r->ToString("time").empty() && r->ToString("step").empty())
                problem("a record with neither a type nor targets");
            continue;
        }
        // StrToType answers Empty for a word it does not know, so Empty here means an unknown
        // type.
        if (BoardRules::StrToType(type) == BoardGrid::Empty) {
            problem("unknown type \"" + type + "\"");
            continue;
        }
        int x = r->ToInt("x"), y = r->ToInt("y");
        if (x < 0 || y < 0 || x >= f.n || y >= f.n) {
            problem(format("record off the board at %.0f,%.0f", x, y));
            continue;
        }
        // insert reports false when the cell is already taken. The record is still checked
        // further, so a doubled wolf can also be reported for its direction.
        if (!used.insert({x, y}).second) problem(format("two records on cell %.0f,%.0f", x, y));
        if (type == "wolf") {
            std::string dir = r->ToString("dir");
            if (dir != "left" && dir != "right" && dir != "up" && dir != "down")
                problem("a wolf without a direction word");
        }
    }
    LevelBoard board = LevelBoard::FromSection(section, f.n);
    f.rabbits = static_cast<int>(board.rabbits.size());
    f.houses = static_cast<int>(board.houses.size());
    f.wolves = static_cast<int>(board.wolves.size());
    f.traps = board.traps;
    f.roadblocks = board.roadblocks;
    for (size_t w = 0; w < board.wolves.size(); ++w)
        if (!board.wolfFirstStepAgrees[w])
            problem("a wolf's first step is decided before a record that changes it");
    ReadTargets(section, &f.timeTarget, &f.stepTarget);
    if (f.rabbits == 0) problem("no rabbit: nothing to win");
    if (f.houses < f.rabbits) problem("fewer houses than rabbits");

    LevelSolver solver(board);
    LevelSolver::Exploration ex = solver.Explore();
    f.freeOptimum = ex.optimum;
    f.positions = ex.positions;
    f.deadEnds = ex.deadEnds;
    f.trapMoves = ex.trapMoves;
    LevelSolver::Solution exact = solver.Solve();
    // The second search runs only when the first finds no win, so a level is called not winnable
    // only after both have failed.
    if (!exact.solved) exact = solver.Solve(LevelSolver::kMaxHorizon);
    f.exactOptimum = exact.solved ? exact.swipes : -1;
    if (!exact.solved) problem("not winnable");
    // The step target counts only lines a late player still wins.
    LevelSolver::Solution best = exact;
    // With wolves, a win that needs exact timing is not enough: the search is repeated for lines
    // that allow late swipes, and that result becomes the optimum. If the exact optimum is 5 but
    // the shortest line with room for lateness has 7 swipes, the step target must be 7. Without
    // wolves the exact answer stands, and an unwinnable level is not searched again.
    if (exact.solved && !board.wolves.empty()) {
        const int late = PlayerModel::kLateFrames;
        best = solver.Solve(LevelSolver::kDefaultHorizon, 18, late);
        if (!best.solved) best = solver.Solve(LevelSolver::kMaxHorizon, 18, late);
        if (!best.solved) problem(format("no line wins with every swipe %.1f s late", late / 60.0));
    }
    f.optimum = best.solved ? best.swipes : -1;
    if (best.solved && f.stepTarget != f.optimum)
        problem(format("step target %.0f but the optimum is %.0f", f.stepTarget, f.optimum));
    if (f.timeTarget <= 0) problem("no time target");
    f.idleCatch = PlayerModel::IdleFirstCatch(board);
    if (f.idleCatch >= 0 && f.idleCatch < PlayerModel::kIdleSafeFrames)
        problem(
            format("a wolf catches a rabbit %.2f s after the start with no input (at least "
                   "%.0f s needed)",
                   f.idleCatch / 60.0, PlayerModel::kIdleSafeFrames / 60.0));

    f.solutionSwipes = static_cast<int>(solution.size());
    if (solution.empty()) {
        problem("no stored solution");
    } else {
        // The clock is sized for the whole stored line and serves again below for the same line
        // without its last swipe.
        LevelClock clock(board, FramesNeeded(board, solution));
        LevelPlay play = PlaySwipes(board, clock, solution);
        if (play.result != LevelPlay::Won) {
            // failedSwipe counts from 0, while the message counts from 1.
            problem(std::string("stored solution: ") + LevelPlay::ResultName(play.result) +
                    format(" at swipe %.0f", play.failedSwipe + 1));
        } else {
            f.solutionSeconds = play.ClockSeconds();
            if (f.solutionSeconds > f.timeTarget)
                problem(format("stored solution takes %.0f s, target %.0f s", f.solutionSeconds,
                               f.timeTarget));
            if (f.solutionSwipes != f.stepTarget)
                problem(format("stored solution has %.0f swipes, target %.0f", f.solutionSwipes,
                               f.stepTarget));
            const int reading =
                f.solutionSeconds + PlayerModel::kReadSecondsPerSwipe * f.solutionSwipes;
            if (f.timeTarget < reading)
                problem(format("time target %.0f s leaves no reading time (at least %.0f s)",
                               f.timeTarget, reading));
            f.tolerance = PlayerModel::Tolerance(board, solution, PlayerModel::kToleranceCap);
            // The tolerance is the greatest lateness that still wins, so the message names one
            // frame more, the first that loses: a tolerance of 17 frames is reported as 0.30 s.
            if (f.tolerance < PlayerModel::kLateFrames)
                problem(
                    format("stored solution loses with swipes %.2f s late (at least %.1f s "
                           "needed)",
                           (f.tolerance + 1) / 60.0, PlayerModel::kLateFrames / 60.0));
        }
        // The branch guarantees at least one swipe, so end() - 1 is valid; a solution of one swipe
        // leaves an empty line to play.
        std::vector<LevelSwipe> shorter(solution.begin(), solution.end() - 1);
        if (PlaySwipes(board, clock, shorter).result == LevelPlay::Won)
            problem("the stored solution wins without its last swipe");
    }
    // An optimum of -1 means that no line was found, which has already been reported, so the band
    // is not tested.
    if (f.optimum >= 0 && (f.optimum < kBandLow[mode] || f.optimum > kBandHigh[mode]))
        problem(format("optimum %.0f outside the mode's band %.0f-%.0f", f.optimum, kBandLow[mode],
                       kBandHigh[mode]));
    if (mode == 0 && f.wolves > 0) problem("a wolf before Normal");
    if (mode > 0 && f.wolves == 0) problem("no wolf from Normal on");
    if (mode == 0 && level < kFirstTrapLevel && f.traps > 0)
        problem("a trap in the first half of Easy");
    // Features, for the table and for telling levels apart by idea.
    bool border = false;
    for (const BoardCell& h : board.houses)
        border |= h.row == 0 || h.col == 0 || h.row == f.n - 1 || h.col == f.n - 1;
    bool stopper = false;
    // solutionSeconds is assigned above only when the stored line wins, so a line that failed is
    // not replayed here.
    if (f.solutionSeconds >= 0) {
        BoardGrid grid = board.statics;
        std::vector<BoardCell> at = board.rabbits;
        for (const BoardCell& c : at) grid.Set(c, BoardGrid::Rabbit);
        for (const LevelSwipe& s : solution) {
            BoardCell& c = at[static_cast<size_t>(s.rabbit)];
            BoardRules::SlideResult r = BoardRules::Slide(grid, c, s.dir);
            // Slide has already updated the grid. A run that ended neither at home nor in a trap,
            // with a rabbit on the next cell, was stopped by that rabbit.
            if (r.outcome == BoardRules::Arrival::Continue &&
                grid.At(BoardRules::Neighbour(r.end, s.dir)) == BoardGrid::Rabbit)
                stopper = true;
            // c refers into the list, so this keeps the rabbit's cell in step with the grid for
            // its next swipe.
            c = r.end;
        }
    }
    bool paced = false;
    if (!board.wolves.empty() && !solution.empty()) {
        std::vector<LevelSwipe> even = solution;
        // Giving every swipe the same wait of 18 frames shows whether the stored waits matter: if
        // the line no longer wins, the level depends on timing. The waits have changed, so the
        // clock has to be sized anew.
        for (LevelSwipe& s : even) s.waitFrames = 18;
        LevelClock clock(board, FramesNeeded(board, even));
        paced = PlaySwipes(board, clock, even).result != LevelPlay::Won;
    }
    // Each idea has a fixed place, with a dash when absent, so the column lines up and can be
    // compared by eye: "B-S---" is a house on the border and a rabbit used as a stopper. The last
    // letter needs a known freeOptimum, because any solved optimum is greater than -1.
    f.features = std::string(border ? "B" : "-") + (f.houses > f.rabbits ? "D" : "-") +
                 (stopper ? "S" : "-") + (f.trapMoves > 0 ? "T" : "-") + (paced ? "W" : "-") +
                 (f.optimum > f.freeOptimum && f.freeOptimum >= 0 ? "R" : "-");
    // An unsolved level has optimum -1; it counts as 0 here so that the marker does not lower the
    // score.
    f.score = LevelFacts::Score(std::max(f.optimum, 0), f.rabbits, f.wolves, f.traps, f.deadEnds,
                                f.positions);
    return f;
}

bool LevelCheck::Report::Ok() const {
    if (!problems.empty()) return false;
    for (const LevelFacts& f : levels)
        if (!f.problems.empty()) return false;
    return true;
}

LevelCheck::Report LevelCheck::CheckAll(const std::string& dir) {
    Report report;
    // This map and the two flags below outlive the mode loop, so repeated boards and first
    // appearances are judged over all modes in order.
    std::map<std::string, std::string> seen;  // canonical board -> where
    // Pieces that arrive after the first level get a tip where they first
    // appear, in the order the modes are played.
    bool trapSeen = false, wolfSeen = false;
    for (int mode = 0; mode < LevelReader::kModes; ++mode) {
        const std::string name = LevelReader::ModeName(mode);
        CIni levels, solutions;
        if (!ReadDocument(dir + "/" + LevelReader::FileName(mode), levels)) {
            report.problems.push_back("cannot read " + dir + "/" + LevelReader::FileName(mode));
            continue;
        }
        // Unlike a missing level file, this does not skip the mode: its levels are still examined,
        // each with an empty solution.
        if (!ReadDocument(dir + "/solutions/" + LevelReader::FileName(mode), solutions))
            report.problems.push_back("cannot read the solutions of " + name);
        std::vector<LevelFacts> facts;
        for (int level = 1; level <= LevelReader::kLevelsPerMode; ++level) {
            CSection* section = levels.GetSection(LevelReader::SectionName(level));
            LevelFacts f = Examine(mode, level, section, ReadSolution(solutions, level));
            const std::string tip = LevelReader::ReadTip(levels, level);
            f.tip = tip;
            // Both firsts must be worked out before the flags are updated, or no level would ever
            // count as the first. When trap and wolf first appear together, either tip is
            // accepted.
            const bool firstTrap = !trapSeen && f.traps > 0;
            const bool firstWolf = !wolfSeen && f.wolves > 0;
            trapSeen = trapSeen || f.traps > 0;
            wolfSeen = wolfSeen || f.wolves > 0;
            if (firstTrap && firstWolf && tip != "trap" && tip != "wolf")
                f.problems.push_back("the first trap and the first wolf, and no tip");
            else if (firstTrap && !firstWolf && tip != "trap")
                f.problems.push_back("the first trap, and no tip \"trap\"");
            else if (firstWolf && !firstTrap && tip != "wolf")
                f.problems.push_back("the first wolf, and no tip \"wolf\"");
            if ((tip == "trap" && f.traps == 0) || (tip == "wolf" && f.wolves == 0) ||
                (!tip.empty() && tip != "trap" && tip != "wolf"))
                f.problems.push_back("a tip \"" + tip + "\" about no piece of the level");
            if (section) {
                LevelBoard board = LevelBoard::FromSection(section, f.n);
                std::string where = name + " " + std::to_string(level);
                // emplace leaves an existing entry alone, so every later copy names the first
                // place the board was seen, such as "Easy 3".
                auto ins = seen.emplace(Canonical(board), where);
                if (!ins.second) f.problems.push_back("the same board as " + ins.first->second);
            }
            facts.push_back(f);
        }
        // Difficulty rises: the score never falls from one level to the next,
        // and the optimum rises over the mode's five groups of five.
        for (size_t i = 1; i < facts.size(); ++i)
            if (facts[i].score + 1e-9 < facts[i - 1].score)
                facts[i].problems.push_back(format("difficulty %.2f below the level before (%.2f)",
                                                   facts[i].score, facts[i - 1].score));
        // The lowest possible mean is -1, from five unsolved levels, so the first group is never
        // reported. Equal means pass, and the small margin absorbs rounding. An unsolved level
        // pulls its group down: 4, 5, 5, 6 and -1 average 3.8.
        double previous = -1;
        for (size_t g = 0; g + 5 <= facts.size(); g += 5) {
            double sum = 0;
            for (size_t i = g; i < g + 5; ++i) sum += facts[i].optimum;
            double mean = sum / 5;
            if (mean + 1e-9 < previous)
                report.problems.push_back(name + format(": levels %.0f-%.0f need fewer swipes on "
                                                        "average than the five before",
                                                        g + 1, g + 5));
            previous = mean;
        }
        if (mode == 0) {
            // The tutorial of level 1 must be its winning play.
            std::vector<LevelSwipe> first = ReadSolution(solutions, 1);
            int rabbits = facts.empty() ? 0 : facts[0].rabbits;
            std::vector<TipStep> tips = LevelReader::ReadTips(levels, rabbits);
            // Rabbits and directions must agree step by step, but waits are not compared. The size
            // test comes first, so that first[i] stays within range.
            bool same = !tips.empty() && tips.size() == first.size();
            for (size_t i = 0; same && i < tips.size(); ++i)
                same = tips[i].index == first[i].rabbit && tips[i].dir == first[i].dir;
            if (!same) report.problems.push_back("Easy: the help steps are not level 1's solution");
        }
        // The facts are copied, so this must come after the comparisons above; a problem added to
        // facts later would not reach the report.
        report.levels.insert(report.levels.end(), facts.begin(), facts.end());
    }
    return report;
}

void LevelCheck::PrintTable(const Report& report, std::ostream& out) {
    // idle: seconds to the first catch with no input; late: how late (s)
    // every swipe of the stored line may be and still win; opt: fewest
    // swipes with that lateness, exact: fewest played frame-exact.
    out << "mode    lvl  N rab wolf trap blk  idle_s late_s  opt exact free  states  dead  step "
           "time  sol_s  score  ideas   ok  tip\n";
    for (const LevelFacts& f : report.levels) {
        char idle[16], late[16], line[240];
        if (f.idleCatch < 0)
            std::snprintf(idle, sizeof idle, "never");
        else
            std::snprintf(idle, sizeof idle, "%.2f", f.idleCatch / 60.0);
        // Without wolves lateness cannot lose the game, so no number is shown. At the cap the true
        // tolerance may be greater, hence the plus sign.
        if (f.wolves == 0 && f.tolerance >= 0)
            std::snprintf(late, sizeof late, "any");
        else if (f.tolerance >= PlayerModel::kToleranceCap)
            std::snprintf(late, sizeof late, "%.2f+", f.tolerance / 60.0);
        else
            std::snprintf(late, sizeof late, "%.2f", f.tolerance / 60.0);
        // The arguments follow the order of the heading printed above; a new column has to be
        // added to the heading, the format and the arguments together.
        std::snprintf(line, sizeof line,
                      "%-7s %3d %2d %3d %4d %4d %3d %7s %6s %4d %5d %4d %7d %5d %5d %4d %6d %6.2f  "
                      "%s  %-3s %s\n",
                      LevelReader::ModeName(f.mode), f.level, f.n, f.rabbits, f.wolves, f.traps,
                      f.roadblocks, idle, late, f.optimum, f.exactOptimum, f.freeOptimum,
                      f.positions, f.deadEnds, f.stepTarget, f.timeTarget, f.solutionSeconds,
                      f.score, f.features.c_str(), f.problems.empty() ? "yes" : "NO",
                      f.tip.c_str());
        out << line;
        for (const std::string& p : f.problems) out << "        ! " << p << "\n";
    }
    for (const std::string& p : report.problems) out << "! " << p << "\n";
    int bad = 0;
    // Counts levels with at least one problem, not the problems themselves.
    for (const LevelFacts& f : report.levels) bad += f.problems.empty() ? 0 : 1;
    out << report.levels.size() << " levels, " << bad << " with problems, "
        << report.problems.size() << " problems across levels\n";
}
