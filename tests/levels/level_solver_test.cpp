// The level timing model, the solver and the checker on small boards.
#include "game/level_solver.h"

#include <gtest/gtest.h>

#include <string>

#include "data/ini.h"
#include "game/hint_probe.h"
#include "game/level_check.h"
#include "game/level_hint.h"
#include "game/level_reader.h"
#include "game/level_sim.h"

namespace {

// A board of mode (its size) from level records.
struct Level {
    CIni doc;
    LevelBoard board;
    Level(int mode, const std::string& records) {
        std::string text = "level1 {\n" + records + "\n}\n";
        doc.Load(text.data(), static_cast<int>(text.size()));
        board = LevelBoard::FromSection(doc.GetSection("level1"), BoardGrid::SizeForMode(mode));
    }
    CSection* Section() { return doc.GetSection("level1"); }
};

LevelPlay play(const LevelBoard& b, const std::vector<LevelSwipe>& s) {
    LevelClock clock(b, FramesNeeded(b, s));
    return PlaySwipes(b, clock, s);
}

}  // namespace

TEST(LevelTimeTest, FramesMatchTheEngineAtOneSixtieth) {
    EXPECT_EQ(LevelTime::FramesFor(0.8f), 48);
    EXPECT_EQ(LevelTime::RabbitCellFrames(), 48);
    EXPECT_EQ(LevelTime::FramesFor(0.8f * 2.0f), 96);
    EXPECT_EQ(LevelTime::FramesFor(0.8f * 1.5f), 72);
    EXPECT_EQ(LevelTime::FramesFor(0.8f * 1.25f), 60);
}

TEST(WolfPatrolTest, ShuttlesBetweenTheTreesAtItsOwnPace) {
    // Row 2 of the 6-cell board: columns 1..4 are open.
    Level l(0, "x=2,y=2,type=wolf,dir=right,speed=2");
    WolfPatrol w(l.board, 0, 2000);
    EXPECT_EQ(w.StepFrames(), 96);
    ASSERT_GE(w.Arrivals().size(), 6u);
    const BoardCell expect[] = {{2, 3}, {2, 4}, {2, 3}, {2, 2}, {2, 1}, {2, 2}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w.Arrivals()[i].frame, 96 * (i + 1)) << i;
        EXPECT_EQ(w.Arrivals()[i].arrived, expect[i]) << i;
    }
    EXPECT_EQ(w.At(96), BoardRules::PointByCell(6, {2, 3}));
    EXPECT_EQ(w.At(48).x, (BoardRules::PointByCell(6, {2, 2}).x + w.At(96).x) / 2);

    // A wolf read before the roadblock beside it takes its first step into
    // that cell, as the game does; the checker's flag says so.
    Level early(0, "x=2,y=2,type=wolf,dir=right\nx=2,y=3,type=roadblock");
    EXPECT_FALSE(early.board.wolfFirstStepAgrees[0]);
    Level late(0, "x=2,y=3,type=roadblock\nx=2,y=2,type=wolf,dir=right");
    EXPECT_TRUE(late.board.wolfFirstStepAgrees[0]);
    EXPECT_EQ(late.board.wolfFirstSteps[0].dir, DIR_LEFT);
}

