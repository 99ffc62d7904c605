/*
 * Feeds short text scripts to ScriptRunner and checks the touches, keys, screenshots and frame
 * counts they cause, and the exact error text of scripts that fail. The listeners registered in
 * SetUp write touch downs, touch ups and key releases to log with the driver's frame number, so
 * one comparison covers order, place and timing; moves are only counted. For failing scripts, an
 * empty log or a frame count of 0 shows that nothing was played.
 */
#include "engine/platform/script_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"
#include "engine/event/touch.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

class ScriptRunnerTest : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up runs first, because the listeners are registered with its director;
        // TearDown goes the other way and calls the base last.
        EngineTest::SetUp();
        listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch* t, Event*) {
            log.push_back("down " + point(t->getLocation()) + " @" + frame());
            // Claims the touch, so that its moves and its end are reported to this listener too.
            return true;
        };
        listener->onTouchMoved = [this](Touch*, Event*) { ++moves; };
        listener->onTouchEnded = [this](Touch* t, Event*) {
            log.push_back("up " + point(t->getLocation()) + " @" + frame());
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
            log.push_back("key " + std::to_string(static_cast<int>(code)) + " @" + frame());
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    }
    void TearDown() override {
        director->getEventDispatcher()->removeEventListener(listener);
        director->getEventDispatcher()->removeEventListener(keys);
        // A test's handler may hold references to that test's local variables, so it must not stay
        // on the director after the test.
        director->setScreenshotHandler(nullptr);
        EngineTest::TearDown();
    }
    // The casts cut off fractions, so whole design points such as 400,640 give stable text without
    // decimals.
    static std::string point(const Vec2& p) {
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }
    std::string frame() const { return std::to_string(driver.getFrameCount()); }

    EventListenerTouchOneByOne* listener = nullptr;
    EventListenerKeyboard* keys = nullptr;
    int moves = 0;
};

TEST_F(ScriptRunnerTest, PlaysCommandsInDesignCoordinatesAtTheFixedStep) {
    std::vector<std::string> shots;
    // Takes the place of writing a picture: it notes the name and frame, and returning true
    // reports success.
    director->setScreenshotHandler([&](const std::string& file) {
        shots.push_back(file + " @" + frame());
        return true;
    });
    const std::string script =
        "# main menu\n"
        "tap 400 640\n"
        "\n"
        "   wait 0.5   \n"
        "swipe 100 200 300 200 0.25\n"
        "key back\n"
        "key h\n"
        "key left\n"
        "shot out/menu.png\n";
    std::string error;
    ASSERT_TRUE(ScriptRunner::run(driver, script, &error)) << error;
    // tap: down, a frame, up, a frame; wait 0.5 s = 30 frames; the swipe moves
    // once a frame for 15 frames and lifts at its end point.
    EXPECT_EQ(log, (std::vector<std::string>{"down 400,640 @0", "up 400,640 @1", "down 100,200 @32",
                                             "up 300,200 @47", "key 6 @48", "key 72 @49",
                                             "key 100 @50"}));
    EXPECT_EQ(moves, 15);
    // The tap takes 2 frames, the wait 30, the swipe 16 and the three keys one each: 2 + 30 + 16 +
    // 3 = 51. The screenshot is taken there and adds no frame of its own.
    EXPECT_EQ(shots, std::vector<std::string>{"out/menu.png @51"});
    EXPECT_EQ(driver.getFrameCount(), 51);
}

TEST_F(ScriptRunnerTest, BadLineStopsTheRunNamingItsNumber) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"tap 1 2\njump 3 4\n", "line 2: unknown command 'jump': jump 3 4"},
        {"# c\n\ntap 1\n", "line 3: tap takes X Y: tap 1"},
        {"tap 1 2\r\nwait soon\r\n", "line 2: not a number 'soon': wait soon"},
        {"wait -1\n", "line 1: negative time: wait -1"},
        {"swipe 1 2 3 4 5 6\n", "line 1: swipe takes X1 Y1 X2 Y2 [SECONDS]: swipe 1 2 3 4 5 6"},
        {"key home\n", "line 1: unknown key 'home': key home"},
        {"key ?\n", "line 1: unknown key '?': key ?"},
        {"shot picture.jpg\n", "line 1: screenshot file must end in .png: shot picture.jpg"},
        {"tap 1e999 2\n", "line 1: not a number '1e999': tap 1e999 2"},
        // A comment ends the line: its words are not arguments.
        {"tap 1 # 2\n", "line 1: tap takes X Y: tap 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string error;
        EXPECT_FALSE(ScriptRunner::run(driver, c.script, &error));
        EXPECT_EQ(error, c.message);
    }
    // Nothing ran: the script is checked before it plays.
    EXPECT_TRUE(log.empty());
    // Some scripts above open with a valid tap before their bad line, so a count of 0 also proves
    // that the good lines were held back.
    EXPECT_EQ(driver.getFrameCount(), 0);
}

