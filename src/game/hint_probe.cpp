#include "game/hint_probe.h"

#include <algorithm>

namespace {

constexpr int kWalkSwipes = 40;
constexpr int kMaxPauseQuanta = 30;  // 3 s
constexpr int kTrapOneIn = 8;        // a trap run is taken one time in eight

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
    LevelSolver::Position At(int frame) const {
        LevelSolver::Position p;
        for (size_t r = 0; r < at.size(); ++r)
            if (!home[r]) p.rabbits.push_back(at[r]);
        p.housesTaken = taken;
        p.frame = frame;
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

}  // namespace

std::vector<LevelSolver::Position> HintProbes(const LevelBoard& board,
                                              const std::vector<LevelSwipe>& solution, int count,
                                              uint32_t seed) {
    std::vector<LevelSolver::Position> out;
    {
        Game g(board);
        int frame = 0;
        for (const LevelSwipe& s : solution) {
            out.push_back(g.At(frame + s.waitFrames));
            if (s.rabbit < 0 || s.rabbit >= static_cast<int>(g.at.size()) ||
                g.home[static_cast<size_t>(s.rabbit)])
                break;
            frame += s.waitFrames + g.Swipe(board, s).steps * LevelTime::RabbitCellFrames();
        }
    }
    if (board.rabbits.empty()) return out;
    const size_t wanted = out.size() + static_cast<size_t>(std::max(0, count));
    const int q = LevelTime::kQuantumFrames;
    Lcg rng{seed};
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
            if (next.waitFrames > 0) out.push_back(g.At(rest + next.waitFrames));
            if (play.result != LevelPlay::NotWon) break;
            g.Swipe(board, next);
            rest = play.endFrame;
            swipes.swap(tried);
            out.push_back(g.At(rest));
        }
    }
    if (out.size() > wanted) out.resize(wanted);
    return out;
}
