#include "game/level_hint.h"

#include <utility>

namespace {
// Frames of play (a minute) the danger tables are kept ahead of the last
// question.
constexpr int kAheadFrames = 60 * 60;
}  // namespace

LevelSolver::Solution LevelHint::Answer(const LevelSolver& solver,
                                        const LevelSolver::Position& from) {
    LevelSolver::Solution s = solver.SolveFrom(from, LevelSolver::kHintLeadFrames, kLateFrames,
                                               LevelSolver::kDefaultHorizon, kTolerantBudget);
    if (!s.solved) s = solver.SolveFrom(from, LevelSolver::kHintLeadFrames, 0);
    return s;
}

void LevelHint::PrepareSolver(const LevelSolver& solver, int frame) {
    solver.Prepare(frame, kLateFrames);
    solver.Prepare(frame, 0);
}

LevelHint::LevelHint(LevelBoard board)
    : board_(new LevelBoard(std::move(board))), solver_(new LevelSolver(*board_)) {}

void LevelHint::Prepare(int frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) return;
        running_ = true;
        ready_ = false;
    }
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this, frame] {
        PrepareSolver(*solver_, frame + kAheadFrames);
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        done_.notify_all();
    });
}

LevelHint::~LevelHint() {
    if (worker_.joinable()) worker_.join();
}

bool LevelHint::Ask(const LevelSolver::Position& from) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) return false;
        running_ = true;
        ready_ = false;
    }
    // The previous worker has finished (running_ was false): join it first.
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this, from] {
        LevelSolver::Solution s = Answer(*solver_, from);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            answer_ = std::move(s);
            ready_ = true;
        }
        done_.notify_all();
        // Keeps the tables ahead of the game while nobody waits, so a later
        // question rarely pays for growing them. Still "running": a question
        // asked meanwhile waits for this to end.
        PrepareSolver(*solver_, from.frame + kAheadFrames);
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        done_.notify_all();
    });
    return true;
}

void LevelHint::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !running_; });
}

bool LevelHint::Busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

bool LevelHint::Take(LevelSolver::Solution* answer, bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wait) done_.wait(lock, [this] { return ready_ || !running_; });
    if (!ready_) return false;
    ready_ = false;
    *answer = std::move(answer_);
    return true;
}
