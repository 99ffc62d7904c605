#include "game/level_solver.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <tuple>
#include <unordered_map>

namespace {

constexpr int kCellBits = 7;
constexpr int kCountShift = 8;
constexpr int kCellsShift = 12;
constexpr int kMaxRabbits = 7;
constexpr int kMaxHouses = 8;

int cellIndex(const BoardCell& c) {
    return c.row * BoardGrid::kMaxSize + c.col;
}
BoardCell cellAt(int index) {
    return {index / BoardGrid::kMaxSize, index % BoardGrid::kMaxSize};
}

// A fixed-width bit set over the quanta of the horizon.
struct Bits {
    std::vector<uint64_t> w;
    explicit Bits(int n = 0) : w(static_cast<size_t>((n + 63) / 64), 0) {}
    bool get(int i) const { return (w[static_cast<size_t>(i) >> 6] >> (i & 63)) & 1u; }
    void set(int i) { w[static_cast<size_t>(i) >> 6] |= uint64_t(1) << (i & 63); }
    bool any() const {
        for (uint64_t x : w)
            if (x) return true;
        return false;
    }
    void clear() { std::fill(w.begin(), w.end(), 0); }
    // this = other shifted towards higher indices by s (bit i + s gets bit
    // i); bits pushed past the end are dropped. Both of one size.
    void assignShiftedUp(const Bits& o, int s) {
        const size_t words = w.size();
        const size_t ws = static_cast<size_t>(s) >> 6;
        const int bs = s & 63;
        for (size_t i = words; i-- > 0;) {
            uint64_t v = 0;
            if (i >= ws) {
                v = o.w[i - ws] << bs;
                if (bs && i >= ws + 1) v |= o.w[i - ws - 1] >> (64 - bs);
            }
            w[i] = v;
        }
    }
    // Clears the bits from n on.
    void clearFrom(int n) {
        for (size_t i = 0; i < w.size(); ++i) {
            const int lo = static_cast<int>(i * 64);
            if (lo >= n)
                w[i] = 0;
            else if (n - lo < 64)
                w[i] &= (uint64_t(1) << (n - lo)) - 1;
        }
    }
    // this |= other shifted towards lower indices by s (bit i gets bit i + s);
    // other may be longer (its bits past this one's end are dropped).
    void orShiftedDown(const Bits& o, int s) {
        const size_t words = w.size();
        const size_t owords = o.w.size();
        const size_t ws = static_cast<size_t>(s) >> 6;
        const int bs = s & 63;
        for (size_t i = 0; i < words; ++i) {
            size_t j = i + ws;
            if (j >= owords) break;
            uint64_t v = o.w[j] >> bs;
            if (bs && j + 1 < owords) v |= o.w[j + 1] << (64 - bs);
            w[i] |= v;
        }
    }
};

}  // namespace

LevelSolver::LevelSolver(const LevelBoard& board) : board_(board) {}

int LevelSolver::rabbitCount(uint64_t key) {
    return static_cast<int>((key >> kCountShift) & 0xF);
}

int LevelSolver::rabbitCell(uint64_t key, int i) {
    return static_cast<int>((key >> (kCellsShift + kCellBits * i)) & 0x7F);
}

uint64_t LevelSolver::makeKey(uint32_t houseMask, int* cells, int count) {
    std::sort(cells, cells + count);
    uint64_t key = houseMask & 0xFFu;
    key |= static_cast<uint64_t>(count) << kCountShift;
    for (int i = 0; i < count; ++i)
        key |= static_cast<uint64_t>(cells[i]) << (kCellsShift + kCellBits * i);
    return key;
}

uint64_t LevelSolver::startKey() const {
    int cells[kMaxRabbits] = {};
    int count = 0;
    for (const BoardCell& c : board_.rabbits) cells[count++] = cellIndex(c);
    return makeKey(0, cells, count);
}

LevelSolver::Start LevelSolver::boardStart() const {
    Start s;
    s.key = startKey();
    s.index = indexOf(s.key);
    s.cells = board_.rabbits;
    return s;
}

