// A level without the engine: its pieces as the records build them, the
// wolves' patrols frame by frame, and recorded swipes played against them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/board_grid.h"
#include "game/board_rules.h"
#include "game/direction.h"
#include "game/level_reader.h"

class CSection;

// LevelBoard is what a level section puts on the board, read through
// LevelReader exactly as the game reads it. The rabbits are listed in the
// board's row-major order, which is the order the game numbers them in; the
// houses likewise. For each wolf it keeps the direction its first step takes
// against the records read before it (the game decides that step while the
// level is still being read) and whether the finished board would have sent
// it the same way.
struct LevelBoard {
    int n = BoardGrid::kMinSize;
    BoardGrid loaded;   // the grid as read: rabbits 1, wolves 6
    BoardGrid statics;  // the same with rabbits and wolves cleared to grass
    std::vector<BoardCell> rabbits;
    std::vector<BoardCell> houses;
    std::vector<WolfRecord> wolves;
    std::vector<BoardRules::WolfStep> wolfFirstSteps;
    std::vector<bool> wolfFirstStepAgrees;
    int traps = 0;
    int roadblocks = 0;
    int records = 0;  // records that put a piece on the board

    // Reads section (null gives an empty board) onto an n-cell board.
    static LevelBoard FromSection(CSection* section, int n);
};

// The frame arithmetic of the running game at 1/60 s: an action of d seconds
// completes on the first frame whose accumulated time reaches d, and a step
// started from a step's end moves from the next frame on, so a rabbit cell
// takes exactly 48 frames and a wolf cell FramesFor(0.8 x factor).
namespace LevelTime {
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kFramesPerSecond = 60;
// Waits between swipes are whole quanta; a rabbit cell is 8 of them, so
// every swipe of a solution starts on a quantum boundary.
constexpr int kQuantumFrames = 6;
int FramesFor(float seconds);
int RabbitCellFrames();
}  // namespace LevelTime

// WolfPatrol is the path of one wolf: its position after every frame from
// the level's start and the frames on which it arrives in a cell. A wolf's
// way is closed only by trees, roadblocks, houses and traps, and rabbits
// never change those (a free house only turns into an occupied one, closed
// either way), so the patrol does not depend on the play. It is computed with
// BoardRules' wolf step on the loaded grid.
class WolfPatrol {
public:
    struct Arrival {
        int frame;
        BoardCell left;
        BoardCell arrived;
    };
    WolfPatrol(const LevelBoard& board, int wolf, int frames);
    // Board units, after `frame` frames (0: where the level put it).
    const BoardPoint& At(int frame) const { return positions_[Clamp(frame)]; }
    int Frames() const { return static_cast<int>(positions_.size()) - 1; }
    const std::vector<Arrival>& Arrivals() const { return arrivals_; }
    // Arrivals on exactly this frame (at most one per wolf).
    const Arrival* ArrivalAt(int frame) const;
    int StepFrames() const { return stepFrames_; }

private:
    int Clamp(int f) const { return f < 0 ? 0 : (f > Frames() ? Frames() : f); }
    std::vector<BoardPoint> positions_;
    std::vector<Arrival> arrivals_;
    std::vector<int> arrivalIndex_;  // per frame: index into arrivals_ or -1
    int stepFrames_ = 0;
};

// LevelClock holds every wolf's patrol over a horizon and answers the one
// question the solver and the replay ask: may a rabbit stand here (or walk
// this step) during these frames? "No" means a wolf could catch it: the hit
// boxes, taken at the largest the character frames can be (130 x 140 board
// units, so 110 x 80 once shrunk) and widened by kHitMargin to absorb a frame
// of order between the pieces' updates, touch or come within the margin. It
// also answers "no" when a wolf arrives in, or leaves, the cell a rabbit
// holds on the grid: the wolf would overwrite the rabbit's mark there, and
// the solutions must never depend on that.
class LevelClock {
public:
    static constexpr float kHitMargin = 12.0f;
    static constexpr float kReachX = 110.0f + kHitMargin;
    static constexpr float kReachY = 80.0f + kHitMargin;

