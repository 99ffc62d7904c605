/*
 * Checks the lookup from small numbers to leaderboard and achievement id strings, and the two
 * senders that depend on it. The first two tests build tables straight from documents held in
 * memory, so they touch neither disk nor singleton. The last test goes the whole way: it writes an
 * enciphered document to a temporary directory, makes that the search path, installs the cipher
 * and then records what the senders emit. All of that must be in place before the singleton is
 * first asked for.
 */
#include "data/la_id_mgr.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/host_command.h"
#include "data/crypt.h"
#include "data/host_link.h"
#include "data/ini.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/message_box.h"

namespace {

CIni documentOf(const std::string& text) {
    CIni doc;
    doc.Load(text.data(), static_cast<int>(text.size()));
    return doc;
}

// Holds a dash inside a value, a repeated id 3, a record without an id and an id 4 without a val;
// the edge cases of the first test rest on these.
const char* const kBoth =
    "Leaderboard {\n"
    "id=1, val=CgkIv-board_1\n"
    "id=2, val=b2\n"
    "}\n"
    "Achievement {\n"
    "id=3, val=first\n"
    "id=3, val=second\n"
    "val=no-id\n"
    "id=4\n"
    "}\n";

TEST(LAIdMgr, LooksUpBothTablesFromTheDocument) {
    const struct {
        const char* name;
        const char* text;
        bool leaderboard;
        int n;
        const char* id;
    } cases[] = {
        {"id with its dash", kBoth, true, 1, "CgkIv-board_1"},
        {"second board", kBoth, true, 2, "b2"},
        {"no such board", kBoth, true, 7, ""},
        {"later record of an id wins", kBoth, false, 3, "second"},
        {"record without id files under 0", kBoth, false, 0, "no-id"},
        {"record without val files empty", kBoth, false, 4, ""},
        {"achievement numbers are not boards", kBoth, true, 3, ""},
        {"only achievements: no boards", "Achievement {\nid=1, val=a1\n}\n", true, 1, ""},
        {"only achievements: they work", "Achievement {\nid=1, val=a1\n}\n", false, 1, "a1"},
        {"empty document", "", false, 1, ""},
    };
    for (const auto& c : cases) {
        const CLAIdMgr table(documentOf(c.text));
        EXPECT_EQ(c.leaderboard ? table.GetLeaderboardId(c.n) : table.GetAchievementId(c.n), c.id)
            << c.name;
    }
}

TEST(LAIdMgr, LoadOfAMissingSectionLeavesTheTableAlone) {
    CIni doc = documentOf(kBoth);
    std::map<int, std::string> table{{9, "kept"}};
    CLAIdMgr::Load(&doc, "leaderboard", table);  // names are case-sensitive
    // A null document is accepted and adds nothing.
    CLAIdMgr::Load(nullptr, "Leaderboard", table);
    EXPECT_EQ(table, (std::map<int, std::string>{{9, "kept"}}));
    CLAIdMgr::Load(&doc, "Leaderboard", table);
    // Load merges into the table: the earlier 9 stays beside the new ids 1 and 2.
    EXPECT_EQ(table.size(), 3u);
}

// The singleton reads the enciphered "la.txt" through the search paths the
// first time it is asked for; the senders use it.
TEST(LAIdMgr, SendersUseTheShippedTableThroughTheHostChannel) {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/hophome_la_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string file = dir + "/la.txt.cpt";
    {
        const std::string text = kBoth;
        Crypt::bf c;
        c.SetKey(Crypt::ResourceKey(), Crypt::kResourceKeyLength);
        std::vector<unsigned char> out(Crypt::bf::GetEncryptLength(static_cast<int>(text.size())));
        int len = 0;
        c.Encrypt(text.data(), static_cast<int>(text.size()), out.data(), len);
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
    auto* files = engine::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({dir});
    Crypt::InstallResourceCipher();
    std::vector<std::pair<std::string, std::string>> sent;
    engine::setMessageBoxSink(
        [&](const std::string& m, const std::string& t) { sent.emplace_back(m, t); });
    HostCommandSender previous = SetHostCommandSender(SendHostCommand);  // as the start-up does

    EXPECT_EQ(CLAIdMgr::Instance()->GetLeaderboardId(1), "CgkIv-board_1");
    // A known board sends its id and the score joined by a comma.
    SubmitScore(1, 1234);
    EnableAchievement(3);
    EnableAchievement(99);
    // An unknown board is still sent, with an empty id before the comma, while the unknown
    // achievement 99 goes out as the bare command without an argument.
    SubmitScore(7, -5);

    SetHostCommandSender(previous);
    // The sink holds a reference to the local vector, so it must be gone before this test returns.
    engine::setMessageBoxSink(nullptr);
    files->setSearchPaths(saved);
    std::remove(file.c_str());
    rmdir(dir.c_str());

    // The literals are split after \x02 because a hex escape takes in all hex digits that follow,
    // and the board id starts with C.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {std::string("submit_score\x01\x02") + "CgkIv-board_1,1234", "@cmd@"},
        {std::string("enable_achievement\x01\x02") + "second", "@cmd@"},
        {"enable_achievement", "@cmd@"},
        {std::string("submit_score\x01\x02") + ",-5", "@cmd@"},
    };
    EXPECT_EQ(sent, expected);
}

}  // namespace