bool LevelSolver::keyOf(const Position& p, uint64_t* key) const {
    if (p.rabbits.size() > static_cast<size_t>(kMaxRabbits) ||
        board_.houses.size() > static_cast<size_t>(kMaxHouses))
        return false;
    int cells[kMaxRabbits] = {};
    int count = 0;
    for (const BoardCell& c : p.rabbits) {
        if (c.row < 1 || c.col < 1 || c.row >= board_.n - 1 || c.col >= board_.n - 1) return false;
        cells[count++] = cellIndex(c);
    }
    uint32_t mask = 0;
    for (size_t h = 0; h < board_.houses.size() && h < p.housesTaken.size(); ++h)
        if (p.housesTaken[h]) mask |= 1u << h;
    *key = makeKey(mask, cells, count);
    return true;
}

void LevelSolver::movesOf(uint64_t key, std::vector<Move>& out) const {
    out.clear();
    const int count = rabbitCount(key);
    BoardGrid grid = board_.statics;
    for (int i = 0; i < count; ++i) grid.Set(cellAt(rabbitCell(key, i)), BoardGrid::Rabbit);
    for (size_t h = 0; h < board_.houses.size(); ++h)
        if (houseTaken(key, static_cast<int>(h))) grid.Set(board_.houses[h], BoardGrid::Blocked);
    for (int i = 0; i < count; ++i) {
        for (int d = DIR_LEFT; d <= DIR_DOWN; ++d) {
            BoardGrid g = grid;
            const BoardCell from = cellAt(rabbitCell(key, i));
            BoardRules::SlideResult slide = BoardRules::Slide(g, from, static_cast<DIRENTION>(d));
            if (slide.steps == 0) continue;
            Move m{};
            m.cell = static_cast<uint8_t>(cellIndex(from));
            m.dir = static_cast<uint8_t>(d);
            m.steps = static_cast<uint8_t>(slide.steps);
            m.trap = slide.outcome == BoardRules::Arrival::Trap;
            int cells[kMaxRabbits];
            int kept = 0;
            uint32_t mask = static_cast<uint32_t>(key & 0xFFu);
            for (int j = 0; j < count; ++j)
                if (j != i) cells[kept++] = rabbitCell(key, j);
            if (slide.outcome == BoardRules::Arrival::Home) {
                for (size_t h = 0; h < board_.houses.size(); ++h)
                    if (board_.houses[h] == slide.end) mask |= 1u << h;
            } else {
                cells[kept++] = cellIndex(slide.end);
            }
            m.to = makeKey(mask, cells, kept);
            out.push_back(m);
        }
    }
}

LevelSolver::Exploration LevelSolver::Explore() const {
    return graph().stats;
}

