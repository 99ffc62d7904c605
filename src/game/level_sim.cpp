#include "game/level_sim.h"

#include <algorithm>
#include <cmath>

#include "data/ini.h"

namespace {

BoardPoint lerp(const BoardPoint& a, const BoardPoint& b, float t) {
    if (t >= 1.0f) return b;
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Progress of an action of `frames` frames after m of them, as the engine's
// interval actions compute it.
float progressAfter(int m, int frames, float seconds) {
    if (m >= frames) return 1.0f;
    double elapsed = static_cast<double>(m) * static_cast<double>(LevelTime::kFrameTime);
    return static_cast<float>(elapsed / static_cast<double>(seconds));
}

}  // namespace

// --- LevelBoard ----------------------------------------------------------------

LevelBoard LevelBoard::FromSection(CSection* section, int n) {
    LevelBoard b;
    b.n = n;
    b.records = LevelReader::Apply(section, n, b.loaded, [&b](const WolfRecord& w) {
        b.wolves.push_back(w);
        b.wolfFirstSteps.push_back(BoardRules::WolfNextStep(b.loaded, w.cell, w.dir));
    });
    for (const WolfRecord& w : b.wolves) {
        BoardRules::WolfStep full = BoardRules::WolfNextStep(b.loaded, w.cell, w.dir);
        const BoardRules::WolfStep& first = b.wolfFirstSteps[b.wolfFirstStepAgrees.size()];
        b.wolfFirstStepAgrees.push_back(full.moves == first.moves && full.dir == first.dir &&
                                        full.to == first.to);
    }
    b.statics = b.loaded;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            int code = b.loaded.At(r, c);
            if (code == BoardGrid::Rabbit) b.rabbits.push_back({r, c});
            if (code == BoardGrid::Home) b.houses.push_back({r, c});
            if (code == BoardGrid::Trap) ++b.traps;
            if (code == BoardGrid::Roadblock) ++b.roadblocks;
            if (code == BoardGrid::Rabbit || code == BoardGrid::Wolf)
                b.statics.Set(r, c, BoardGrid::Empty);
        }
    return b;
}

// --- LevelTime -------------------------------------------------------------------

int LevelTime::FramesFor(float seconds) {
    const double dt = static_cast<double>(kFrameTime);
    const double d = static_cast<double>(seconds);
    int k = 0;
    while (static_cast<double>(k) * dt + 1e-6 < d) ++k;
    return k < 1 ? 1 : k;
}

int LevelTime::RabbitCellFrames() {
    static const int frames = FramesFor(BoardRules::kStepTime);
    return frames;
}

// --- WolfPatrol ------------------------------------------------------------------

WolfPatrol::WolfPatrol(const LevelBoard& board, int wolf, int frames) {
    if (frames < 0) frames = 0;
    const WolfRecord& rec = board.wolves[static_cast<size_t>(wolf)];
    const float seconds = BoardRules::kStepTime * rec.speed;
    stepFrames_ = LevelTime::FramesFor(seconds);
    positions_.reserve(static_cast<size_t>(frames) + 1);
    arrivalIndex_.assign(static_cast<size_t>(frames) + 1, -1);

    // The wolf walks on its own copy of the loaded grid: what it writes there
    // (6 where it arrives, 0 where it left) never closes or opens its way.
    BoardGrid grid = board.loaded;
    BoardCell at = rec.cell;
    BoardPoint here = BoardRules::PointByCell(board.n, at);
    positions_.push_back(here);
    BoardRules::WolfStep step = board.wolfFirstSteps[static_cast<size_t>(wolf)];
    while (static_cast<int>(positions_.size()) <= frames) {
        if (!step.moves) {
            positions_.push_back(here);
            continue;
        }
        BoardPoint there = BoardRules::PointByCell(board.n, step.to);
        int walked = 0;
        for (; walked < stepFrames_ && static_cast<int>(positions_.size()) <= frames; ++walked)
            positions_.push_back(
                lerp(here, there, progressAfter(walked + 1, stepFrames_, seconds)));
        if (walked < stepFrames_) break;  // the horizon cut the step short
        const int arrivalFrame = static_cast<int>(positions_.size()) - 1;
        arrivalIndex_[static_cast<size_t>(arrivalFrame)] = static_cast<int>(arrivals_.size());
        arrivals_.push_back({arrivalFrame, at, step.to});
        BoardRules::WolfArrive(grid, at, step.to);
        at = step.to;
        here = there;
        step = BoardRules::WolfNextStep(grid, at, step.dir);
    }
}

