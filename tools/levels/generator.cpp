/*
 * Makes and mends levels by trial: boards are drawn or changed at random, written as level-file
 * records, parsed back and handed to the solver. Pieces are the editable form and records the form
 * that is judged, so each change goes through text() and sectionOf() before it is measured. Cheap
 * tests that ignore wolves run first, and the full solve in Evaluate comes last because it costs
 * the most. The random draws come from one generator held by the object, so results depend on the
 * seed and on the order of the calls.
 */
#include "generator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "data/ini.h"

namespace {

// 1.0 stands twice, so two draws in five give it and the other speeds get one in five each.
const float kSpeeds[] = {1.0f, 1.0f, 1.25f, 1.5f, 2.0f};

// The line ends in a newline, which text() takes off again when it has more fields to add for a
// wolf.
std::string record(int row, int col, const char* type) {
    return "x = " + std::to_string(row) + ", y = " + std::to_string(col) + ", type = " + type +
           "\n";
}

// Parses records into a section the way the game's loader sees them.
CSection* sectionOf(CIni& doc, const std::string& records) {
    // The section comes out of doc, so callers keep doc in scope for as long as they use the
    // section.
    std::string text = "level {\n" + records + "}\n";
    doc.Load(text.data(), static_cast<int>(text.size()));
    return doc.GetSection("level");
}

}  // namespace

std::string LevelGenerator::text(const std::vector<Piece>& pieces) {
    // Wolves last: each wolf's first step is decided against the records
    // before it, so it must see the finished board.
    std::string out, wolves;
    for (const Piece& p : pieces) {
        std::string line = record(p.row, p.col, p.type);
        if (std::string(p.type) == "wolf") {
            char extra[64];
            std::snprintf(extra, sizeof extra, ", dir = %s, speed = %g\n",
                          BoardRules::DirWord(static_cast<DIRENTION>(p.dir)), p.speed);
            // Dropping the newline puts dir and speed on the same record as the cell, as in "x =
            // 3, y = 4, type = wolf, dir = ..., speed = 1.25".
            line.pop_back();
            wolves += line + extra;
        } else {
            out += line;
        }
    }
    return out + wolves;
}

// Places houses, roadblocks, traps, rabbits and wolves in that order, each on a cell of its own.
// Nothing here checks that the board can be won; Generate does that.
std::vector<LevelGenerator::Piece> LevelGenerator::drawBoard(int low, int high, bool traps) {
    const int n = BoardGrid::SizeForMode(mode_);
    const int inner = n - 2;
    std::set<std::pair<int, int>> used;
    // Draws until it hits a cell not yet used, with no limit on the tries. The counts chosen below
    // must therefore stay well under the number of inner cells, or this would not end.
    auto freeCell = [&](bool border) {
        for (;;) {
            int r, c;
            if (border) {
                // A border house: any tree but the corners.
                int side = pick(0, 3), k = pick(1, n - 2);
                // Sides 0 and 1 are the first and last row, 2 and 3 the first and last column, and
                // k runs along the side. On a grid of 8, side 1 with k = 3 gives row 7, column 3;
                // k stays within 1 to 6, which leaves the corners out.
                r = side == 0 ? 0 : side == 1 ? n - 1 : k;
                c = side == 2 ? 0 : side == 3 ? n - 1 : k;
            } else {
                r = pick(1, inner);
                c = pick(1, inner);
            }
            if (used.insert({r, c}).second) return std::make_pair(r, c);
        }
    };
    // The middle of the band decides how many wolves and rabbits may appear. In mode 1 a band of
    // 6-8 has the middle 7 and allows two wolves, while 5-8 rounds down to 6 and allows one.
    const int mid = (low + high) / 2;
    int rabbits, wolves = 0, trapCount = 0, blocks;
    switch (mode_) {
        case 0:
            rabbits = high <= 2 ? 1 : pick(1, 2);
            blocks = pick(1, 4);
            if (traps) trapCount = pick(1, 2);
            break;
        case 1:
            rabbits = pick(1, 2);
            wolves = pick(1, mid >= 7 ? 2 : 1);
            blocks = pick(2, 5);
            if (traps) trapCount = pick(0, 2);
            break;
        case 2:
            rabbits = pick(1, 3);
            wolves = pick(1, mid >= 9 ? 3 : 2);
            blocks = pick(3, 7);
            if (traps) trapCount = pick(0, 3);
            break;
        default:
            rabbits = pick(2, mid >= 12 ? 4 : 3);
            wolves = pick(1, mid >= 12 ? 4 : 3);
            blocks = pick(4, 10);
            if (traps) trapCount = pick(1, 3);
            break;
    }
    // There is at least one house per rabbit, and one board in five gets a spare.
    int houses = rabbits + (pick(0, 4) == 0 ? 1 : 0);
    std::vector<Piece> out;
    for (int i = 0; i < houses; ++i) {
        // About one house in four lies on the border; the other pieces are kept inside it.
        auto c = freeCell(pick(0, 3) == 0);
        out.push_back({c.first, c.second, "home"});
    }
    for (int i = 0; i < blocks; ++i) {
        auto c = freeCell(false);
        out.push_back({c.first, c.second, "roadblock"});
    }
    for (int i = 0; i < trapCount; ++i) {
        auto c = freeCell(false);
        out.push_back({c.first, c.second, "trap"});
    }
    for (int i = 0; i < rabbits; ++i) {
        auto c = freeCell(false);
        out.push_back({c.first, c.second, "rabbit"});
    }
    for (int i = 0; i < wolves; ++i) {
        auto c = freeCell(false);
        Piece w{c.first, c.second, "wolf"};
        w.dir = pick(0, 3);
        w.speed = kSpeeds[pick(0, 4)];
        out.push_back(w);
    }
    return out;
}