const LevelSolver::Graph& LevelSolver::graph() const {
    if (haveGraph_) return graph_;
    haveGraph_ = true;
    Exploration& ex = graph_.stats;
    if (board_.rabbits.empty() || static_cast<int>(board_.rabbits.size()) > kMaxRabbits ||
        static_cast<int>(board_.houses.size()) > kMaxHouses)
        return graph_;
    KeyMap ids;
    std::vector<uint64_t> keys;
    std::vector<int> depth;
    std::vector<Arc> arcs;  // every swipe that is not a trap run, grouped by from
    std::vector<int> goals;
    ids[startKey()] = 0;
    keys.push_back(startKey());
    depth.push_back(0);
    std::vector<Move> moves;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (rabbitCount(keys[i]) == 0) {
            goals.push_back(static_cast<int>(i));
            if (ex.optimum < 0) ex.optimum = depth[i];
            continue;
        }
        movesOf(keys[i], moves);
        for (const Move& m : moves) {
            if (m.trap) {
                ++ex.trapMoves;
                continue;
            }
            auto it = ids.find(m.to);
            int id;
            if (it == ids.end()) {
                id = static_cast<int>(keys.size());
                ids.emplace(m.to, id);
                keys.push_back(m.to);
                depth.push_back(depth[i] + 1);
            } else {
                id = it->second;
            }
            arcs.push_back({static_cast<int>(i), id, m.cell, m.dir, m.steps});
        }
    }
    ex.positions = static_cast<int>(keys.size());
    ex.solvable = !goals.empty();
    // Backwards from the wins, breadth first: the swipes each position
    // still needs; positions never reached are dead ends.
    // Predecessor lists in one array, grouped by counting.
    std::vector<size_t> first(keys.size() + 1, 0);
    for (const Arc& e : arcs) ++first[static_cast<size_t>(e.to) + 1];
    for (size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
    std::vector<int> from(arcs.size());
    {
        std::vector<size_t> fill(first.begin(), first.end() - 1);
        for (const Arc& e : arcs) from[fill[static_cast<size_t>(e.to)]++] = e.from;
    }
    std::vector<int> toWin(keys.size(), -1);
    std::vector<int> queue = goals;
    for (int g : goals) toWin[static_cast<size_t>(g)] = 0;
    for (size_t head = 0; head < queue.size(); ++head) {
        int s = queue[head];
        for (size_t e = first[static_cast<size_t>(s)]; e < first[static_cast<size_t>(s) + 1]; ++e) {
            const int p = from[e];
            if (toWin[static_cast<size_t>(p)] < 0) {
                toWin[static_cast<size_t>(p)] = toWin[static_cast<size_t>(s)] + 1;
                queue.push_back(p);
            }
        }
    }
    ex.deadEnds = static_cast<int>(std::count(toWin.begin(), toWin.end(), -1));

    // The live positions keep the walk's order, so the arcs between them
    // stay grouped by their from.
    std::vector<int> live(keys.size(), -1);
    Graph& g = graph_;
    g.index.reserve(queue.size());
    g.keys.reserve(queue.size());
    g.toWin.reserve(queue.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        if (toWin[i] < 0) continue;
        live[i] = static_cast<int>(g.keys.size());
        g.index.emplace(keys[i], live[i]);
        g.keys.push_back(keys[i]);
        g.toWin.push_back(toWin[i]);
    }
    const size_t count = g.keys.size();
    g.arcsFrom.assign(count + 1, 0);
    g.intoFirst.assign(count + 1, 0);
    for (const Arc& e : arcs) {
        const int a = live[static_cast<size_t>(e.from)], b = live[static_cast<size_t>(e.to)];
        if (a < 0 || b < 0) continue;
        g.arcs.push_back({a, b, e.cell, e.dir, e.steps});
        ++g.arcsFrom[static_cast<size_t>(a) + 1];
        ++g.intoFirst[static_cast<size_t>(b) + 1];
    }
    for (size_t k = 1; k <= count; ++k) {
        g.arcsFrom[k] += g.arcsFrom[k - 1];
        g.intoFirst[k] += g.intoFirst[k - 1];
    }
    g.arcsInto.resize(g.arcs.size());
    std::vector<int> fill(g.intoFirst.begin(), g.intoFirst.end() - 1);
    for (size_t k = 0; k < g.arcs.size(); ++k)
        g.arcsInto[static_cast<size_t>(fill[static_cast<size_t>(g.arcs[k].to)]++)] =
            static_cast<int>(k);

    // The run left to a win, shortest first from the wins back (a queue per
    // distance: a swipe runs at most a board's width), bounds how soon a win
    // can come: waits only add to it.
    g.cellsToWin.assign(count, -1);
    std::vector<std::vector<int>> byCells(1);
    for (size_t i = 0; i < count; ++i)
        if (g.toWin[i] == 0) byCells[0].push_back(static_cast<int>(i));
    for (size_t d = 0; d < byCells.size(); ++d) {
        for (size_t j = 0; j < byCells[d].size(); ++j) {
            const int s = byCells[d][j];
            if (g.cellsToWin[static_cast<size_t>(s)] >= 0) continue;
            g.cellsToWin[static_cast<size_t>(s)] = static_cast<int>(d);
            for (int k = g.intoFirst[static_cast<size_t>(s)];
                 k < g.intoFirst[static_cast<size_t>(s) + 1]; ++k) {
                const Arc& a = g.arcs[static_cast<size_t>(g.arcsInto[static_cast<size_t>(k)])];
                if (g.cellsToWin[static_cast<size_t>(a.from)] >= 0) continue;
                const size_t at = d + a.steps;
                if (byCells.size() <= at) byCells.resize(at + 1);
                byCells[at].push_back(a.from);
            }
        }
        std::vector<int>().swap(byCells[d]);
    }
    return graph_;
}

int LevelSolver::indexOf(uint64_t key) const {
    const KeyMap& index = graph().index;
    auto it = index.find(key);
    return it == index.end() ? -1 : it->second;
}

