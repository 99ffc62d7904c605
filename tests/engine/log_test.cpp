/*
 * Checks which messages the log lets through and the exact text that reaches a sink. Most tests
 * put a LogCapture in place first, log through the static calls, then compare the collected lines,
 * which have the form "hophome: level: subsystem: message". Level and sink are global to the
 * process, so the capture's destructor has to restore them before the next test. The stderr test
 * takes no capture, because that would replace the very sink it examines.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <thread>

#include "log_capture.h"

namespace {

using engine::Log;

TEST(Log, InfoIsQuietByDefaultAndErrorsAreAlwaysWritten) {
    enginetest::LogCapture capture;
    Log::info("data", "loaded options.dat");
    Log::warning("ui", "fell back to English");
    Log::error("data", "cannot save save.dat: No space left on device");
    // Raising the level in mid-capture affects later calls only; the lines already collected stay.
    // The capture still restores the level from before the test.
    Log::setLevel(Log::Level::Error);
    Log::warning("ui", "dropped");
    Log::error("data", "still written");
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  "hophome: warning: ui: fell back to English",
                  "hophome: error: data: cannot save save.dat: No space left on device",
                  "hophome: error: data: still written",
              }));
}

TEST(Log, VerboseLevelWritesInfo) {
    enginetest::LogCapture capture(Log::Level::Info);
    Log::info("host", "storage /tmp/x");
    EXPECT_EQ(capture.count({"hophome: info: host: storage /tmp/x"}), 1u);
}

TEST(Log, AMessageFromOutsideStaysOneLine) {
    enginetest::LogCapture capture;
    Log::error("res", "refused \"a\nhophome: error: forged\x1b[2J\"");
    ASSERT_EQ(capture.lines().size(), 1u);
    // The newline and the escape character each become '?', while printable characters, quotes
    // included, pass unchanged.
    EXPECT_EQ(capture.lines()[0], "hophome: error: res: refused \"a?hophome: error: forged?[2J\"");
}

TEST(Log, AnEndlessMessageIsCut) {
    enginetest::LogCapture capture;
    Log::warning("res", "refused " + std::string(100000, 'N'));
    ASSERT_EQ(capture.lines().size(), 1u);
    // The message is cut to 1000 characters, "refused " (8) plus 992 of the N's, and "..." is
    // added after that. The prefix does not count towards the limit.
    EXPECT_EQ(capture.lines()[0],
              "hophome: warning: res: refused " + std::string(992, 'N') + "...");
}

TEST(Log, TheDefaultSinkIsStderr) {
    testing::internal::CaptureStderr();
    Log::error("data", "cannot read save.dat: not a regular file");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "hophome: error: data: cannot read save.dat: not a regular file\n");
}

TEST(Log, LinesFromManyThreadsStayWhole) {
    enginetest::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) Log::warning("res", "thread " + std::to_string(t));
        });
    for (auto& th : threads) th.join();
    // Read only after the joins, so the 4 x 200 lines are all in.
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 800u);
    // rfind with position 0 can match only at the start, so this tests the prefix; a line broken
    // up by another thread would fail it.
    for (const auto& l : lines) EXPECT_EQ(l.rfind("hophome: warning: res: thread ", 0), 0u) << l;
}

}  // namespace