const WolfPatrol::Arrival* WolfPatrol::ArrivalAt(int frame) const {
    if (frame < 0 || frame > Frames()) return nullptr;
    int i = arrivalIndex_[static_cast<size_t>(frame)];
    return i < 0 ? nullptr : &arrivals_[static_cast<size_t>(i)];
}

// --- LevelClock ------------------------------------------------------------------

LevelClock::LevelClock(const LevelBoard& board, int frames) : n_(board.n), frames_(frames) {
    for (size_t w = 0; w < board.wolves.size(); ++w) {
        patrols_.emplace_back(board, static_cast<int>(w), frames);
        std::vector<BoardCell> track{board.wolves[w].cell};
        for (const auto& a : patrols_.back().Arrivals()) {
            if (std::find(track.begin(), track.end(), a.arrived) == track.end())
                track.push_back(a.arrived);
            // A patrol repeats once the wolf is back where it started.
            if (track.size() > static_cast<size_t>(2 * BoardGrid::kMaxSize)) break;
        }
        tracks_.push_back(std::move(track));
    }
}

bool LevelClock::NeverNear(const BoardCell& cell) const {
    for (const auto& track : tracks_)
        if (std::find(track.begin(), track.end(), cell) != track.end()) return false;
    return true;
}

bool LevelClock::Safe(const BoardPoint& p, const BoardCell& a, const BoardCell& b,
                      int frame) const {
    for (const WolfPatrol& w : patrols_) {
        const BoardPoint& q = w.At(frame);
        if (std::fabs(p.x - q.x) <= kReachX && std::fabs(p.y - q.y) <= kReachY) return false;
        if (const WolfPatrol::Arrival* arr = w.ArrivalAt(frame)) {
            if (arr->left == a || arr->left == b || arr->arrived == a || arr->arrived == b)
                return false;
        }
    }
    return true;
}

bool LevelClock::RestSafe(const BoardCell& cell, int frame) const {
    if (patrols_.empty() || NeverNear(cell)) return true;
    return Safe(BoardRules::PointByCell(n_, cell), cell, cell, frame);
}

bool LevelClock::StepSafe(const BoardCell& from, DIRENTION dir, int start) const {
    BoardCell to = BoardRules::Neighbour(from, dir);
    if (patrols_.empty() || (NeverNear(from) && NeverNear(to))) return true;
    const int frames = LevelTime::RabbitCellFrames();
    const BoardPoint a = BoardRules::PointByCell(n_, from);
    const BoardPoint b = BoardRules::PointByCell(n_, to);
    for (int m = 0; m <= frames; ++m) {
        BoardPoint p = lerp(a, b, progressAfter(m, frames, BoardRules::kStepTime));
        // On the arrival frame the rabbit's mark moves from one cell to the next.
        if (!Safe(p, from, m == frames ? to : from, start + m)) return false;
    }
    return true;
}

std::vector<bool> LevelClock::StepUnsafeStarts(const BoardCell& from, DIRENTION dir,
                                               int starts) const {
    std::vector<bool> unsafe(static_cast<size_t>(std::max(starts, 0)), false);
    const BoardCell to = BoardRules::Neighbour(from, dir);
    if (patrols_.empty() || (NeverNear(from) && NeverNear(to))) return unsafe;
    const int frames = LevelTime::RabbitCellFrames();
    const BoardPoint a = BoardRules::PointByCell(n_, from);
    const BoardPoint b = BoardRules::PointByCell(n_, to);
    std::vector<BoardPoint> path;
    for (int m = 0; m <= frames; ++m)
        path.push_back(lerp(a, b, progressAfter(m, frames, BoardRules::kStepTime)));
    // A wolf outside the step's box widened by the reach (and a margin for
    // rounding) catches it at no point of it.
    const float x0 = std::min(a.x, b.x) - kReachX - 1, x1 = std::max(a.x, b.x) + kReachX + 1;
    const float y0 = std::min(a.y, b.y) - kReachY - 1, y1 = std::max(a.y, b.y) + kReachY + 1;
    // The step started on frame s is at path[m] on frame s + m, holding
    // `from` until it arrives in `to` on its last frame (as StepSafe asks).
    auto mark = [&](int f, int m) {
        const int s = f - m;
        if (s >= 0 && s < starts) unsafe[static_cast<size_t>(s)] = true;
    };
    for (int f = 0; f < starts + frames; ++f)
        for (const WolfPatrol& w : patrols_) {
            const BoardPoint& q = w.At(f);
            if (q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1)
                for (int m = 0; m <= frames; ++m)
                    if (std::fabs(path[static_cast<size_t>(m)].x - q.x) <= kReachX &&
                        std::fabs(path[static_cast<size_t>(m)].y - q.y) <= kReachY)
                        mark(f, m);
            if (const WolfPatrol::Arrival* arr = w.ArrivalAt(f)) {
                const bool onFrom = arr->left == from || arr->arrived == from;
                const bool onTo = arr->left == to || arr->arrived == to;
                for (int m = 0; m <= frames; ++m)
                    if (onFrom || (m == frames && onTo)) mark(f, m);
            }
        }
    return unsafe;
}