TEST(LevelClockTest, AllStartsAtOnceAgreeWithEachStepAskedAlone) {
    // Wolves at three speeds crossing each other's rows and columns, with a
    // house and roadblocks in their way: every step of the board, started on
    // every frame of a few patrols.
    Level l(3,
            "x=2,y=2,type=wolf,dir=right,speed=1.5\nx=5,y=4,type=wolf,dir=up\n"
            "x=6,y=1,type=wolf,dir=left,speed=2\nx=3,y=6,type=roadblock\nx=0,y=4,type=home\n"
            "x=7,y=7,type=rabbit");
    const int starts = 900;
    LevelClock clock(l.board, starts + 2 * LevelTime::RabbitCellFrames());
    int unsafeSteps = 0;
    for (int r = 1; r < l.board.n - 1; ++r)
        for (int c = 1; c < l.board.n - 1; ++c)
            for (int d = DIR_LEFT; d <= DIR_DOWN; ++d) {
                const BoardCell cell(r, c);
                const std::vector<bool> unsafe =
                    clock.StepUnsafeStarts(cell, static_cast<DIRENTION>(d), starts);
                ASSERT_EQ(unsafe.size(), static_cast<size_t>(starts));
                for (int s = 0; s < starts; ++s) {
                    const bool alone = !clock.StepSafe(cell, static_cast<DIRENTION>(d), s);
                    ASSERT_EQ(unsafe[static_cast<size_t>(s)], alone)
                        << "cell " << r << "," << c << " dir " << d << " start " << s;
                    unsafeSteps += alone ? 1 : 0;
                }
            }
    EXPECT_GT(unsafeSteps, 0);
}