// Returns a changed copy, or an equal one when the change drawn does not fit, so climb must not
// count on a difference.
std::vector<LevelGenerator::Piece> LevelGenerator::mutate(const std::vector<Piece>& pieces) {
    const int n = BoardGrid::SizeForMode(mode_);
    std::vector<Piece> out = pieces;
    auto occupied = [&](int r, int c) {
        for (const Piece& p : out)
            if (p.row == r && p.col == c) return true;
        return false;
    };
    // One draw in ten adds a roadblock, one in ten tries to remove one, and the other eight move a
    // piece.
    int op = pick(0, 9);
    if (op == 0) {
        int r = pick(1, n - 2), c = pick(1, n - 2);
        if (!occupied(r, c)) out.push_back({r, c, "roadblock"});
        return out;
    }
    if (op == 1) {
        // Each roadblock in turn has one chance in three to be the one erased. The loop stops at
        // the first, since erasing shifts the indexes, and it may end with none removed.
        for (size_t i = 0; i < out.size(); ++i)
            if (std::string(out[i].type) == "roadblock" && pick(0, 2) == 0) {
                out.erase(out.begin() + static_cast<long>(i));
                break;
            }
        return out;
    }
    // Needs at least one piece. The reference stays valid because nothing is added to or erased
    // from out after this point.
    Piece& p = out[static_cast<size_t>(pick(0, static_cast<int>(out.size()) - 1))];
    const bool home = std::string(p.type) == "home";
    const bool onBorder = p.row == 0 || p.col == 0 || p.row == n - 1 || p.col == n - 1;
    // Tries a neighbouring cell, diagonals included, up to eight times. A draw of no movement
    // finds the piece itself in occupied() and counts as a failed try.
    for (int tries = 0; tries < 8; ++tries) {
        int r = p.row + pick(-1, 1), c = p.col + pick(-1, 1);
        bool border = r == 0 || c == 0 || r == n - 1 || c == n - 1;
        bool corner = (r == 0 || r == n - 1) && (c == 0 || c == n - 1);
        if (r < 0 || c < 0 || r >= n || c >= n || corner) continue;
        // A house may move along the border only if it is there already. Once it has stepped
        // inside it stays inside, because the next call sees it as an inner piece.
        if (border && !(home && onBorder)) continue;
        if (occupied(r, c)) continue;
        p.row = r;
        p.col = c;
        break;
    }
    if (std::string(p.type) == "wolf" && pick(0, 3) == 0) p.dir = pick(0, 3);
    return out;
}

