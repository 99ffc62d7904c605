// The drawing order every renderer takes from its queue.
#include "engine/render/render_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/render_command.h"

using namespace engine;

namespace {

// Global z first, visit order among equals, whatever the queue's history:
// a frame already in order, one out of order, and the same queue reused.
TEST(RenderQueueTest, OrdersByGlobalZThenByVisitOrder) {
    const struct {
        const char* what;
        std::vector<float> z;    // one command each, in queueing order
        std::vector<int> drawn;  // the order they come out in
    } cases[] = {
        {"in order", {0, 0, 1, 1, 5}, {0, 1, 2, 3, 4}},
        {"one raised before the rest", {3, 0, 0, 0}, {1, 2, 3, 0}},
        {"equal z keep their visit order", {1, 0, 1, 0, 1, 0}, {1, 3, 5, 0, 2, 4}},
        {"below zero", {0, -1, 2, -1}, {1, 3, 0, 2}},
        {"empty", {}, {}},
    };
    RenderQueue queue;
    for (const auto& c : cases) {
        std::vector<CustomCommand> commands(c.z.size());
        queue.clear();
        for (size_t i = 0; i < commands.size(); ++i) {
            commands[i].init(c.z[i]);
            queue.add(&commands[i]);
        }
        queue.add(nullptr);  // ignored
        queue.sort();
        ASSERT_EQ(queue.size(), c.drawn.size()) << c.what;
        for (size_t i = 0; i < c.drawn.size(); ++i)
            EXPECT_EQ(queue[i], &commands[c.drawn[i]]) << c.what << ", place " << i;
    }
}

}  // namespace
