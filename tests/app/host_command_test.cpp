#include "app/host_command.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/enviroment.h"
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
    std::vector<std::pair<std::string, std::string>> earlier;
    {
        Sent first;
        SendHostCommand("review", "");
        earlier = first.calls;
    }  // the sink is removed here
    SendHostCommand("exit", "");
    // Dropped: neither the removed sink nor the next one hears it later.
    Sent next;
    SendHostCommand("show_leaderboard", "");
    EXPECT_EQ(earlier, (std::vector<std::pair<std::string, std::string>>{{"review", "@cmd@"}}));
    EXPECT_EQ(next.calls,
              (std::vector<std::pair<std::string, std::string>>{{"show_leaderboard", "@cmd@"}}));
}

}  // namespace

// Appids from a downloaded showcase reach host commands and analytics labels
// only as reverse-DNS names.
TEST(AppIdTest, OnlyReverseDnsNamesPass) {
    const struct {
        std::string id;
        bool ok;
    } cases[] = {
        {"org.hophome.game", true},
        {"com.example.Game_2-x", true},
        {"", false},
        {"1game.org", false},
        {"org.game\x01\x02openstore", false},
        {"org.game evil", false},
        {"org/../../x", false},
        {"org.g\xc3\xa4me", false},
        {std::string(129, 'a'), false},
        {std::string(128, 'a'), true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAppId(c.id), c.ok) << c.id;
}

// The host's language names resource files: anything but a short code of
// letters, '-' and '_' becomes English (with a line), so it cannot walk out
// of the resource tree.
TEST(LanguageTest, OnlyShortLetterCodesPass) {
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"de", "de"},
        {"pt-BR", "pt-BR"},
        {"zh_Hant", "zh_Hant"},
        {"", ""},
        {"../../etc/x", "en"},
        {"de\n", "en"},
        {"d e", "en"},
        {"-de", "en"},
        {"abcdefghijklmnop", "en"},
        {"ru\xd0\xb0", "en"},
    };
    for (const auto& c : cases) EXPECT_EQ(CEnviroment::SafeLanguage(c.given), c.kept) << c.given;
}
