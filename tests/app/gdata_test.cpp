/*
 * Checks which CGData setters tell the joined observers, and in what order. One test drives the
 * process-wide CGData through its setters and compares what the observers heard with the expected
 * sequence.
 */
#include "app/gdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Joined for exactly its own lifetime, so CGData is never left with a pointer to a dead observer.
struct Observer : CGDataCallBack {
    std::vector<std::string> heard;
    Observer() { CGData::Instance()->Join(this); }
    ~Observer() override { CGData::Instance()->Leave(this); }
    void OnFirstPlayChanged(int v) override { heard.push_back("first " + std::to_string(v)); }
    void OnEnterBackGroundChanged(bool v) override { heard.push_back("bg " + std::to_string(v)); }
    void OnGlRestoreChanged(bool v) override { heard.push_back("gl " + std::to_string(v)); }
    void OnModeChanged(int v) override { heard.push_back("mode " + std::to_string(v)); }
};

TEST(CGData, NotifyingSettersReachEachObserverOnceInJoinOrder) {
    std::vector<std::string> order;
    struct Named : CGDataCallBack {
        std::vector<std::string>* order;
        std::string name;
        void OnModeChanged(int) override { order->push_back(name); }
    } a, b;
    a.order = b.order = &order;
    a.name = "a";
    b.name = "b";
    CGData* data = CGData::Instance();
    data->Join(&b);
    data->Join(&a);
    // A second Join of b adds nothing: b hears each mode change once, keeps its first place, and a
    // single Leave takes it out.
    data->Join(&b);
    Observer all;
    data->SetMode(2);
    // Setting the same value again still notifies, so "mode 2" is heard twice.
    data->SetMode(2);
    // The round and the game record are stored without any notification, so neither appears in the
    // heard list.
    data->SetRound(7);
    data->SetGameRecord(GameRecord(true, 12, 40));
    data->SetFirstPlay(true);
    data->SetEnterBackGround(true);
    data->SetEnterBackGround(false);
    // Each restore flips this flag, and its starting value depends on what ran before, so the
    // expected texts are built from it.
    const bool gl = data->GetGlRestore();
    data->OnGraphicsRestored();
    data->OnGraphicsRestored();
    data->Leave(&a);
    data->Leave(&b);
    data->Leave(&a);  // no longer joined: ignored
    data->SetMode(1);

    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "b", "a"}));
    const std::string g1 = "gl " + std::to_string(!gl), g2 = "gl " + std::to_string(gl);
    EXPECT_EQ(all.heard, (std::vector<std::string>{"mode 2", "mode 2", "first 1", "bg 1", "bg 0",
                                                   g1, g2, "mode 1"}));
    EXPECT_EQ(data->GetRound(), 7);
    EXPECT_EQ(data->GetGameRecord(), GameRecord(true, 12, 40));
    EXPECT_EQ(data->GetMode(), 1);
    EXPECT_TRUE(data->GetFirstPlay());
}

}  // namespace