std::vector<LevelSwipe> LevelSolver::toSwipes(const std::vector<Arc>& moves,
                                              const std::vector<int>& startFrames,
                                              const Start& start) const {
    // The moves name cells; the game names rabbits by their board order, so
    // the rabbits are followed through the play.
    std::vector<BoardCell> at = start.cells;
    std::vector<LevelSwipe> out;
    int runEnd = 0;
    BoardGrid grid = board_.statics;
    for (const BoardCell& c : at) grid.Set(c, BoardGrid::Rabbit);
    for (size_t h = 0; h < board_.houses.size(); ++h)
        if (houseTaken(start.key, static_cast<int>(h)))
            grid.Set(board_.houses[h], BoardGrid::Blocked);
    for (size_t k = 0; k < moves.size(); ++k) {
        const BoardCell from = cellAt(moves[k].cell);
        int who = -1;
        for (size_t r = 0; r < at.size(); ++r)
            if (at[r] == from) who = static_cast<int>(r);
        BoardRules::SlideResult slide =
            BoardRules::Slide(grid, from, static_cast<DIRENTION>(moves[k].dir));
        at[static_cast<size_t>(who)] =
            slide.outcome == BoardRules::Arrival::Home ? BoardCell(-100, -100) : slide.end;
        LevelSwipe s;
        s.rabbit = who;
        s.dir = static_cast<DIRENTION>(moves[k].dir);
        s.waitFrames = startFrames[k] - runEnd;
        runEnd = startFrames[k] + slide.steps * LevelTime::RabbitCellFrames();
        out.push_back(s);
    }
    return out;
}

// Danger tables, one bit per quantum from the level's start: a rabbit
// resting in a cell at some frame of quantum t (or at its end) may be caught
// (rest); one walking a step from a cell in a direction, started exactly at
// quantum t (step) or on any frame of it (stepAny, for late starts), may be.
// The wolves never depend on the play, so they are built once per solver.
struct LevelSolver::Danger {
    int horizon = 0;
    int lateQ = 0;
    int length = 0;  // quanta covered: the horizon, the longest run and the spread
    std::vector<Bits> rest, step, stepAny;
    std::vector<bool> restQuiet, stepQuiet;  // no wolf ever comes near
    mutable std::vector<std::vector<Bits>> stepWide, restWide;

    // Danger widened by a spread of w quanta: a step started on any frame of
    // the w quanta from t or exactly w quanta later; a rabbit resting
    // through the w quanta from t. Built when first asked for.
    const Bits& StepWide(size_t i, int w) const { return wide(stepWide, i, w, true); }
    const Bits& RestWide(size_t i, int w) const { return wide(restWide, i, w, false); }

private:
    const Bits& wide(std::vector<std::vector<Bits>>& cache, size_t i, int w, bool isStep) const {
        std::vector<Bits>& byWidth = cache[i];
        if (byWidth.size() <= static_cast<size_t>(w)) byWidth.resize(static_cast<size_t>(w) + 1);
        Bits& b = byWidth[static_cast<size_t>(w)];
        if (b.w.empty()) {
            b = Bits(length);
            if (isStep) {
                b.orShiftedDown(step[i], w);
                for (int j = 0; j < w; ++j) b.orShiftedDown(stepAny[i], j);
            } else {
                for (int j = 0; j < w; ++j) b.orShiftedDown(rest[i], j);
            }
        }
        return b;
    }
};

