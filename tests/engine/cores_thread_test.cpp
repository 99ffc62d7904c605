// Helper threads placed off their creator's processor; their own program,
// which the test command also runs under ThreadSanitizer.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <thread>

#include "engine/core/cores.h"

namespace {

// What a helper sees of itself while it runs.
struct Seen {
    cpu_set_t mask;
    bool ran = false;
};

TEST(HelperThread, RunsItsWorkOnTheProcessorsLeftToItAndJoins) {
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
    const int usable = CPU_COUNT(&process);
    ASSERT_EQ(static_cast<unsigned>(usable), engine::usableCores());
    Seen seen;
    std::thread helper = engine::startHelperThread([&seen] {
        sched_getaffinity(0, sizeof seen.mask, &seen.mask);
        seen.ran = true;
    });
    ASSERT_TRUE(helper.joinable());
    helper.join();
    ASSERT_TRUE(seen.ran);
    // The one processor left out is the creator's; alone it is kept.
    EXPECT_EQ(CPU_COUNT(&seen.mask), usable > 1 ? usable - 1 : usable);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &seen.mask)) {
            EXPECT_TRUE(CPU_ISSET(cpu, &process)) << cpu;
        }
    }
}

// Several at once, as a decode of many pictures starts them: each runs once.
TEST(HelperThread, ManyHelpersEachRunOnce) {
    std::atomic<int> runs{0};
    std::thread helpers[4];
    for (std::thread& h : helpers) h = engine::startHelperThread([&runs] { ++runs; });
    for (std::thread& h : helpers) h.join();
    EXPECT_EQ(runs.load(), 4);
}

}  // namespace