// Hill climbing on the wolf-free optimum. It returns at once when the start already reaches low,
// even if it lies above high, and may return a board still below low when the tries run out;
// Generate filters both.
std::vector<LevelGenerator::Piece> LevelGenerator::climb(std::vector<Piece> pieces, int low,
                                                         int high, int tries) {
    // An unwinnable board counts as -1, below any real optimum.
    auto optimum = [&](const std::vector<Piece>& ps) {
        CIni doc;
        LevelBoard board =
            LevelBoard::FromSection(sectionOf(doc, text(ps)), BoardGrid::SizeForMode(mode_));
        LevelSolver::Exploration ex = LevelSolver(board).Explore();
        return ex.solvable ? ex.optimum : -1;
    };
    int best = optimum(pieces);
    for (int t = 0; t < tries && best < low; ++t) {
        std::vector<Piece> next = mutate(pieces);
        int opt = optimum(next);
        // Equal results are taken too, so the search can wander across boards of the same depth
        // instead of sticking. For a band of 6-8 and a best of 4, a 4 or 6 is accepted and a 3 or
        // 9 refused. From an unwinnable start, other unwinnable boards are accepted until one can
        // be won.
        if (opt >= best && opt <= high) {
            pieces = std::move(next);
            best = opt;
        }
    }
    return pieces;
}

// Solves with late swipes allowed for, replays the line to confirm the win, then builds the facts
// and the wolf verdict. Once the replay has won, out is filled in; before that a false return
// leaves it untouched.
bool LevelGenerator::Evaluate(int mode, const std::string& records, Candidate* out, int maxSwipes) {
    CIni doc;
    CSection* section = sectionOf(doc, records);
    LevelBoard board = LevelBoard::FromSection(section, BoardGrid::SizeForMode(mode));
    LevelSolver solver(board);
    LevelSolver::Solution sol =
        solver.Solve(LevelSolver::kDefaultHorizon, 18, PlayerModel::kLateFrames, maxSwipes);
    if (!sol.solved) return false;
    // The clock is built to cover the frames this line needs, so that the replay does not run past
    // it.
    LevelClock clock(board, FramesNeeded(board, sol.steps));
    LevelPlay play = PlaySwipes(board, clock, sol.steps);
    if (play.result != LevelPlay::Won) return false;
    out->records = records;
    out->solution = sol.steps;
    // Targets as they will be shipped, so the facts come out clean.
    std::string withTargets =
        "time = " + std::to_string(LevelCheck::TimeTargetFor(play.ClockSeconds(), sol.swipes)) +
        ", step = " + std::to_string(sol.swipes) + "\n" + records;
    CIni doc2;
    CSection* s2 = sectionOf(doc2, withTargets);
    // A candidate has no level number yet, so it is examined as the mode's last level.
    out->facts = LevelCheck::Examine(mode, LevelReader::kLevelsPerMode, s2, sol.steps);
    out->wolvesMatter = false;
    if (!board.wolves.empty()) {
        // The wolf lists are cleared together, since they are indexed side by side.
        LevelBoard free = board;
        free.wolves.clear();
        free.wolfFirstSteps.clear();
        free.wolfFirstStepAgrees.clear();
        LevelSolver::Solution naive = LevelSolver(free).Solve();
        if (naive.solved) {
            // The line found without wolves is played against the real ones. If it no longer wins,
            // the wolves force a different play.
            LevelClock c2(board, FramesNeeded(board, naive.steps));
            out->wolvesMatter = PlaySwipes(board, c2, naive.steps).result != LevelPlay::Won;
        }
        // The second ground: the wolves matter as well when they cost swipes, for instance an
        // optimum of 7 against 5 without them.
        out->wolvesMatter = out->wolvesMatter || out->facts.optimum > out->facts.freeOptimum;
    }
    return true;
}

// Reads just the two targets from the facts, so a caller with no other facts can still use it. The
// records must end in a newline, or the closing brace would not start its own line.
std::string LevelGenerator::SectionText(const std::string& name, const Candidate& c) {
    return name + " {\ntime = " + std::to_string(c.facts.timeTarget) +
           ", step = " + std::to_string(c.facts.stepTarget) + "\n" + c.records + "}\n";
}

