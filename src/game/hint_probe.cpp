#include "game/hint_probe.h"

#include <algorithm>

#include "game/level_hint.h"

namespace {

constexpr int kWalkSwipes = 40;
constexpr int kMaxPauseQuanta = 30;  // 3 s
constexpr int kTrapOneIn = 8;        // a trap run is taken one time in eight
constexpr int kFollowOneIn = 12;     // the hint is followed from every twelfth walk moment

// The moment of a game: the rabbits (board order, home ones flagged) and
// the houses taken, kept in step with the swipes by BoardRules::Slide, which
// the wolves never change.
struct Game {
    BoardGrid grid;
    std::vector<BoardCell> at;
    std::vector<bool> home;
    std::vector<bool> taken;

    explicit Game(const LevelBoard& b)
        : grid(b.statics),
          at(b.rabbits),
          home(b.rabbits.size(), false),
          taken(b.houses.size(), false) {
        for (const BoardCell& c : at) grid.Set(c, BoardGrid::Rabbit);
    }
    // A probe at this moment, reached by line and pause.
    HintProbe Probe(HintProbe::Kind kind, int frame, const std::vector<LevelSwipe>& line,
                    int pause) const {
        HintProbe p;
        p.kind = kind;
        for (size_t r = 0; r < at.size(); ++r)
            if (!home[r]) {
                p.at.rabbits.push_back(at[r]);
                p.rabbits.push_back(static_cast<int>(r));
            }
        p.at.housesTaken = taken;
        p.at.frame = frame;
        p.line = line;
        p.pause = pause;
        return p;
    }
    BoardRules::SlideResult Swipe(const LevelBoard& b, const LevelSwipe& s) {
        const size_t r = static_cast<size_t>(s.rabbit);
        BoardRules::SlideResult slide = BoardRules::Slide(grid, at[r], s.dir);
        at[r] = slide.end;
        if (slide.outcome == BoardRules::Arrival::Home) {
            home[r] = true;
            for (size_t h = 0; h < b.houses.size(); ++h)
                if (b.houses[h] == slide.end) taken[h] = true;
        }
        return slide;
    }
};

struct Lcg {
    uint32_t s;
    uint32_t Next(uint32_t n) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % n;
    }
};

// The frame a player who makes `line` and then rests `pause` frames gets
// to, or -1 when the line is caught, trapped or won on the way or the rest
// is caught; `next` is a swipe the player may make then, made to play the
// rest through.
int momentAfter(const LevelBoard& board, const std::vector<LevelSwipe>& line, int pause,
                LevelSwipe next) {
    int rest = 0;
    if (!line.empty()) {
        LevelClock clock(board, FramesNeeded(board, line));
        LevelPlay play = PlaySwipes(board, clock, line);
        if (play.result != LevelPlay::NotWon || play.swipes != static_cast<int>(line.size()))
            return -1;
        rest = play.endFrame;
    }
    std::vector<LevelSwipe> tried = line;
    next.waitFrames = pause;
    tried.push_back(next);
    LevelClock clock(board, FramesNeeded(board, tried));
    if (PlaySwipes(board, clock, tried).swipes < static_cast<int>(tried.size())) return -1;
    return rest + pause;
}

}  // namespace

const char* HintProbe::KindName(Kind k) {
    static const char* const names[kKinds] = {"stored line", "late line", "random walk",
                                              "hint followed"};
    // As a number: a Kind cast from outside the enumerators is still refused
    // (clang holds a Kind itself to their range, and calls the test always true).
    const int i = static_cast<int>(k);
    return i >= 0 && i < kKinds ? names[i] : "?";
}

std::vector<LevelSwipe> HintProbe::LineWith(const LevelSolver::Solution& answer, int late) const {
    std::vector<LevelSwipe> out = line;
    for (size_t k = 0; k < answer.steps.size(); ++k) {
        LevelSwipe s = answer.steps[k];
        if (s.rabbit < 0 || s.rabbit >= static_cast<int>(rabbits.size())) return {};
        s.rabbit = rabbits[static_cast<size_t>(s.rabbit)];
        s.waitFrames += (k == 0 ? pause : 0) + late;
        out.push_back(s);
    }
    return out;
}

