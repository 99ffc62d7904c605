// The in-game hint: the level solver asked from the board's position, off the
// game-loop thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "game/level_sim.h"
#include "game/level_solver.h"

// LevelHint keeps one level's board as the solver reads it (LevelBoard, built
// by LevelReader from the same section the game's board was built from) and
// one LevelSolver for it, so the wolf-free graph is built once per level, on
// the first question. Each question runs on a worker thread so that no frame
// waits for a search; the game polls for the answer every frame (or, where
// frames must come out the same in every run, waits for it). One question at
// a time: asking while one runs is refused. The destructor waits for a
// running search to end.
class LevelHint {
public:
    // How late a player may follow the hint's line, each swipe: the lines
    // it shows still win then (the level tools' player model).
    static constexpr int kLateFrames = PlayerModel::kLateFrames;
    // (position, moment) pairs the search for a late player's line may visit
    // (about 10 ms on the level tools' measure) before the hint settles for
    // an on-time line.
    static constexpr int kTolerantBudget = 300000;

    // The answer to one question, as the worker computes it: a line a late
    // player still wins, if the search finds one within kTolerantBudget;
    // else the complete search for any line, which alone may say that no
    // win is left. The hint's measure (hophome-levels hints) calls this too.
    static LevelSolver::Solution Answer(const LevelSolver& solver,
                                        const LevelSolver::Position& from);
    // Builds what questions up to `frame` need, for both searches.
    static void PrepareSolver(const LevelSolver& solver, int frame);

    explicit LevelHint(LevelBoard board);
    ~LevelHint();
    LevelHint(const LevelHint&) = delete;
    LevelHint& operator=(const LevelHint&) = delete;

    // Builds, on the worker, what questions up to `frame` and a while after
    // need (the board calls it when the level starts); nothing while the
    // worker is busy.
    void Prepare(int frame);
    // Starts a search from the position; false while another one runs.
    bool Ask(const LevelSolver::Position& from);
    bool Busy() const;
    // Blocks until the worker has nothing to do.
    void WaitIdle();
    // The answer to the last question, once: false while it is still being
    // searched (or nothing was asked). With wait, blocks until it is found.
    bool Take(LevelSolver::Solution* answer, bool wait);
    const LevelBoard& Board() const { return *board_; }

private:
    std::unique_ptr<LevelBoard> board_;  // the solver keeps a reference to it
    std::unique_ptr<LevelSolver> solver_;
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool running_ = false;
    bool ready_ = false;
    LevelSolver::Solution answer_;
};