    LevelClock(const LevelBoard& board, int frames);
    bool HasWolves() const { return !patrols_.empty(); }
    int Frames() const { return frames_; }
    // A rabbit at the centre of cell, after frame f.
    bool RestSafe(const BoardCell& cell, int frame) const;
    // A rabbit walking from `from` one cell in dir, its step started after
    // frame `start` (so it arrives on frame start + 48).
    bool StepSafe(const BoardCell& from, DIRENTION dir, int start) const;
    // !StepSafe(from, dir, s) for every start s from 0 to starts - 1, at once:
    // each frame is looked at once per wolf, not once per step that spans it.
    std::vector<bool> StepUnsafeStarts(const BoardCell& from, DIRENTION dir, int starts) const;
    // Whether a rabbit at point p, holding grid cells a and b (the same cell
    // when not between two), is safe after frame f.
    bool Safe(const BoardPoint& p, const BoardCell& a, const BoardCell& b, int frame) const;
    // True when no wolf can ever reach the cell's neighbourhood: its row or
    // column is not on any patrol.
    bool NeverNear(const BoardCell& cell) const;
    const std::vector<WolfPatrol>& Patrols() const { return patrols_; }

private:
    int n_;
    int frames_;
    std::vector<WolfPatrol> patrols_;
    std::vector<std::vector<BoardCell>> tracks_;  // cells each wolf visits
};

// One recorded swipe: the rabbit (board order), the direction, and the whole
// frames waited, after the previous run ended (the level's start for the
// first swipe), before the swipe is made.
struct LevelSwipe {
    int rabbit = 0;
    DIRENTION dir = DIR_LEFT;
    int waitFrames = 0;
};

// What playing a list of swipes comes to.
struct LevelPlay {
    enum Result { Won, Caught, Trapped, NotWon, Refused };
    Result result = NotWon;
    int swipes = 0;           // swipes made
    int failedSwipe = -1;     // the swipe during or before which it ended
    int firstSwipeFrame = 0;  // the clock starts with the first swipe
    int endFrame = 0;         // the last rabbit's arrival (Won), else the last frame played
    // Seconds on the play clock at the win, rounded up (the clock itself
    // truncates, so it never shows more).
    int ClockSeconds() const;
    static const char* ResultName(Result r);
};

// Plays swipes frame by frame through BoardRules' rabbit steps on the grid,
// against the wolves of clock (which must cover the play; it is extended
// by the caller through its horizon). Rabbits in the house are no longer
// tested, as in the game; a swipe naming a rabbit that is home or does not
// exist is Refused. Stops at the win, the first catch or trap, or after the
// last swipe's run (NotWon).
LevelPlay PlaySwipes(const LevelBoard& board, const LevelClock& clock,
                     const std::vector<LevelSwipe>& swipes);
// Frames a list of swipes can take at most (for the clock's horizon).
int FramesNeeded(const LevelBoard& board, const std::vector<LevelSwipe>& swipes);

// PlayerModel is what a person needs of a level with wolves, as the level
// tools check it: time to read the board before any wolf can strike, and a
// line that still wins when every swipe comes a little late. Lateness is
// counted from the moment the line plans the swipe (its wait after the run
// before it has ended), so a late swipe delays everything after it: swipe k
// of a line whose swipes may each be up to L frames late starts anywhere
// from 0 to k x L frames after its planned moment, in every mix.
namespace PlayerModel {
constexpr int kIdleSafeFrames = 300;  // 5 s with no input and no rabbit caught
constexpr int kLateFrames = 24;       // every swipe up to 0.4 s late
constexpr int kReadSecondsPerSwipe = 2;
// Lateness the tools measure up to, past the model's, to show a level's margin.
constexpr int kToleranceCap = 60;
// Frames that cover one whole period of every wolf's patrol.
int IdleHorizon(const LevelBoard& board);
// The first frame on which a wolf could catch a rabbit when nobody touches
// the board; -1 when that never happens.
int IdleFirstCatch(const LevelBoard& board);
// The largest lateness in frames (at most capFrames) that every swipe of
// the line may have, each independently, with the line still winning; -1
// when it does not win even on time. Exact: the rabbits' cells after each
// swipe are the line's, and only the total lateness so far sets where the
// wolves are, so each swipe is tried at every total it can have.
int Tolerance(const LevelBoard& board, const std::vector<LevelSwipe>& swipes, int capFrames);
}  // namespace PlayerModel