TEST(LevelSolverTest, FewestSwipesWithoutWolves) {
    struct Case {
        const char* what;
        const char* records;
        int optimum;
    } cases[] = {
        {"straight in", "x=4,y=1,type=rabbit\nx=4,y=4,type=home", 1},
        // Right stops at the tree (column 4), then up into the house.
        {"round the corner", "x=4,y=1,type=rabbit\nx=1,y=4,type=home", 2},
        // The house on the border ring is reached by sliding off the edge.
        {"border house", "x=2,y=2,type=rabbit\nx=2,y=5,type=home", 1},
        // The trap on the straight way must be gone round.
        // Right runs into the trap, so: up, right, down.
        {"trap in the way", "x=4,y=1,type=rabbit\nx=4,y=3,type=trap\nx=3,y=4,type=home", 3},
        {"walled in",
         "x=2,y=2,type=rabbit\nx=1,y=2,type=roadblock\nx=3,y=2,type=roadblock\n"
         "x=2,y=1,type=roadblock\nx=2,y=3,type=roadblock\nx=4,y=4,type=home",
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level l(0, c.records);
        LevelSolver solver(l.board);
        LevelSolver::Exploration ex = solver.Explore();
        LevelSolver::Solution sol = solver.Solve();
        EXPECT_EQ(ex.optimum, c.optimum);
        EXPECT_EQ(sol.solved, c.optimum >= 0);
        if (!sol.solved) continue;
        EXPECT_EQ(sol.swipes, c.optimum);
        LevelPlay p = play(l.board, sol.steps);
        EXPECT_EQ(p.result, LevelPlay::Won);
        EXPECT_EQ(p.swipes, c.optimum);
    }
}

TEST(LevelSolverTest, InterchangeableRabbitsAreOnePositionAndNamedByBoardOrder) {
    // Two rabbits side by side and two houses: the solution found on sorted
    // cells must still name each rabbit by its board order, or it would not
    // play back.
    Level l(0, "x=3,y=1,type=rabbit\nx=3,y=2,type=rabbit\nx=1,y=4,type=home\nx=3,y=5,type=home");
    LevelSolver solver(l.board);
    LevelSolver::Solution sol = solver.Solve();
    ASSERT_TRUE(sol.solved);
    EXPECT_EQ(play(l.board, sol.steps).result, LevelPlay::Won);
    EXPECT_EQ(sol.swipes, 3);
    for (const LevelSwipe& s : sol.steps) EXPECT_TRUE(s.rabbit == 0 || s.rabbit == 1);

    // Two rabbits in a closed pair of cells can only trade places: folded,
    // that is one position.
    Level pair(0,
               "x=1,y=1,type=rabbit\nx=1,y=2,type=rabbit\nx=1,y=3,type=roadblock\n"
               "x=2,y=1,type=roadblock\nx=2,y=2,type=roadblock\nx=4,y=4,type=home\n"
               "x=4,y=3,type=home");
    LevelSolver::Exploration ex = LevelSolver(pair.board).Explore();
    EXPECT_FALSE(ex.solvable);
    EXPECT_EQ(ex.positions, 1);
    EXPECT_EQ(ex.deadEnds, 1);
}

TEST(LevelSolverTest, DeadEndsAreCountedOnTheWolfFreeGraph) {
    // An inner house is entered only along its row or column; a rabbit that
    // has slid into the bottom row (walled off by roadblocks) or the corners
    // above cannot line up with it again.
    Level l(0,
            "x=2,y=3,type=home\nx=4,y=1,type=roadblock\nx=4,y=3,type=roadblock\n"
            "x=4,y=2,type=roadblock\nx=2,y=2,type=rabbit");
    LevelSolver::Exploration ex = LevelSolver(l.board).Explore();
    ASSERT_TRUE(ex.solvable);
    EXPECT_GT(ex.deadEnds, 0);
    EXPECT_LT(ex.deadEnds, ex.positions);
}

TEST(LevelSolverTest, WolvesAreDodgedByWaitingAndTheWaitIsNeeded) {
    // The rabbit must cross row 2, where a wolf shuttles, to reach the house
    // at the top: a swipe at the wrong moment is a catch.
    Level l(1, "x=5,y=3,type=rabbit\nx=0,y=3,type=home\nx=2,y=1,type=wolf,dir=right");
    LevelSolver solver(l.board);
    LevelSolver::Solution sol = solver.Solve();
    ASSERT_TRUE(sol.solved);
    EXPECT_EQ(sol.swipes, 1);
    LevelPlay p = play(l.board, sol.steps);
    EXPECT_EQ(p.result, LevelPlay::Won);

    // Sweeping the first swipe's wait over a patrol finds times that are
    // caught: so the recorded wait is what saves the rabbit.
    int caught = 0;
    for (int wait = 6; wait < 6 * 60; wait += 6) {
        std::vector<LevelSwipe> s = sol.steps;
        s[0].waitFrames = wait;
        if (play(l.board, s).result == LevelPlay::Caught) ++caught;
    }
    EXPECT_GT(caught, 0);

    // A rabbit left standing on the wolf's row is caught while it waits.
    Level standing(1, "x=2,y=4,type=rabbit\nx=0,y=3,type=home\nx=2,y=1,type=wolf,dir=right");
    LevelPlay q = play(standing.board, {{0, DIR_UP, 600}});
    EXPECT_EQ(q.result, LevelPlay::Caught);
}

TEST(LevelSolverTest, AWinOnTheHorizonsLastQuantumCountsAndOneLaterDoesNot) {
    // One straight run into the house, with a wolf boxed into a far corner
    // (so time counts, but it never comes near): the win comes the moment
    // the run ends, and only a horizon past that moment holds it.
    Level l(1,
            "x=5,y=3,type=rabbit\nx=0,y=3,type=home\nx=1,y=6,type=roadblock\n"
            "x=2,y=5,type=roadblock\nx=1,y=5,type=wolf,dir=right");
    LevelSolver solver(l.board);
    LevelSolver::Position from;
    from.rabbits = l.board.rabbits;
    const LevelSolver::Solution wide = solver.SolveFrom(from, LevelSolver::kHintLeadFrames);
    ASSERT_TRUE(wide.solved);
    ASSERT_EQ(wide.swipes, 1);
    LevelPlay won = play(l.board, wide.steps);
    ASSERT_EQ(won.result, LevelPlay::Won);
    ASSERT_EQ(won.endFrame % LevelTime::kQuantumFrames, 0);
    const int winQuantum = won.endFrame / LevelTime::kQuantumFrames;
    EXPECT_TRUE(solver.SolveFrom(from, LevelSolver::kHintLeadFrames, 0, winQuantum + 1).solved);
    const LevelSolver::Solution tight =
        solver.SolveFrom(from, LevelSolver::kHintLeadFrames, 0, winQuantum);
    EXPECT_FALSE(tight.solved);
    EXPECT_FALSE(tight.cutShort);
}

TEST(LevelSolverTest, HintLinesWinFromWherePlayersStandAndDoNotDependOnEarlierQuestions) {
    // Shipped levels with and without wolves, from the moments the hint's
    // measure asks at: the stored line (on time and late), random players'
    // wrong swipes and pauses, and hints followed.
    const std::string dir = std::string(HOPHOME_SOURCE_DIR) + "/assets/levels";
    const struct { int mode, level; } levels[] = {{0, 10}, {1, 7}, {2, 18}, {3, 23}};
    for (const auto& l : levels) {
        SCOPED_TRACE(testing::Message() << LevelReader::ModeName(l.mode) << " " << l.level);
        CIni doc, solutions;
        ASSERT_TRUE(LevelCheck::ReadDocument(dir + "/" + LevelReader::FileName(l.mode), doc));
        ASSERT_TRUE(LevelCheck::ReadDocument(dir + "/solutions/" + LevelReader::FileName(l.mode),
                                             solutions));
        const LevelBoard board = LevelBoard::FromSection(
            doc.GetSection(LevelReader::SectionName(l.level)), BoardGrid::SizeForMode(l.mode));
        LevelSolver solver(board);
        const std::vector<HintProbe> probes =
            HintProbes(board, LevelCheck::ReadSolution(solutions, l.level), 24, 3, &solver);
        ASSERT_GT(probes.size(), 24u);
        int solved = 0, late = 0;
        for (const HintProbe& p : probes) {
            SCOPED_TRACE(testing::Message()
                         << HintProbe::KindName(p.kind) << " at frame " << p.at.frame);
            const LevelSolver::Solution answer = LevelHint::Answer(solver, p.at);
            if (!answer.solved) continue;
            ++solved;
            EXPECT_EQ(play(board, p.LineWith(answer)).result, LevelPlay::Won);
            if (answer.lateFrames > 0) {
                ++late;
                EXPECT_EQ(play(board, p.LineWith(answer, answer.lateFrames)).result,
                          LevelPlay::Won);
            }
        }
        EXPECT_GT(solved, 0);
        if (!board.wolves.empty()) {
            EXPECT_GT(late, 0);
        }
        // A solver that answered all of those gives the last one the same
        // answer as a new one.
        LevelSolver fresh(board);
        const LevelSolver::Solution again = LevelHint::Answer(fresh, probes.back().at);
        const LevelSolver::Solution used = LevelHint::Answer(solver, probes.back().at);
        EXPECT_EQ(again.solved, used.solved);
        EXPECT_EQ(again.nodes, used.nodes);
        ASSERT_EQ(again.steps.size(), used.steps.size());
        for (size_t k = 0; k < again.steps.size(); ++k) {
            EXPECT_EQ(again.steps[k].rabbit, used.steps[k].rabbit);
            EXPECT_EQ(again.steps[k].dir, used.steps[k].dir);
            EXPECT_EQ(again.steps[k].waitFrames, used.steps[k].waitFrames);
        }
    }
}

TEST(LevelSolverTest, PlayEndsOnTrapsRefusalsAndShortSolutions) {
    Level l(0, "x=4,y=1,type=rabbit\nx=4,y=3,type=trap\nx=1,y=1,type=home");
    EXPECT_EQ(play(l.board, {{0, DIR_RIGHT, 18}}).result, LevelPlay::Trapped);
    EXPECT_EQ(play(l.board, {{1, DIR_UP, 18}}).result, LevelPlay::Refused);
    LevelPlay won = play(l.board, {{0, DIR_UP, 18}});
    EXPECT_EQ(won.result, LevelPlay::Won);
    // Up three cells: 144 frames from the swipe, 3 s on the clock.
    EXPECT_EQ(won.endFrame - won.firstSwipeFrame, 144);
    EXPECT_EQ(won.ClockSeconds(), 3);
    // Play stops at the win: swipes after it are not looked at.
    EXPECT_EQ(play(l.board, {{0, DIR_UP, 18}, {0, DIR_DOWN, 0}}).result, LevelPlay::Won);
    // A swipe naming a rabbit that is home is refused.
    Level two(0, "x=4,y=1,type=rabbit\nx=1,y=1,type=home\nx=4,y=4,type=rabbit\nx=1,y=4,type=home");
    EXPECT_EQ(play(two.board, {{0, DIR_UP, 18}, {0, DIR_RIGHT, 6}}).result, LevelPlay::Refused);
    EXPECT_EQ(play(l.board, {}).result, LevelPlay::NotWon);
}

TEST(LevelCheckTest, MirrorsAndRotationsAreTheSameBoard) {
    Level a(1, "x=1,y=2,type=rabbit\nx=5,y=5,type=home\nx=3,y=1,type=wolf,dir=right");
    // Mirrored left-right on the 7-cell board: column c becomes 6 - c.
    Level b(1, "x=1,y=4,type=rabbit\nx=5,y=1,type=home\nx=3,y=5,type=wolf,dir=left");
    // Turned a quarter: (r, c) -> (c, 6 - r), right becomes down.
    Level c(1, "x=2,y=5,type=rabbit\nx=5,y=1,type=home\nx=1,y=3,type=wolf,dir=down");
    Level d(1, "x=1,y=2,type=rabbit\nx=5,y=5,type=home\nx=3,y=1,type=wolf,dir=up");
    EXPECT_EQ(LevelCheck::Canonical(a.board), LevelCheck::Canonical(b.board));
    EXPECT_EQ(LevelCheck::Canonical(a.board), LevelCheck::Canonical(c.board));
    EXPECT_NE(LevelCheck::Canonical(a.board), LevelCheck::Canonical(d.board));
}

TEST(LevelCheckTest, ExamineReportsEachBreach) {
    const std::string board = "x=4,y=1,type=rabbit\nx=1,y=4,type=home\n";
    const std::vector<LevelSwipe> good = {{0, DIR_RIGHT, 18}, {0, DIR_UP, 18}};
    struct Case {
        const char* what;
        std::string records;
        std::vector<LevelSwipe> solution;
        const char* problem;  // a piece of the one problem expected, or null
    } cases[] = {
        {"clean", "time=20,step=2\n" + board, good, nullptr},
        {"step not the optimum", "time=20,step=3\n" + board, good, "step target 3"},
        {"time too short", "time=2,step=2\n" + board, good, "takes 6 s"},
        {"no reading time", "time=9,step=2\n" + board, good, "no reading time"},
        {"caught before the board is read",
         "time=20,step=2\n" + board + "x=4,y=3,type=wolf,dir=left", good, "with no input"},
        {"solution does not win",
         "time=20,step=2\n" + board,
         {{0, DIR_RIGHT, 18}, {0, DIR_LEFT, 18}},
         "not won"},
        {"unknown piece", "time=20,step=2\n" + board + "x=2,y=2,type=Rabbit", good, "unknown type"},
        {"off the board", "time=20,step=2\n" + board + "x=9,y=2,type=trap", good, "off the board"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level l(0, c.records);
        LevelFacts f = LevelCheck::Examine(0, 2, l.Section(), c.solution);
        if (!c.problem) {
            EXPECT_TRUE(f.problems.empty()) << f.problems.front();
            EXPECT_EQ(f.optimum, 2);
            continue;
        }
        bool found = false;
        for (const auto& p : f.problems) found |= p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << (f.problems.empty() ? "no problem" : f.problems.front());
    }

    // A solution with one swipe too many still wins without its last one.
    Level l(0, "time=20,step=2\n" + board);
    LevelFacts f = LevelCheck::Examine(0, 2, l.Section(),
                                       {{0, DIR_RIGHT, 18}, {0, DIR_UP, 18}, {0, DIR_LEFT, 0}});
    bool flagged = false;
    for (const auto& p : f.problems)
        flagged |= p.find("without its last swipe") != std::string::npos;
    EXPECT_TRUE(flagged);
}

TEST(LevelCheckTest, SolutionsRoundTripThroughTheirText) {
    std::vector<LevelSwipe> s = {{0, DIR_UP, 18}, {2, DIR_LEFT, 0}, {1, DIR_DOWN, 126}};
    std::string text = LevelCheck::SolutionText(7, s);
    CIni doc;
    doc.Load(text.data(), static_cast<int>(text.size()));
    std::vector<LevelSwipe> back = LevelCheck::ReadSolution(doc, 7);
    ASSERT_EQ(back.size(), s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(back[i].rabbit, s[i].rabbit);
        EXPECT_EQ(back[i].dir, s[i].dir);
        EXPECT_EQ(back[i].waitFrames, s[i].waitFrames);
    }
}

TEST(PlayerModelTest, IdleCatchIsTheFirstFrameAStandingRabbitIsCaught) {
    struct Case {
        const char* records;
        bool caught;
    } cases[] = {
        {"x=2,y=4,type=rabbit\nx=0,y=3,type=home\nx=2,y=1,type=wolf,dir=right", true},
        {"x=5,y=4,type=rabbit\nx=0,y=3,type=home\nx=2,y=1,type=wolf,dir=right,speed=2", false},
        {"x=5,y=4,type=rabbit\nx=0,y=3,type=home", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        Level l(1, c.records);
        const int idle = PlayerModel::IdleFirstCatch(l.board);
        // The same moment as waiting without a swipe in the frame-by-frame play.
        LevelPlay p = play(l.board, {{0, DIR_DOWN, 3000}});
        if (!c.caught) {
            EXPECT_EQ(idle, -1);
            EXPECT_NE(p.result, LevelPlay::Caught);
            continue;
        }
        EXPECT_EQ(p.result, LevelPlay::Caught);
        EXPECT_EQ(idle, p.endFrame);
        EXPECT_GT(idle, 0);
    }
}

TEST(PlayerModelTest, ToleranceIsTheLatenessEveryMixOfLateSwipesSurvives) {
    // Up across a wolf's row, then right past a second wolf's column: the
    // lateness of the first swipe moves the moment of the second.
    Level l(1,
            "x=5,y=1,type=rabbit\nx=1,y=5,type=home\nx=1,y=2,type=roadblock\n"
            "x=3,y=3,type=wolf,dir=right\nx=3,y=4,type=wolf,dir=up,speed=1.5");
    LevelSolver solver(l.board);
    LevelSolver::Solution exact = solver.Solve();
    ASSERT_TRUE(exact.solved);
    ASSERT_EQ(exact.swipes, 2);
    const int cap = 40;
    // Every mix of lateness up to `late` frames on each of the two swipes.
    auto allWin = [&](const std::vector<LevelSwipe>& line, int late) {
        for (int a = 0; a <= late; ++a)
            for (int b = 0; b <= late; ++b) {
                std::vector<LevelSwipe> s = line;
                s[0].waitFrames += a;
                s[1].waitFrames += b;
                if (play(l.board, s).result != LevelPlay::Won) return false;
            }
        return true;
    };
    const int t = PlayerModel::Tolerance(l.board, exact.steps, cap);
    ASSERT_GE(t, 0);
    EXPECT_TRUE(allWin(exact.steps, t));
    if (t < cap) {
        EXPECT_FALSE(allWin(exact.steps, t + 1));
    }

    // The line the solver gives for a late player has the model's lateness.
    LevelSolver::Solution late =
        solver.Solve(LevelSolver::kDefaultHorizon, 18, PlayerModel::kLateFrames);
    ASSERT_TRUE(late.solved);
    EXPECT_GE(late.swipes, exact.swipes);
    EXPECT_GE(PlayerModel::Tolerance(l.board, late.steps, cap), PlayerModel::kLateFrames);
    EXPECT_TRUE(allWin(late.steps, PlayerModel::kLateFrames));

    // A line that does not win on time has no tolerance at all.
    std::vector<LevelSwipe> lost = exact.steps;
    lost.pop_back();
    EXPECT_EQ(PlayerModel::Tolerance(l.board, lost, cap), -1);
}