// Each attempt draws one board and drops it at the first test it fails, so fewer than count may
// come back.
std::vector<Candidate> LevelGenerator::Generate(int low, int high, int count, bool traps,
                                                int attempts) {
    std::vector<Candidate> out;
    std::set<std::string> seen;
    for (int a = 0; a < attempts && static_cast<int>(out.size()) < count; ++a) {
        std::vector<Piece> pieces = drawBoard(low, high, traps);
        // Deep puzzles are rare among random boards: climb towards the band.
        if (low >= 6) pieces = climb(std::move(pieces), low, high, 300);
        std::string records = text(pieces);
        {
            // Cheap filter first: the wolf-free optimum bounds the real one
            // from below.
            CIni doc;
            LevelBoard board =
                LevelBoard::FromSection(sectionOf(doc, records), BoardGrid::SizeForMode(mode_));
            LevelSolver::Exploration ex = LevelSolver(board).Explore();
            // Wolves can only add swipes, so a wolf-free optimum above high cannot come down into
            // the band.
            if (!ex.solvable || ex.optimum > high) continue;
            // Without wolves this optimum is final. With wolves it may still rise to low, so those
            // boards go on to the full solve.
            if (board.wolves.empty() && ex.optimum < low) continue;
            if (board.traps > 0 && ex.trapMoves == 0) continue;
            // A wolf with no first step would stand still. The flag is reused here because a
            // continue inside this loop would not leave the board.
            for (size_t w = 0; w < board.wolves.size(); ++w)
                if (!board.wolfFirstSteps[w].moves) ex.solvable = false;
            if (!ex.solvable) continue;
            // A negative frame means that no rabbit is caught while the player does nothing.
            const int idle = PlayerModel::IdleFirstCatch(board);
            if (idle >= 0 && idle < PlayerModel::kIdleSafeFrames) continue;
            // Entered before the full solve, so a board that fails it is not solved again when it
            // is drawn a second time.
            if (!seen.insert(LevelCheck::Canonical(board)).second) continue;
        }
        Candidate c;
        if (!Evaluate(mode_, records, &c, high)) continue;
        if (c.facts.optimum < low || c.facts.optimum > high) continue;
        if (c.facts.wolves > 0 && !c.wolvesMatter) continue;
        if (!c.facts.problems.empty()) continue;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<LevelGenerator::Piece> LevelGenerator::PiecesOf(const std::string& records) {
    // Indexed by the BoardGrid code; the blank entries belong to codes skipped below. The names
    // are literals because Piece keeps a bare pointer that must outlive doc.
    static const char* const kTypes[] = {"", "rabbit", "roadblock", "home", "trap", "", "wolf"};
    CIni doc;
    CSection* section = sectionOf(doc, records);
    std::vector<Piece> out;
    for (CRecord* r = section ? section->First() : nullptr; r; r = section->Next()) {
        int code = BoardRules::StrToType(r->ToString("type"));
        if (code == BoardGrid::Empty || code == BoardGrid::Blocked) continue;
        Piece p{r->ToInt("x"), r->ToInt("y"), kTypes[code]};
        if (code == BoardGrid::Wolf) {
            p.dir = BoardRules::StrToDir(r->ToString("dir"));
            double speed = r->ToDouble("speed");
            // A missing or non-positive speed becomes 1, so text() writes a speed even where the
            // source had none.
            p.speed = speed > 0 ? static_cast<float>(speed) : 1.0f;
        }
        out.push_back(p);
    }
    return out;
}

// Edits pieces in place and neither adds, removes nor reorders them. The repair report relies on
// this when it compares old and new boards index by index.
std::vector<LevelGenerator::Piece> LevelGenerator::nudge(const std::vector<Piece>& pieces) {
    // Slower wolves than the generator draws: a slow patrol leaves more
    // moments to cross it.
    static const float kRepairSpeeds[] = {1.0f, 1.25f, 1.5f, 2.0f, 2.5f};
    const int n = BoardGrid::SizeForMode(mode_);
    std::vector<Piece> out = pieces;
    std::vector<size_t> wolves, rabbits;
    for (size_t i = 0; i < out.size(); ++i) {
        if (std::string(out[i].type) == "wolf") wolves.push_back(i);
        if (std::string(out[i].type) == "rabbit") rabbits.push_back(i);
    }
    auto occupied = [&](int r, int c) {
        for (const Piece& p : out)
            if (p.row == r && p.col == c) return true;
        return false;
    };
    // Needs a non-empty list: the choice of op guarantees this for wolves, and the last branch
    // tests it for rabbits.
    auto anyOf = [&](const std::vector<size_t>& v) -> Piece& {
        return out[v[static_cast<size_t>(pick(0, static_cast<int>(v.size()) - 1))]];
    };
    // Without wolves the rabbit move is the one change left.
    const int op = wolves.empty() ? 3 : pick(0, 4);
    if (op == 0) {
        anyOf(wolves).speed = kRepairSpeeds[pick(0, 4)];
    } else if (op == 1) {
        anyOf(wolves).dir = pick(0, 3);
    } else if (op == 2 || op == 4) {
        Piece& w = anyOf(wolves);
        // Along its own line (op 2) or anywhere inside the ring (op 4).
        for (int tries = 0; tries < 20; ++tries) {
            int r = w.row, c = w.col;
            if (op == 4) {
                r = pick(1, n - 2);
                c = pick(1, n - 2);
            } else if (w.dir == DIR_LEFT || w.dir == DIR_RIGHT) {
                // A wolf facing left or right keeps its row and gets a new column; one facing up
                // or down keeps its column.
                c = pick(1, n - 2);
            } else {
                r = pick(1, n - 2);
            }
            if (occupied(r, c)) continue;
            w.row = r;
            w.col = c;
            break;
        }
    } else if (!rabbits.empty()) {
        Piece& p = anyOf(rabbits);
        for (int tries = 0; tries < 8; ++tries) {
            int r = p.row + pick(-1, 1), c = p.col + pick(-1, 1);
            if (r < 1 || c < 1 || r > n - 2 || c > n - 2 || occupied(r, c)) continue;
            p.row = r;
            p.col = c;
            break;
        }
    }
    return out;
}

// Runs from cheap to costly and writes out only when all tests pass, so Repair's best candidate
// cannot be spoilt by a failing try.
bool LevelGenerator::passes(const std::string& records, const RepairGoal& goal, Candidate* out) {
    const int n = BoardGrid::SizeForMode(mode_);
    CIni doc;
    LevelBoard board = LevelBoard::FromSection(sectionOf(doc, records), n);
    // The cheap questions first: time to read the board, a patrol for
    // every wolf, and a wolf-free optimum inside the band.
    for (size_t w = 0; w < board.wolves.size(); ++w)
        if (!board.wolfFirstSteps[w].moves) return false;
    int idle = PlayerModel::IdleFirstCatch(board);
    if (idle >= 0 && idle < PlayerModel::kIdleSafeFrames) return false;
    LevelSolver::Exploration ex = LevelSolver(board).Explore();
    if (!ex.solvable || ex.optimum > LevelCheck::kBandHigh[mode_]) return false;
    Candidate c;
    if (!Evaluate(mode_, records, &c, LevelCheck::kBandHigh[mode_])) return false;
    if (!c.facts.problems.empty()) return false;
    // The tiny margin lets a score equal to a neighbour's pass in spite of rounding.
    if (c.facts.score + 1e-9 < goal.minScore || c.facts.score > goal.maxScore + 1e-9) return false;
    const bool matter = c.facts.features.find_first_of("WR") != std::string::npos;
    if (goal.wolvesMatter && !matter) return false;
    *out = std::move(c);
    return true;
}

// Each try starts again from the original pieces, so changes do not pile up from one try to the
// next. When -1 is returned, out is unchanged.
int LevelGenerator::Repair(const std::string& records, const RepairGoal& goal, int attempts,
                           Candidate* out) {
    const std::vector<Piece> start = PiecesOf(records);
    int bestChanges = -1;
    double bestCost = 1e18;
    for (int a = 0; a < attempts; ++a) {
        // The first try changes nothing (a new line may be all it needs),
        // then one change, then two, then up to four.
        const int changes = a == 0 ? 0 : 1 + std::min(3, a * 4 / std::max(attempts, 1));
        std::vector<Piece> pieces = start;
        for (int k = 0; k < changes; ++k) pieces = nudge(pieces);
        Candidate c;
        if (!passes(text(pieces), goal, &c)) continue;
        // Nearest the old difficulty first (a line a late player needs may
        // take more swipes, and the levels after must stay above it), then
        // the fewest changes.
        const double cost = std::fabs(c.facts.score - goal.score) + 0.25 * changes;
        if (cost < bestCost) {
            bestCost = cost;
            bestChanges = changes;
            *out = std::move(c);
        }
        // The number of changes does not fall as the tries go on, and it alone costs 0.25 each.
        // With a best of 0.3, a passing try with two changes already costs 0.5 or more, so nothing
        // later can win.
        if (bestCost <= 0.25 * changes + 1e-9) break;  // as near as it gets
    }
    return bestChanges;
}