// --- Playing swipes ----------------------------------------------------------------

int LevelPlay::ClockSeconds() const {
    const int frames = endFrame - firstSwipeFrame;
    return (frames + LevelTime::kFramesPerSecond - 1) / LevelTime::kFramesPerSecond;
}

const char* LevelPlay::ResultName(Result r) {
    switch (r) {
        case Won:
            return "won";
        case Caught:
            return "caught by a wolf";
        case Trapped:
            return "fell into a trap";
        case NotWon:
            return "not won";
        case Refused:
            return "swipe refused";
    }
    return "?";
}

int FramesNeeded(const LevelBoard& board, const std::vector<LevelSwipe>& swipes) {
    int frames = 1;
    for (const LevelSwipe& s : swipes)
        frames += s.waitFrames + board.n * LevelTime::RabbitCellFrames();
    return frames;
}

namespace {

// The rabbits of a play between swipes: the grid as they left it, where each
// stands and which are home.
struct PlayState {
    BoardGrid grid;
    std::vector<BoardCell> at;
    std::vector<bool> home;
    int homeCount = 0;

    explicit PlayState(const LevelBoard& board) : grid(board.loaded), at(board.rabbits) {
        // Wolves' marks are grass to a rabbit; only the rabbits' and houses' matter.
        for (int r = 0; r < board.n; ++r)
            for (int c = 0; c < board.n; ++c)
                if (grid.At(r, c) == BoardGrid::Wolf) grid.Set(r, c, BoardGrid::Empty);
        home.assign(at.size(), false);
    }
    bool Won() const { return homeCount == static_cast<int>(at.size()); }
    // Every rabbit out but `except` is safe where it stands after frame f.
    bool RestingSafe(const LevelClock& clock, int f, int except) const {
        for (size_t i = 0; i < at.size(); ++i)
            if (!home[i] && static_cast<int>(i) != except && !clock.RestSafe(at[i], f))
                return false;
        return true;
    }
    bool Accepts(const LevelSwipe& sw) const {
        return sw.rabbit >= 0 && sw.rabbit < static_cast<int>(at.size()) &&
               !home[static_cast<size_t>(sw.rabbit)] && IsDirention(sw.dir);
    }
    // Runs an accepted swipe made after frame *frame, advancing *frame to the
    // run's end (or to the frame of the catch or the trap). Won when this run
    // brings the last rabbit home, NotWon when the run ends on the board or
    // in a house with rabbits still out.
    LevelPlay::Result Run(const LevelClock& clock, const LevelSwipe& sw, int* frame) {
        const int cellFrames = LevelTime::RabbitCellFrames();
        const size_t r = static_cast<size_t>(sw.rabbit);
        BoardCell next;
        while (BoardRules::RabbitNextStep(grid, at[r], sw.dir, &next)) {
            const int start = *frame;
            for (int m = 1; m <= cellFrames; ++m) {
                ++*frame;
                if (!RestingSafe(clock, *frame, sw.rabbit)) return LevelPlay::Caught;
            }
            if (!clock.StepSafe(at[r], sw.dir, start)) return LevelPlay::Caught;
            BoardRules::Arrival arrival = BoardRules::RabbitArrive(grid, at[r], next);
            at[r] = next;
            if (arrival == BoardRules::Arrival::Trap) return LevelPlay::Trapped;
            if (arrival == BoardRules::Arrival::Home) {
                home[r] = true;
                ++homeCount;
                return Won() ? LevelPlay::Won : LevelPlay::NotWon;
            }
        }
        return LevelPlay::NotWon;
    }
};

}  // namespace