const LevelSolver::Danger& LevelSolver::danger(int horizon, int lateQ, int base) const {
    const int q = LevelTime::kQuantumFrames;
    const int cellQ = LevelTime::RabbitCellFrames() / q;
    const int need = horizon + cellQ * BoardGrid::kMaxSize + lateQ * kMaxSpreadSwipes + 1;
    // One set per lateness: the hint alternates a late player's search with
    // an on-time one, and each keeps its own.
    std::shared_ptr<Danger>& kept = danger_[lateQ];
    if (kept && kept->horizon == horizon && kept->length >= need + base) return *kept;
    auto dz = std::make_shared<Danger>();
    dz->horizon = horizon;
    dz->lateQ = lateQ;
    // Later questions come from later frames: grow by doubling, so a long
    // game rebuilds the tables a few times, not at every hint.
    int extra = base;
    if (base > 0 && kept && kept->length > need) extra = std::max(base, 2 * (kept->length - need));
    dz->length = need + extra;
    const int cells = BoardGrid::kMaxSize * BoardGrid::kMaxSize;
    dz->restQuiet.assign(static_cast<size_t>(cells), true);
    dz->stepQuiet.assign(static_cast<size_t>(cells) * 4, true);
    dz->rest.assign(static_cast<size_t>(cells), Bits());
    dz->step.assign(static_cast<size_t>(cells) * 4, Bits());
    dz->stepAny.assign(static_cast<size_t>(cells) * 4, Bits());
    dz->stepWide.resize(dz->step.size());
    dz->restWide.resize(dz->rest.size());
    const int len = dz->length;
    LevelClock clock(board_, (len + 2) * q);
    for (int r = 1; r < board_.n - 1; ++r)
        for (int c = 1; c < board_.n - 1; ++c) {
            const BoardCell cell(r, c);
            const size_t ci = static_cast<size_t>(cellIndex(cell));
            if (!clock.NeverNear(cell)) {
                dz->restQuiet[ci] = false;
                Bits& b = dz->rest[ci];
                b = Bits(len);
                bool before = !clock.RestSafe(cell, 0);
                for (int t = 0; t < len; ++t) {
                    // Frames t*q .. (t+1)*q; the first is the last of the quantum before.
                    bool any = before;
                    for (int f = t * q + 1; f <= (t + 1) * q; ++f) {
                        before = !clock.RestSafe(cell, f);
                        any = any || before;
                    }
                    if (any) b.set(t);
                }
            }
            for (int d = 0; d < 4; ++d) {
                const BoardCell to = BoardRules::Neighbour(cell, d);
                if (clock.NeverNear(cell) && clock.NeverNear(to)) continue;
                const size_t si = ci * 4 + static_cast<size_t>(d);
                dz->stepQuiet[si] = false;
                dz->step[si] = Bits(len);
                if (lateQ > 0) dz->stepAny[si] = Bits(len);
                const std::vector<bool> unsafe =
                    clock.StepUnsafeStarts(cell, static_cast<DIRENTION>(d), len * q);
                for (int t = 0; t < len; ++t) {
                    if (unsafe[static_cast<size_t>(t * q)]) dz->step[si].set(t);
                    if (lateQ == 0) continue;
                    // A late step may start on any frame of the quantum.
                    for (int f = t * q; f < (t + 1) * q; ++f)
                        if (unsafe[static_cast<size_t>(f)]) {
                            dz->stepAny[si].set(t);
                            break;
                        }
                }
            }
        }
    kept = dz;
    return *kept;
}

LevelSolver::Solution LevelSolver::Solve(int horizon, int pauseFrames, int lateFrames,
                                         int maxSwipes) const {
    const Exploration& ex = graph().stats;
    if (!ex.solvable) return Solution();
    return search(horizon, pauseFrames, lateFrames, maxSwipes, boardStart());
}

void LevelSolver::Prepare(int frame, int lateFrames) const {
    graph();
    if (board_.wolves.empty()) return;
    const int q = LevelTime::kQuantumFrames;
    const int lateQ = (std::max(lateFrames, 0) + q - 1) / q;
    danger(kDefaultHorizon, lateQ, (std::max(frame, 0) + q - 1) / q);
}

LevelSolver::Solution LevelSolver::SolveFrom(const Position& from, int earliestFrames,
                                             int lateFrames, int horizon, int budget) const {
    Start start;
    if (!keyOf(from, &start.key) || rabbitCount(start.key) == 0) return Solution();
    start.index = indexOf(start.key);
    if (start.index < 0) return Solution();
    const int q = LevelTime::kQuantumFrames;
    const int frame = std::max(0, from.frame);
    // The tables count whole quanta from the level's start: the search's
    // moment 0 is the first quantum boundary at or after the frame asked.
    start.base = board_.wolves.empty() ? 0 : (frame + q - 1) / q;
    start.shift = board_.wolves.empty() ? 0 : start.base * q - frame;
    start.earliest = std::max(1, (earliestFrames - start.shift + q - 1) / q);
    start.cells = from.rabbits;
    start.budget = budget;
    Solution sol = search(horizon, 0, lateFrames, -1, start);
    sol.lateFrames = board_.wolves.empty() ? 0 : std::max(0, lateFrames);
    return sol;
}

