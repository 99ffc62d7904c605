#include "app/host_command.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/message_box.h"

namespace {

struct Sent {
    std::vector<std::pair<std::string, std::string>> calls;  // (message, title)
    Sent() {
        engine::setMessageBoxSink(
            [this](const std::string& m, const std::string& t) { calls.emplace_back(m, t); });
    }
    ~Sent() { engine::setMessageBoxSink(nullptr); }
};

TEST(SendHostCommand, FramesParamWithSeparatorBytesAndBareNameWithout) {
    struct Case {
        const char* command;
        std::string param;
        std::string expected;
    } cases[] = {
        {"exit", "", "exit"},
        {"review", "", "review"},
        {"submit_score", "board-1,1234", std::string("submit_score\x01\x02") + "board-1,1234"},
        {"openstore", "market://x?id=a&b", std::string("openstore\x01\x02") + "market://x?id=a&b"},
    };
    for (const auto& c : cases) {
        Sent sent;
        SendHostCommand(c.command, c.param);
        ASSERT_EQ(sent.calls.size(), 1u) << c.command;
        EXPECT_EQ(sent.calls[0].first, c.expected) << c.command;
        EXPECT_EQ(sent.calls[0].second, "@cmd@");
    }
}

TEST(SendHostCommand, WithoutSinkIsDropped) {
    engine::setMessageBoxSink(nullptr);
    SendHostCommand("exit", "");  // must not crash
}

}  // namespace