TEST_F(ScriptRunnerTest, LinesMayEndInAComment) {
    std::vector<ScriptRunner::Command> commands;
    std::string error;
    ASSERT_TRUE(ScriptRunner::parse("tap 1 2 # the left one\n  # alone\nwait 0.5\t#tab\n"
                                    "shot level#1.png   # a '#' inside a word stays\n",
                                    &commands, &error))
        << error;
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, ScriptRunner::Command::Kind::Tap);
    EXPECT_EQ(commands[0].from, Vec2(1, 2));
    EXPECT_DOUBLE_EQ(commands[1].seconds, 0.5);
    EXPECT_EQ(commands[2].file, "level#1.png");
    EXPECT_EQ(commands[2].line, 4);
}

TEST_F(ScriptRunnerTest, FailedScreenshotStopsAtItsLine) {
    director->setScreenshotHandler([](const std::string&) { return false; });
    std::string error;
    EXPECT_FALSE(ScriptRunner::run(driver, "shot a.png\ntap 1 1\n", &error));
    EXPECT_EQ(error, "line 1: could not write a.png");
    EXPECT_TRUE(log.empty());
}

TEST_F(ScriptRunnerTest, RunsAFileAndReportsAMissingOne) {
    const std::string path = std::string(HOPHOME_BINARY_DIR) + "/script_runner_test.txt";
    {
        // The inner block closes the stream, so the text is on disk before runFile reads it.
        std::ofstream out(path);
        out << "wait 1\n";
    }
    std::string error;
    EXPECT_TRUE(ScriptRunner::runFile(driver, path, &error)) << error;
    EXPECT_EQ(driver.getFrameCount(), 60);
    // Deleting the file both tidies up and sets up the missing file case that follows.
    std::remove(path.c_str());
    EXPECT_FALSE(ScriptRunner::runFile(driver, path, &error));
    EXPECT_EQ(error, "cannot read script " + path + ": no such file");
}

// Numbers a float point or an int frame count cannot hold, and files that are
// not scripts, are errors before anything runs (a wait of 1e9 seconds once
// wrapped to no wait at all, and a directory ran as an empty script).
TEST_F(ScriptRunnerTest, OutOfRangeNumbersAndNonFilesAreRefused) {
    // At 60 frames a second 86400 s is 5184000 frames, which fits an int, while 1e9 s would be
    // 6e10, which does not. 1e300 fits a double but not a float, so it parses as a number and
    // fails on the coordinate range instead.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"wait 1e9\n", "line 1: a time longer than 86400 seconds: wait 1e9"},
        {"wait 86401\n", "line 1: a time longer than 86400 seconds: wait 86401"},
        {"swipe 1 2 3 4 1e12\n", "line 1: a time longer than 86400 seconds: swipe 1 2 3 4 1e12"},
        {"tap 1e300 2\n", "line 1: a coordinate outside -1000000..1000000: tap 1e300 2"},
        {"swipe 0 0 0 -2e6\n", "line 1: a coordinate outside -1000000..1000000: swipe 0 0 0 -2e6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::string error;
        EXPECT_FALSE(ScriptRunner::run(driver, c.script, &error));
        EXPECT_EQ(error, c.message);
    }
    const std::string dir = std::string(HOPHOME_BINARY_DIR) + "/script_runner_dir";
    const std::string fifo = std::string(HOPHOME_BINARY_DIR) + "/script_runner_fifo";
    ::mkdir(dir.c_str(), 0755);
    ::unlink(fifo.c_str());
    // mkfifo fails if the name exists, hence the unlink before it. The result of mkdir is ignored,
    // since a directory left from an earlier run serves just as well.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {dir, fifo}) {
        std::string error;
        // A plain open of a FIFO for reading waits for a writer, and there is none here, so a
        // runner that opened the path before looking at its type would hang this test.
        EXPECT_FALSE(ScriptRunner::runFile(driver, path, &error));
        EXPECT_EQ(error, "cannot read script " + path + ": not a regular file");
    }
    ::rmdir(dir.c_str());
    ::unlink(fifo.c_str());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(driver.getFrameCount(), 0);
}

}  // namespace