LevelSolver::Solution LevelSolver::search(int horizon, int pauseFrames, int lateFrames,
                                          int maxSwipes, const Start& from) const {
    const Graph& gr = graph();
    Solution sol;
    if (from.index < 0) return sol;
    const bool wolves = !board_.wolves.empty();
    if (!wolves) horizon = 1;  // time plays no part: one moment per position
    horizon = std::max(1, std::min(horizon, kMaxHorizon));
    const int q = LevelTime::kQuantumFrames;
    const int cellQ = LevelTime::RabbitCellFrames() / q;
    // Lateness in whole quanta, rounded up; swipe k (from 1) may start up to
    // k x lateQ quanta after its planned moment (PlayerModel).
    const int lateQ = wolves ? (std::max(lateFrames, 0) + q - 1) / q : 0;
    // Danger tables per cell (rest) and per cell and direction (one step),
    // one bit per quantum of the horizon.
    const Danger* dz = wolves ? &danger(horizon, lateQ, from.base) : nullptr;
    const int base = from.base;  // table bit of the search's moment 0
    const size_t words = static_cast<size_t>((horizon + 63) / 64);
    auto test = [](const uint64_t* b, int i) {
        return (b[static_cast<size_t>(i) >> 6] >> (i & 63)) & 1u;
    };

    // The moments at which a swipe made as the `swipe`-th of the line (from
    // 1) may not start: the run meets a wolf, or a rabbit resting before or
    // during it does. It may start up to `spread` quanta late.
    Bits unsafe(horizon);
    auto findUnsafe = [&](const Arc& a, int swipe) {
        unsafe.clear();
        if (!wolves) return;
        const int spread = lateQ * std::min(swipe, kMaxSpreadSwipes);
        const int dur = a.steps * cellQ;
        BoardCell c = cellAt(a.cell);
        for (int s = 0; s < a.steps; ++s) {
            const size_t si = static_cast<size_t>(cellIndex(c)) * 4 + a.dir;
            if (!dz->stepQuiet[si])
                unsafe.orShiftedDown(dz->StepWide(si, spread), base + s * cellQ);
            c = BoardRules::Neighbour(c, a.dir);
        }
        const uint64_t key = gr.keys[static_cast<size_t>(a.from)];
        for (int i = 0; i < rabbitCount(key); ++i) {
            const size_t ci = static_cast<size_t>(rabbitCell(key, i));
            if (dz->restQuiet[ci]) continue;
            unsafe.orShiftedDown(dz->RestWide(ci, ci == a.cell ? spread : spread + dur), base);
        }
    };

    // The positions the search has entered: per position the moments reached
    // so far (with the fewest swipes each can be reached with) and those at
    // which all its rabbits may rest, `words` each, side by side in one pool.
    struct Node {
        int index;  // in the graph
        size_t bits;
        // The first moment from which the runs left to a win end past the
        // horizon: nothing from there on is worth reaching.
        int cap;
    };
    std::vector<Node> nodes;
    std::vector<uint64_t> pool;
    std::vector<int> nodeOf(gr.keys.size(), -1);
    Bits restless(horizon);
    auto capOf = [&](int index) {
        return wolves ? horizon - gr.cellsToWin[static_cast<size_t>(index)] * cellQ : horizon;
    };
    // Bits below cap of word w.
    auto below = [](int cap, size_t w) {
        const int lo = static_cast<int>(w * 64);
        return cap <= lo ? 0 : cap - lo >= 64 ? ~uint64_t(0) : (uint64_t(1) << (cap - lo)) - 1;
    };
    auto enter = [&](int index) {
        int& id = nodeOf[static_cast<size_t>(index)];
        if (id >= 0) return id;
        id = static_cast<int>(nodes.size());
        nodes.push_back({index, pool.size(), capOf(index)});
        pool.resize(pool.size() + 2 * words, 0);
        uint64_t* rest = &pool[pool.size() - words];
        const uint64_t key = gr.keys[static_cast<size_t>(index)];
        if (wolves) {
            restless.clear();
            for (int i = 0; i < rabbitCount(key); ++i) {
                const size_t ci = static_cast<size_t>(rabbitCell(key, i));
                if (!dz->restQuiet[ci]) restless.orShiftedDown(dz->rest[ci], base);
            }
            for (size_t w = 0; w < words; ++w) rest[w] = ~restless.w[w];
        } else {
            std::fill(rest, rest + words, ~uint64_t(0));
        }
        return id;
    };
    // Takes the moments of `fresh` at node id that are not taken yet, with
    // those reached from them by waiting (bit u + 1 follows bit u while the
    // rabbits may rest through quantum u: a carry running through the runs
    // of safe quanta that begin at a fresh moment), into `out`; false when
    // nothing is new. A won position waits for nothing.
    auto take = [&](int id, const uint64_t* fresh, uint64_t* out) {
        const int cap = nodes[static_cast<size_t>(id)].cap;
        uint64_t* reached = &pool[nodes[static_cast<size_t>(id)].bits];
        const uint64_t* rest = reached + words;
        const bool won = gr.toWin[static_cast<size_t>(nodes[static_cast<size_t>(id)].index)] == 0;
        uint64_t carry = 0, any = 0;
        for (size_t w = 0; w < words; ++w) {
            uint64_t add = fresh[w];
            if (!won) {
                const uint64_t safe = rest[w];
                uint64_t sum = safe + (add & safe);
                uint64_t over = sum < safe;
                sum += carry;
                over |= sum < carry;
                carry = over;
                add |= sum ^ (safe & ~fresh[w]);
            }
            add &= ~reached[w] & below(cap, w);
            out[w] = add;
            reached[w] |= add;
            any |= add;
            sol.nodes += __builtin_popcountll(add);
        }
        return any != 0;
    };

    // Moments reached with g swipes at one position wait in an entry, taken
    // in the order of g plus the wolf-free swipes left from there (which
    // never falls along a swipe), then of g; an entry gets no more moments
    // once it is taken (later entries only add to higher ones). So a moment
    // first taken is taken with the fewest swipes it can be reached with,
    // and the first won position taken is a fewest-swipe win. A moment
    // reached by more swipes than it was taken with is dropped when it is
    // reached; one taken later may still come in by fewer.
    struct Entry {
        int node;
        int g;
        size_t bits;
    };
    std::vector<Entry> entries;
    std::vector<uint64_t> entryBits;
    std::unordered_map<uint64_t, int, KeyHash> entryOf;  // node << 32 | g
    using Order = std::tuple<int, int, int>;             // g + swipes left, g, entry
    std::priority_queue<Order, std::vector<Order>, std::greater<Order>> order;
    auto entryFor = [&](int id, int g) {
        auto it = entryOf.emplace((static_cast<uint64_t>(id) << 32) | static_cast<uint64_t>(g),
                                  static_cast<int>(entries.size()));
        if (!it.second) return it.first->second;
        entries.push_back({id, g, entryBits.size()});
        entryBits.resize(entryBits.size() + words, 0);
        const int left = gr.toWin[static_cast<size_t>(nodes[static_cast<size_t>(id)].index)];
        order.emplace(g + left, g, it.first->second);
        return it.first->second;
    };

    std::vector<uint64_t> scratch(words, 0);
    Bits opens(horizon), arrive(horizon);
    {
        const int start = enter(from.index);
        entryBits[entries[static_cast<size_t>(entryFor(start, 0))].bits] = 1;  // moment 0
    }
    // The swipes made later than the first moment a person may.
    std::vector<uint64_t> early(words, 0);
    if (wolves)
        for (int t = 0; t < from.earliest && t < horizon; ++t)
            early[static_cast<size_t>(t) >> 6] |= uint64_t(1) << (t & 63);

    int goal = -1, goalTime = -1, goalG = -1, goalOrder = -1;
    while (!order.empty()) {
        const auto [f, g, e] = order.top();
        if (goal >= 0 && (f != goalOrder || g != goalG)) break;
        order.pop();
        const Entry entry = entries[static_cast<size_t>(e)];
        const int index = nodes[static_cast<size_t>(entry.node)].index;
        // What the entry holds from now on: its moments taken here.
        uint64_t* bits = &entryBits[entry.bits];
        std::copy(bits, bits + words, scratch.begin());
        if (!take(entry.node, scratch.data(), bits)) continue;
        std::copy(bits, bits + words, scratch.begin());  // the pools grow below
        if (gr.toWin[static_cast<size_t>(index)] == 0) {
            // Won: the soonest moment of the fewest-swipe entries.
            for (size_t w = 0; w < words; ++w)
                if (scratch[w]) {
                    const int t = static_cast<int>(w * 64) + __builtin_ctzll(scratch[w]);
                    if (goal < 0 || t < goalTime) {
                        goal = entry.node;
                        goalTime = t;
                        goalG = g;
                        goalOrder = f;
                    }
                    break;
                }
            continue;
        }
        if (from.budget > 0 && sol.nodes > from.budget) {
            sol.cutShort = true;
            return sol;
        }
        const int arcEnd = gr.arcsFrom[static_cast<size_t>(index) + 1];
        for (int k = gr.arcsFrom[static_cast<size_t>(index)]; k < arcEnd; ++k) {
            const Arc& a = gr.arcs[static_cast<size_t>(k)];
            const int left = gr.toWin[static_cast<size_t>(a.to)];
            if (maxSwipes >= 0 && g + 1 + left > maxSwipes) continue;
            const int cap = capOf(a.to);
            if (cap <= 0) continue;
            findUnsafe(a, g + 1);
            // The moments the swipe may start on, and where they arrive.
            const int dur = wolves ? a.steps * cellQ : 0;
            uint64_t any = 0;
            for (size_t w = 0; w < words; ++w) {
                opens.w[w] = scratch[w] & ~unsafe.w[w] & ~early[w];
                any |= opens.w[w];
            }
            if (!any) continue;
            arrive.assignShiftedUp(opens, dur);
            const int to = enter(a.to);
            const uint64_t* reached = &pool[nodes[static_cast<size_t>(to)].bits];
            uint64_t fresh = 0;
            for (size_t w = 0; w < words; ++w) {
                arrive.w[w] &= below(cap, w);
                fresh |= arrive.w[w] & ~reached[w];
            }
            if (!fresh) continue;
            const int te = entryFor(to, g + 1);
            uint64_t* into = &entryBits[entries[static_cast<size_t>(te)].bits];
            reached = &pool[nodes[static_cast<size_t>(to)].bits];
            for (size_t w = 0; w < words; ++w) into[w] |= arrive.w[w] & ~reached[w];
        }
    }
    if (goal < 0) return sol;

    // Back from the win: a moment of an entry was reached by waiting from
    // the one before it in the same entry, or by a swipe from an entry of
    // one swipe fewer; either way back is as good as the way taken.
    std::vector<Arc> moves;
    std::vector<int> startQuanta;
    auto bitsOf = [&](int node, int swipes) -> const uint64_t* {
        auto it = entryOf.find((static_cast<uint64_t>(node) << 32) |
                               static_cast<uint64_t>(static_cast<uint32_t>(swipes)));
        return it == entryOf.end() ? nullptr
                                   : &entryBits[entries[static_cast<size_t>(it->second)].bits];
    };
    int id = goal, t = goalTime, g = goalG;
    while (g > 0 || t > 0) {
        const Node& n = nodes[static_cast<size_t>(id)];
        const uint64_t* bits = bitsOf(id, g);
        if (!bits) return Solution();
        if (t > 0 && gr.toWin[static_cast<size_t>(n.index)] > 0 && test(bits, t - 1) &&
            test(&pool[n.bits + words], t - 1)) {
            --t;
            continue;
        }
        bool back = false;
        const int intoEnd = gr.intoFirst[static_cast<size_t>(n.index) + 1];
        for (int k = gr.intoFirst[static_cast<size_t>(n.index)]; k < intoEnd && !back; ++k) {
            const Arc& a = gr.arcs[static_cast<size_t>(gr.arcsInto[static_cast<size_t>(k)])];
            const int src = nodeOf[static_cast<size_t>(a.from)];
            const int s = t - (wolves ? a.steps * cellQ : 0);
            if (src < 0 || s < 0 || (wolves && s < from.earliest)) continue;
            const uint64_t* before = g > 0 ? bitsOf(src, g - 1) : nullptr;
            if (!before || !test(before, s)) continue;
            findUnsafe(a, g);
            if (unsafe.get(s)) continue;
            moves.push_back(a);
            startQuanta.push_back(s);
            id = src;
            t = s;
            --g;
            back = true;
        }
        if (!back) return Solution();  // every moment reached has a way back
    }
    std::reverse(moves.begin(), moves.end());
    std::reverse(startQuanta.begin(), startQuanta.end());
    std::vector<int> startFrames;
    if (wolves) {
        for (int s : startQuanta) startFrames.push_back(s * q + from.shift);
    } else {
        int frame = 0;
        for (const Arc& m : moves) {
            frame += pauseFrames;
            startFrames.push_back(frame);
            frame += m.steps * LevelTime::RabbitCellFrames();
        }
    }
    sol.steps = toSwipes(moves, startFrames, from);
    sol.startFrames = startFrames;
    sol.swipes = static_cast<int>(sol.steps.size());
    sol.solved = true;
    return sol;
}
