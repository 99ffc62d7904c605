#include "game/level_hint.h"

#include <utility>

LevelHint::LevelHint(LevelBoard board)
    : board_(new LevelBoard(std::move(board))), solver_(new LevelSolver(*board_)) {}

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
        LevelSolver::Solution s = solver_->SolveFrom(from, LevelSolver::kHintLeadFrames);
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = std::move(s);
        running_ = false;
        ready_ = true;
        done_.notify_all();
    });
    return true;
}

bool LevelHint::Busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

bool LevelHint::Take(LevelSolver::Solution* answer, bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wait) done_.wait(lock, [this] { return !running_; });
    if (!ready_) return false;
    ready_ = false;
    *answer = std::move(answer_);
    return true;
}
