// The hint's worker thread: questions, answers, warm-up and shutdown.
#include <gtest/gtest.h>

#include <string>

#include "data/ini.h"
#include "game/level_hint.h"

namespace {

LevelBoard Board(int mode, const std::string& records) {
    CIni doc;
    const std::string text = "level1 {\n" + records + "\n}\n";
    doc.Load(text.data(), static_cast<int>(text.size()));
    return LevelBoard::FromSection(doc.GetSection("level1"), BoardGrid::SizeForMode(mode));
}

// Row 2 holds a wolf walking its whole length; the rabbit must cross it.
const char* const kWolfLevel =
    "x=4,y=1,type=rabbit\nx=1,y=1,type=home\nx=2,y=3,type=wolf,dir=left,speed=2";

}  // namespace

TEST(LevelHintThreadTest, AnswersComeOnceAndWaitingForThemIsSafe) {
    LevelHint hint(Board(0, kWolfLevel));
    LevelSolver::Position from;
    from.rabbits = hint.Board().rabbits;
    from.housesTaken.assign(hint.Board().houses.size(), false);
    from.frame = 40;
    hint.Prepare(0);
    // Refused while the warm-up runs; taken once it is over.
    hint.WaitIdle();
    ASSERT_TRUE(hint.Ask(from));
    EXPECT_FALSE(hint.Ask(from));  // one question at a time
    LevelSolver::Solution answer;
    ASSERT_TRUE(hint.Take(&answer, true));
    ASSERT_TRUE(answer.solved);
    ASSERT_FALSE(answer.steps.empty());
    EXPECT_EQ(answer.steps[0].rabbit, 0);
    EXPECT_GE(answer.startFrames[0], LevelSolver::kHintLeadFrames);
    EXPECT_FALSE(hint.Take(&answer, false));  // given once
    // The same question again gives the same line (the solver keeps its
    // tables and swipes between questions).
    hint.WaitIdle();
    ASSERT_TRUE(hint.Ask(from));
    LevelSolver::Solution again;
    ASSERT_TRUE(hint.Take(&again, true));
    EXPECT_EQ(again.startFrames, answer.startFrames);
}

TEST(LevelHintThreadTest, PollingWithoutWaitingEndsWithTheAnswer) {
    LevelHint hint(Board(0, kWolfLevel));
    LevelSolver::Position from;
    from.rabbits = hint.Board().rabbits;
    from.housesTaken.assign(hint.Board().houses.size(), false);
    ASSERT_TRUE(hint.Ask(from));
    LevelSolver::Solution answer;
    while (!hint.Take(&answer, false)) {
    }
    EXPECT_TRUE(answer.solved);
}

TEST(LevelHintThreadTest, DestroyedWhileASearchRuns) {
    for (int k = 0; k < 5; ++k) {
        LevelHint hint(Board(0, kWolfLevel));
        LevelSolver::Position from;
        from.rabbits = hint.Board().rabbits;
        from.housesTaken.assign(hint.Board().houses.size(), false);
        from.frame = 997 * k;
        EXPECT_TRUE(hint.Ask(from));
    }  // each destructor waits for its search
}
