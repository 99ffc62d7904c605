#include "game/level_solver.h"

#include <algorithm>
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
    std::vector<std::pair<int, int>> edges;  // (to, from)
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
            edges.emplace_back(id, static_cast<int>(i));
        }
    }
    ex.positions = static_cast<int>(keys.size());
    ex.solvable = !goals.empty();
    // Backwards from the wins, breadth first: the swipes each position
    // still needs; positions never reached are dead ends.
    // Predecessor lists in one array, grouped by counting.
    std::vector<size_t> first(keys.size() + 1, 0);
    for (const auto& e : edges) ++first[static_cast<size_t>(e.first) + 1];
    for (size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
    std::vector<int> from(edges.size());
    {
        std::vector<size_t> fill(first.begin(), first.end() - 1);
        for (const auto& e : edges) from[fill[static_cast<size_t>(e.first)]++] = e.second;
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
    graph_.toWin.reserve(queue.size());
    for (int s : queue)
        graph_.toWin.emplace(keys[static_cast<size_t>(s)], toWin[static_cast<size_t>(s)]);
    return graph_;
}

std::vector<LevelSwipe> LevelSolver::toSwipes(const std::vector<Move>& moves,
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
                for (int t = 0; t < len; ++t) {
                    if (!clock.StepSafe(cell, static_cast<DIRENTION>(d), t * q)) {
                        dz->step[si].set(t);
                        if (lateQ > 0) dz->stepAny[si].set(t);
                        continue;
                    }
                    if (lateQ == 0) continue;
                    // A late step may start on any frame of the quantum.
                    for (int f = t * q + 1; f < (t + 1) * q; ++f)
                        if (!clock.StepSafe(cell, static_cast<DIRENTION>(d), f)) {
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
    return solveFrom(boardStart(), horizon, pauseFrames, lateFrames, ex.optimum, true, maxSwipes);
}

void LevelSolver::Prepare(int frame, int lateFrames) const {
    graph();
    if (board_.wolves.empty()) return;
    const int q = LevelTime::kQuantumFrames;
    const int lateQ = (std::max(lateFrames, 0) + q - 1) / q;
    danger(kDefaultHorizon, lateQ, (std::max(frame, 0) + q - 1) / q);
}

int LevelSolver::SwipesLeftIgnoringWolves(const Position& from) const {
    uint64_t key = 0;
    if (!keyOf(from, &key)) return -1;
    const KeyMap& toWin = graph().toWin;
    auto it = toWin.find(key);
    return it == toWin.end() ? -1 : it->second;
}

std::vector<LevelSolver::Position> LevelSolver::LivePositions() const {
    std::vector<uint64_t> keys;
    for (const auto& kv : graph().toWin) keys.push_back(kv.first);
    std::sort(keys.begin(), keys.end());
    std::vector<Position> out;
    out.reserve(keys.size());
    for (uint64_t key : keys) {
        Position p;
        for (int i = 0; i < rabbitCount(key); ++i) p.rabbits.push_back(cellAt(rabbitCell(key, i)));
        for (size_t h = 0; h < board_.houses.size(); ++h)
            p.housesTaken.push_back(houseTaken(key, static_cast<int>(h)));
        out.push_back(std::move(p));
    }
    return out;
}

LevelSolver::Solution LevelSolver::SolveFrom(const Position& from, int earliestFrames,
                                             int lateFrames, int horizon, int budget) const {
    Start start;
    if (!keyOf(from, &start.key) || rabbitCount(start.key) == 0) return Solution();
    const int left = SwipesLeftIgnoringWolves(from);
    if (left < 0) return Solution();
    const int q = LevelTime::kQuantumFrames;
    const int frame = std::max(0, from.frame);
    // The tables count whole quanta from the level's start: the search's
    // moment 0 is the first quantum boundary at or after the frame asked.
    start.base = board_.wolves.empty() ? 0 : (frame + q - 1) / q;
    start.shift = board_.wolves.empty() ? 0 : start.base * q - frame;
    start.earliest = std::max(1, (earliestFrames - start.shift + q - 1) / q);
    start.cells = from.rabbits;
    start.budget = budget;
    Solution sol = solveFrom(start, horizon, 0, lateFrames, left, false, -1);
    sol.lateFrames = board_.wolves.empty() ? 0 : std::max(0, lateFrames);
    return sol;
}

LevelSolver::Solution LevelSolver::solveFrom(const Start& start, int horizon, int pauseFrames,
                                             int lateFrames, int lowest, bool fewest,
                                             int maxSwipes) const {
    bool cut = true;
    if (board_.wolves.empty()) return search(horizon, pauseFrames, lowest, 0, start, &cut);
    // Each limit's search is cut hard, so trying them in turn is cheap next
    // to one search without a limit. Any winning line will do for a hint:
    // there the limit doubles its rise, so a long detour costs a few
    // searches instead of one per extra swipe.
    Solution sol;
    int nodes = 0;
    Start budgeted = start;
    for (int extra = 0; extra <= kExtraSwipes && cut; extra = fewest ? extra + 1 : extra * 4 + 3) {
        if (maxSwipes >= 0 && lowest + extra > maxSwipes) break;
        if (start.budget > 0) budgeted.budget = std::max(1, start.budget - nodes);
        sol = search(horizon, pauseFrames, lowest + extra, lateFrames, budgeted, &cut);
        nodes += sol.nodes;
        if (sol.solved || sol.cutShort) break;
    }
    // A search the limit never cut saw everything a larger one would.
    if (!sol.solved && !sol.cutShort && cut && maxSwipes < 0) {
        if (start.budget > 0) budgeted.budget = std::max(1, start.budget - nodes);
        const int before = nodes;
        sol = search(horizon, pauseFrames, 1 << 20, lateFrames, budgeted, &cut);
        nodes = before + sol.nodes;
        sol.nodes = 0;
    }
    sol.nodes += nodes;
    return sol;
}

LevelSolver::Solution LevelSolver::search(int horizon, int pauseFrames, int limit, int lateFrames,
                                          const Start& from, bool* cut) const {
    *cut = false;
    const KeyMap& toWin = graph().toWin;
    Solution sol;
    if (board_.rabbits.empty() || static_cast<int>(board_.rabbits.size()) > kMaxRabbits ||
        static_cast<int>(board_.houses.size()) > kMaxHouses)
        return sol;
    const bool wolves = !board_.wolves.empty();
    if (!wolves) horizon = 1;  // time plays no part: one moment per position
    horizon = std::max(1, std::min(horizon, kMaxHorizon));
    const int q = LevelTime::kQuantumFrames;
    const int cellQ = LevelTime::RabbitCellFrames() / q;
    // Lateness in whole quanta, rounded up; swipe k (from 1) may start up to
    // k x lateQ quanta after its planned moment (PlayerModel).
    const int lateQ = wolves ? (std::max(lateFrames, 0) + q - 1) / q : 0;
    const int spreadMax = lateQ * std::min(limit, kMaxSpreadSwipes);

    // Danger tables per cell (rest) and per cell and direction (one step),
    // one bit per quantum of the horizon.
    const Danger& dz = danger(horizon, lateQ, from.base);
    const int base = from.base;  // table bit of the search's moment 0
    const std::vector<bool>& restQuiet = dz.restQuiet;
    const std::vector<bool>& stepQuiet = dz.stepQuiet;

    struct Node {
        uint64_t key;
        Bits reached;
        Bits frontier;
        // The position's swipes, kept by the solver (a node-based map: the
        // pointer stays good while it grows).
        const std::vector<Move>* moves = nullptr;
    };
    std::vector<Node> nodes;
    // Per node and quantum, how the moment was reached: (from node << 6 |
    // move << 1), or 1 = waited; 0 not reached. One array for all nodes.
    std::vector<uint32_t> parents;
    auto parent = [&](int id, int t) -> uint32_t& {
        return parents[static_cast<size_t>(id) * static_cast<size_t>(horizon) +
                       static_cast<size_t>(t)];
    };
    KeyMap ids;
    auto nodeOf = [&](uint64_t key) {
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        int id = static_cast<int>(nodes.size());
        ids.emplace(key, id);
        Node n;
        n.key = key;
        n.reached = Bits(horizon);
        n.frontier = Bits(horizon);
        nodes.push_back(std::move(n));
        parents.resize(parents.size() + static_cast<size_t>(horizon), 0);
        return id;
    };
    auto restSafeAt = [&](uint64_t key, int t) {
        if (!wolves) return true;
        for (int i = 0; i < rabbitCount(key); ++i) {
            int ci = rabbitCell(key, i);
            if (!restQuiet[static_cast<size_t>(ci)] &&
                dz.rest[static_cast<size_t>(ci)].get(base + t))
                return false;
        }
        return true;
    };
    // Waiting: each newly reached moment reaches the next ones while every
    // rabbit out is safe where it stands.
    auto closeWaits = [&](int id, std::vector<int>& fresh) {
        Node& n = nodes[static_cast<size_t>(id)];
        for (int t : fresh) {
            for (int u = t; u + 1 < horizon; ++u) {
                if (n.reached.get(u + 1) || !restSafeAt(n.key, u)) break;
                n.reached.set(u + 1);
                n.frontier.set(u + 1);
                parent(id, u + 1) = 1;
                ++sol.nodes;
            }
        }
    };

    int start = nodeOf(from.key);
    nodes[static_cast<size_t>(start)].reached.set(0);
    nodes[static_cast<size_t>(start)].frontier.set(0);
    parent(start, 0) = 1;
    {
        std::vector<int> fresh{0};
        closeWaits(start, fresh);
    }
    // No swipe before the first frame has been shown.
    std::vector<int> active{start};
    int goal = -1, goalTime = -1;
    // Scratch sets, reused for every move (the search's time went to
    // allocating them).
    Bits frontier(horizon), unsafe(horizon), startAt(horizon), arrive(horizon);
    for (int layer = 0; !active.empty() && goal < 0; ++layer) {
        if (from.budget > 0 && sol.nodes > from.budget) {
            sol.cutShort = true;
            return sol;
        }
        std::vector<int> next;
        std::vector<std::pair<int, std::vector<int>>> arrivals;
        for (int id : active) {
            Node& n = nodes[static_cast<size_t>(id)];
            frontier.w = n.frontier.w;
            n.frontier.clear();
            if (rabbitCount(n.key) == 0) continue;
            if (!n.moves) {
                // A position's swipes are the same in every search: worked
                // out once per solver.
                auto known = movesKnown_.find(n.key);
                if (known == movesKnown_.end()) {
                    known = movesKnown_.emplace(n.key, std::vector<Move>()).first;
                    movesOf(n.key, known->second);
                    for (Move& m : known->second) {
                        auto left = toWin.find(m.to);
                        m.toWin = left == toWin.end() ? -1 : left->second;
                    }
                }
                n.moves = &known->second;
            }
            const uint64_t key = n.key;
            const std::vector<Move>& moves = *n.moves;  // not in nodes, which may grow below
            for (size_t mi = 0; mi < moves.size(); ++mi) {
                const Move& m = moves[mi];
                if (m.trap) continue;
                if (m.toWin < 0) continue;  // no win left after it
                if (layer + 1 + m.toWin > limit) {
                    *cut = true;
                    continue;
                }
                const int dur = wolves ? m.steps * cellQ : 0;
                // Only the moments of the search matter.
                unsafe.clear();
                if (wolves) {
                    // This swipe is the (layer + 1)-th: it starts up to
                    // spread quanta late, every rabbit resting until then.
                    const int spread = std::min(lateQ * (layer + 1), spreadMax);
                    BoardCell c = cellAt(m.cell);
                    for (int s = 0; s < m.steps; ++s) {
                        size_t si = static_cast<size_t>(cellIndex(c)) * 4 + m.dir;
                        if (!stepQuiet[si])
                            unsafe.orShiftedDown(dz.StepWide(si, spread), base + s * cellQ);
                        c = BoardRules::Neighbour(c, m.dir);
                    }
                    for (int i = 0; i < rabbitCount(key); ++i) {
                        size_t ci = static_cast<size_t>(rabbitCell(key, i));
                        if (restQuiet[ci]) continue;
                        const int rest = ci == m.cell ? spread : spread + dur;
                        unsafe.orShiftedDown(dz.RestWide(ci, rest), base);
                    }
                }
                // The moments of the frontier the swipe may start on, and
                // where they arrive, a word of them at a time.
                Bits& opens = startAt;
                opens.w = frontier.w;
                for (size_t w = 0; w < opens.w.size(); ++w) {
                    if (wolves) opens.w[w] &= ~unsafe.w[w];
                    const int lo = static_cast<int>(w * 64);
                    if (wolves && lo < from.earliest)
                        opens.w[w] &= from.earliest - lo >= 64
                                          ? 0
                                          : ~((uint64_t(1) << (from.earliest - lo)) - 1);
                }
                if (!wolves) {
                    // One moment is all there is: the first.
                    for (size_t w = 0; w < opens.w.size(); ++w)
                        if (opens.w[w]) {
                            opens.w[w] &= ~opens.w[w] + 1;
                            for (size_t v = w + 1; v < opens.w.size(); ++v) opens.w[v] = 0;
                            break;
                        }
                }
                if (!opens.any()) continue;
                const int to = nodeOf(m.to);
                Node& dst = nodes[static_cast<size_t>(to)];
                arrive.assignShiftedUp(opens, dur);
                arrive.clearFrom(horizon);
                std::vector<int> fresh;
                for (size_t w = 0; w < arrive.w.size(); ++w) {
                    // Not in its frontier yet: a node later in this layer
                    // must not expand a moment that took one swipe more.
                    for (uint64_t fresh_bits = arrive.w[w] & ~dst.reached.w[w]; fresh_bits;
                         fresh_bits &= fresh_bits - 1) {
                        const int at = static_cast<int>(w * 64) + __builtin_ctzll(fresh_bits);
                        parent(to, at) =
                            (static_cast<uint32_t>(id) << 6) | (static_cast<uint32_t>(mi) << 1);
                        ++sol.nodes;
                        fresh.push_back(at);
                    }
                    dst.reached.w[w] |= arrive.w[w];
                }
                if (!fresh.empty()) arrivals.emplace_back(to, std::move(fresh));
            }
        }
        for (auto& a : arrivals) {
            Node& dst = nodes[static_cast<size_t>(a.first)];
            if (rabbitCount(dst.key) == 0) {
                int t = *std::min_element(a.second.begin(), a.second.end());
                if (goal < 0 || t < goalTime) {
                    goal = a.first;
                    goalTime = t;
                }
                continue;
            }
            for (int t : a.second) dst.frontier.set(t);
            closeWaits(a.first, a.second);
            next.push_back(a.first);
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        active.swap(next);
    }
    if (goal < 0) return sol;

    // Walk the parents back: waits step one quantum back, swipes to the
    // moment they were made.
    std::vector<Move> moves;
    std::vector<int> startQuanta;
    int id = goal, t = goalTime;
    while (true) {
        uint32_t p = parent(id, t);
        if (p == 1) {
            if (t == 0) break;
            --t;
            continue;
        }
        const int prev = static_cast<int>(p >> 6);
        const Move& m = (*nodes[static_cast<size_t>(prev)].moves)[(p >> 1) & 31u];
        t -= wolves ? m.steps * cellQ : 0;
        moves.push_back(m);
        startQuanta.push_back(t);
        id = prev;
    }
    std::reverse(moves.begin(), moves.end());
    std::reverse(startQuanta.begin(), startQuanta.end());
    std::vector<int> startFrames;
    if (wolves) {
        for (int s : startQuanta) startFrames.push_back(s * q + from.shift);
    } else {
        int frame = 0;
        for (const Move& m : moves) {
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