std::vector<HintProbe> HintProbes(const LevelBoard& board, const std::vector<LevelSwipe>& solution,
                                  int count, uint32_t seed, const LevelSolver* solver) {
    std::vector<HintProbe> out;
    if (board.rabbits.empty()) return out;
    // Moment `pause` frames after `line` (g is the game after it), when
    // the player gets there; false when not.
    auto add = [&](HintProbe::Kind kind, const Game& g, const std::vector<LevelSwipe>& line,
                   int pause, const LevelSwipe& next) {
        const int frame = momentAfter(board, line, pause, next);
        if (frame < 0) return false;
        out.push_back(g.Probe(kind, frame, line, pause));
        return true;
    };

    const int late[] = {0, PlayerModel::kLateFrames / 2, PlayerModel::kLateFrames};
    for (int lateness : late) {
        if (lateness > 0 && board.wolves.empty()) break;  // time plays no part
        Game g(board);
        std::vector<LevelSwipe> line;
        for (const LevelSwipe& s : solution) {
            if (s.rabbit < 0 || s.rabbit >= static_cast<int>(g.at.size()) ||
                g.home[static_cast<size_t>(s.rabbit)])
                break;
            const int pause = s.waitFrames + lateness;
            if (!add(lateness == 0 ? HintProbe::StoredLine : HintProbe::LateLine, g, line, pause,
                     s))
                break;
            LevelSwipe made = s;
            made.waitFrames = pause;
            line.push_back(made);
            g.Swipe(board, made);
        }
    }

    const size_t wanted = out.size() + static_cast<size_t>(std::max(0, count));
    const int q = LevelTime::kQuantumFrames;
    Lcg rng{seed};
    int walkMoments = 0;
    // Follows the hint asked at the last moment listed (g is the game
    // there), listing each moment its line plans a swipe for.
    auto follow = [&](Game g) {
        const HintProbe asked = out.back();
        const std::vector<LevelSwipe> line = asked.LineWith(LevelHint::Answer(*solver, asked.at));
        const size_t before = asked.line.size();
        for (size_t k = before; k < line.size() && out.size() < wanted; ++k) {
            const std::vector<LevelSwipe> made(line.begin(), line.begin() + static_cast<long>(k));
            if (k > before && !add(HintProbe::Followed, g, made, line[k].waitFrames, line[k]))
                return;
            g.Swipe(board, line[k]);
        }
    };
    for (int walk = 0; out.size() < wanted && walk < count * 4; ++walk) {
        Game g(board);
        std::vector<LevelSwipe> swipes;
        int rest = 0;  // the frame the last run ended on
        for (int k = 0; k < kWalkSwipes && out.size() < wanted; ++k) {
            // The swipes that move a rabbit, trap runs mostly left out.
            std::vector<LevelSwipe> moves;
            for (size_t r = 0; r < g.at.size(); ++r) {
                if (g.home[r]) continue;
                for (int d = DIR_LEFT; d <= DIR_DOWN; ++d) {
                    BoardGrid probe = g.grid;
                    BoardRules::SlideResult s =
                        BoardRules::Slide(probe, g.at[r], static_cast<DIRENTION>(d));
                    if (s.steps == 0) continue;
                    if (s.outcome == BoardRules::Arrival::Trap && rng.Next(kTrapOneIn) != 0)
                        continue;
                    moves.push_back({static_cast<int>(r), static_cast<DIRENTION>(d), 0});
                }
            }
            if (moves.empty()) break;
            LevelSwipe next = moves[rng.Next(static_cast<uint32_t>(moves.size()))];
            next.waitFrames =
                board.wolves.empty() ? 0 : q * static_cast<int>(rng.Next(kMaxPauseQuanta + 1));
            std::vector<LevelSwipe> tried = swipes;
            tried.push_back(next);
            LevelClock clock(board, FramesNeeded(board, tried));
            LevelPlay play = PlaySwipes(board, clock, tried);
            if (play.swipes < static_cast<int>(tried.size())) break;  // caught while pausing
            if (next.waitFrames > 0) {
                out.push_back(
                    g.Probe(HintProbe::Walk, rest + next.waitFrames, swipes, next.waitFrames));
                if (solver && ++walkMoments % kFollowOneIn == 0) follow(g);
            }
            if (play.result != LevelPlay::NotWon || out.size() >= wanted) break;
            g.Swipe(board, next);
            rest = play.endFrame;
            swipes.swap(tried);
            out.push_back(g.Probe(HintProbe::Walk, rest, swipes, 0));
            if (solver && ++walkMoments % kFollowOneIn == 0) follow(g);
        }
    }
    if (out.size() > wanted) out.resize(wanted);
    return out;
}