LevelPlay PlaySwipes(const LevelBoard& board, const LevelClock& clock,
                     const std::vector<LevelSwipe>& swipes) {
    LevelPlay play;
    PlayState state(board);
    int frame = 0;
    for (size_t s = 0; s < swipes.size(); ++s) {
        const LevelSwipe& sw = swipes[s];
        play.failedSwipe = static_cast<int>(s);
        for (int w = 0; w < sw.waitFrames; ++w) {
            ++frame;
            if (!state.RestingSafe(clock, frame, -1)) {
                play.result = LevelPlay::Caught;
                play.endFrame = frame;
                return play;
            }
        }
        if (!state.Accepts(sw)) {
            play.result = LevelPlay::Refused;
            play.endFrame = frame;
            return play;
        }
        if (s == 0) play.firstSwipeFrame = frame;
        ++play.swipes;
        LevelPlay::Result result = state.Run(clock, sw, &frame);
        play.endFrame = frame;
        if (result == LevelPlay::Won) play.failedSwipe = -1;
        if (result != LevelPlay::NotWon) {
            play.result = result;
            return play;
        }
    }
    play.result = LevelPlay::NotWon;
    play.endFrame = frame;
    play.failedSwipe = static_cast<int>(swipes.size()) - 1;
    return play;
}

// --- The player model ------------------------------------------------------------

int PlayerModel::IdleHorizon(const LevelBoard& board) {
    // A wolf's patrol repeats after a walk to one end of its line and back:
    // at most 2 x n steps, with one more for its first.
    int frames = 1;
    for (const WolfRecord& w : board.wolves)
        frames = std::max(
            frames, (2 * board.n + 1) * LevelTime::FramesFor(BoardRules::kStepTime * w.speed));
    return frames + 1;
}

int PlayerModel::IdleFirstCatch(const LevelBoard& board) {
    if (board.wolves.empty() || board.rabbits.empty()) return -1;
    // With no input the rabbits stand still and each wolf walks on its own,
    // so one period of every patrol shows every catch there could be.
    const int horizon = IdleHorizon(board);
    LevelClock clock(board, horizon);
    PlayState state(board);
    for (int f = 0; f <= horizon; ++f)
        if (!state.RestingSafe(clock, f, -1)) return f;
    return -1;
}

int PlayerModel::Tolerance(const LevelBoard& board, const std::vector<LevelSwipe>& swipes,
                           int capFrames) {
    const int count = static_cast<int>(swipes.size());
    LevelClock clock(board, FramesNeeded(board, swipes) + capFrames * count + 1);
    PlayState state(board);
    int tolerance = capFrames;
    int end = 0;  // where the previous run ended, on time
    for (int k = 1; k <= count; ++k) {
        const LevelSwipe& sw = swipes[static_cast<size_t>(k - 1)];
        const int swipeFrame = end + sw.waitFrames;
        // Late by D in all (the lateness of this swipe and those before it,
        // 0..tolerance x k), the rabbits rest from `end` until swipeFrame + D:
        // every frame up to swipeFrame + tolerance x k is reached by some
        // mix of late swipes.
        for (int f = end + 1; f <= swipeFrame + tolerance * k; ++f)
            if (!state.RestingSafe(clock, f, -1)) {
                if (f <= swipeFrame) return -1;
                tolerance = std::min(tolerance, (f - swipeFrame - 1) / k);
                break;
            }
        if (!state.Accepts(sw)) return -1;
        for (int late = 0; late <= tolerance * k; ++late) {
            PlayState tried = state;
            int frame = swipeFrame + late;
            LevelPlay::Result r = tried.Run(clock, sw, &frame);
            if (r == LevelPlay::Caught) {
                if (late == 0) return -1;
                tolerance = std::min(tolerance, (late - 1) / k);
                break;
            }
        }
        end = swipeFrame;
        LevelPlay::Result r = state.Run(clock, sw, &end);
        if (r == LevelPlay::Won) return k == count ? tolerance : -1;
        if (r != LevelPlay::NotWon) return -1;
    }
    return -1;  // the line leaves a rabbit out
}
