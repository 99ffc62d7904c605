/*
 * Checks the layer between the game and its Android host: the environment the host supplies, the
 * query and messages sent to it, and the messages it sends back. CEnviroment tests feed in
 * directories, names and window sizes and read back the paths and scale factors; BuildHostQuery
 * then draws on that same state. Outgoing calls are caught by HostRecorder, while incoming ones
 * pass through CMessageMgr to its listeners. All of these objects are shared by the process, so
 * tests put back what they change.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "../support/kept_state.h"
#include "app/ad_ctrl_proxy.h"
#include "app/analytics.h"
#include "app/enviroment.h"
#include "app/host_query.h"
#include "app/message_mgr.h"
#include "app/native_bridge.h"
#include "engine/platform/file_utils.h"
#include "host_recorder.h"

namespace {

// Only builds the name; the directory itself is made by Init. The process id keeps test processes
// running at the same time apart, and there is no closing slash, which the first Init case relies
// on.
std::string TempDir(const char* tag) {
    std::string dir = testing::TempDir() + "hophome_" + tag + "_" + std::to_string(::getpid());
    return dir;
}

std::string Cwd() {
    char buffer[4096];
    return std::string(::getcwd(buffer, sizeof buffer) ? buffer : "") + "/";
}

// Follows symbolic links, and answers false for a missing path as well as for a plain file.
bool IsDir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(CEnviroment, InitNormalisesTheStorageDirectoryAndMakesBothDirectories) {
    // Init and SetScreenSize change process-wide state; these two objects put the environment and
    // the search paths back when the test ends.
    const kept::Environment environment;
    const kept::SearchPaths keptPaths;
    const std::string base = TempDir("env");
    struct Case {
        std::string dir;
        std::string storedDir;
        std::string selfDir;
    } cases[] = {
        {base, base + "/", base + "/com.x.game/"},
        {base + "/", base + "/", base + "/com.x.game/"},
        // Relative directories are taken against the working directory,
        // where the private one (the package's folder) then lies as well.
        {"", "", Cwd() + "com.x.game/"},
        {"rel-store", Cwd() + "rel-store/", Cwd() + "rel-store/com.x.game/"},
    };
    for (const auto& c : cases) {
        CEnviroment::Instance()->Init(c.dir.c_str(), "com.x.game", "user-7", "com.x.game", "de");
        EXPECT_EQ(CEnviroment::Instance()->GetExternalStorageDir(), c.storedDir) << c.dir;
        EXPECT_EQ(CEnviroment::Instance()->GetSelfStorageDir(), c.selfDir) << c.dir;
    }
    // Made by the relative cases in the working directory.
    ::rmdir("com.x.game");
    ::rmdir("rel-store/com.x.game");
    ::rmdir("rel-store");
    // The test never makes this directory itself, so finding it shows that Init did.
    EXPECT_TRUE(IsDir(base + "/com.x.game"));
    EXPECT_EQ(CEnviroment::Instance()->GetPackageName(), "com.x.game");
    EXPECT_EQ(CEnviroment::Instance()->GetAppID(), "com.x.game");
    EXPECT_EQ(CEnviroment::Instance()->GetUserID(), "user-7");
    EXPECT_EQ(CEnviroment::Instance()->GetLanguage(), "de");
    ::rmdir((base + "/com.x.game").c_str());
    ::rmdir(base.c_str());
}

TEST(CEnviroment, WithoutStorageDirectoryOrPackageThereIsNoStorage) {
    const kept::Environment environment;
    const kept::SearchPaths keptPaths;
    // Neither text: the private directory is unknown, not "/" (which would
    // put the save file at "/save.dat").
    CEnviroment::Instance()->Init("", "", "u", "", "en");
    EXPECT_FALSE(CEnviroment::Instance()->HasStorage());
    EXPECT_EQ(CEnviroment::Instance()->GetSelfStorageDir(), "");
    // Null texts are taken like empty ones and also leave the game without storage.
    CEnviroment::Instance()->Init(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(CEnviroment::Instance()->HasStorage());
    const std::string base = TempDir("known");
    CEnviroment::Instance()->Init(base.c_str(), "org.k", "u", "org.k", "en");
    // The lack of storage is not final: a later Init with a directory and a package brings it
    // back.
    EXPECT_TRUE(CEnviroment::Instance()->HasStorage());
    EXPECT_EQ(CEnviroment::Instance()->GetSelfStorageDir(), base + "/org.k/");
    ::rmdir((base + "/org.k").c_str());
    ::rmdir(base.c_str());
}

TEST(CEnviroment, SetScreenSizeCorrectsOnlyTheStretchedAxis) {
    const kept::Environment environment;
    const kept::SearchPaths keptPaths;
    // The factors follow from width / height against 800 / 1280 = 0.625. 720 / 1280 is 0.5625,
    // narrower, so Y becomes 0.5625 / 0.625 = 0.9; 1536 / 2048 is 0.75, wider, so X becomes 0.625
    // / 0.75, about 0.833. An exact match counts as the Y case, with factor 1.
    struct Case {
        int w, h;
        bool xAxis;  // which factor the ratio recomputes
        float factor;
    } cases[] = {
        {720, 1280, false, 0.9f},
        {1536, 2048, true, 0.625f / 0.75f},
        {800, 1280, false, 1.0f},
    };
    CEnviroment* env = CEnviroment::Instance();
    for (const auto& c : cases) {
        // The axis that is not recomputed keeps its value from the call before and is not set back
        // to 1, so the result depends on the order of calls. In the third case X still holds the
        // 0.833 of the second.
        const float otherBefore = c.xAxis ? env->GetScaleY() : env->GetScaleX();
        env->SetScreenSize(c.w, c.h);
        const float got = c.xAxis ? env->GetScaleX() : env->GetScaleY();
        const float other = c.xAxis ? env->GetScaleY() : env->GetScaleX();
        EXPECT_NEAR(got, c.factor, 1e-6) << c.w << "x" << c.h;
        EXPECT_EQ(other, otherBefore) << c.w << "x" << c.h;
        EXPECT_EQ(env->GetScale(), 2);
        EXPECT_EQ(env->GetResourcePath(), "Resources/");
    }
    EXPECT_TRUE(env->IsXLargeScreen());
    env->SetScreenSize(640, 1136);
    EXPECT_TRUE(env->IsXLargeScreen()) << "extra-large is never reset";
    const auto paths = engine::FileUtils::getInstance()->getSearchPaths();
    ASSERT_FALSE(paths.empty());
    // The resource directory is expected at the end of the search paths, so paths before it are
    // tried first.
    EXPECT_EQ(paths.back(), "Resources/");
}

TEST(CEnviroment, WindowWithoutAreaKeepsTheFactors) {
    const kept::Environment environment;
    const kept::SearchPaths keptPaths;
    CEnviroment* env = CEnviroment::Instance();
    env->SetScreenSize(720, 1280);
    const float x = env->GetScaleX();
    // With a zero side, width / height would be 0, infinite or not a number, and a factor made
    // from it would spoil the layout. Such sizes are ignored, and the 0.9 from 720 x 1280 stays.
    for (auto size : {std::pair<int, int>{0, 0}, {0, 1280}, {720, 0}}) {
        env->SetScreenSize(size.first, size.second);
        EXPECT_EQ(env->GetScaleX(), x);
        EXPECT_NEAR(env->GetScaleY(), 0.9f, 1e-6);
    }
}

TEST(NativeSetEnviroment, AnyMissingTextLeavesTheEnvironmentAsItWas) {
    const kept::Environment environment;
    const std::string base = TempDir("native");
    NativeSetEnviroment(base.c_str(), "org.a", "u1", "fr");
    // Differs from the first call in all four texts, so a call that was only partly applied would
    // show in the getters below.
    const char* full[4] = {"/elsewhere", "org.b", "u2", "it"};
    // Each turn sets one text to null and leaves the other three valid, so every position is tried
    // alone.
    for (int missing = 0; missing < 4; ++missing) {
        const char* t[4] = {full[0], full[1], full[2], full[3]};
        t[missing] = nullptr;
        NativeSetEnviroment(t[0], t[1], t[2], t[3]);
        EXPECT_EQ(CEnviroment::Instance()->GetSelfStorageDir(), base + "/org.a/") << missing;
        EXPECT_EQ(CEnviroment::Instance()->GetUserID(), "u1") << missing;
        EXPECT_EQ(CEnviroment::Instance()->GetLanguage(), "fr") << missing;
    }
    ::rmdir((base + "/org.a").c_str());
    ::rmdir(base.c_str());
}

TEST(BuildHostQuery, NamesPackageScaleOsAndType) {
    const kept::Environment environment;
    const kept::SearchPaths keptPaths;
    // With an empty directory the package folder is made in the working directory, which is why
    // the test removes it at the end.
    CEnviroment::Instance()->Init("", "com.x.y", "u", "com.x.y", "en");
    CEnviroment::Instance()->SetScreenSize(720, 1280);
    EXPECT_EQ(BuildHostQuery(), "app=com.x.y&scale=2&os=android&type=puzzle");
    // A package name from the host cannot add keys to the query.
    CEnviroment::Instance()->Init("", "a&os=ios b", "u", "a&os=ios b", "en");
    // The '&', '=' and space of the package name become %26, %3D and %20, so the host still reads
    // four keys.
    EXPECT_EQ(BuildHostQuery(), "app=a%26os%3Dios%20b&scale=2&os=android&type=puzzle");
    ::rmdir("com.x.y");
    ::rmdir("a&os=ios b");
}

TEST(HostSenders, AdvertsAndAnalyticsTravelUnderTheirTags) {
    HostRecorder host;
    AdCtrlProxy::Instance()->Enable(true);
    AdCtrlProxy::Instance()->Enable(false);
    AdCtrlProxy::Instance()->ShowFullAD();
    Analytics::Page("mode");
    // The fields are joined with commas and a comma inside the last one is not escaped, so the
    // host receives "Play,Win,Easy,3". Numbers are written in decimal.
    Analytics::Event("Play", "Win", "Easy,3");
    Analytics::Event("StartGame", 4, "ref");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"@cmd@", "show_ad"},
        {"@cmd@", "hide_ad"},
        {"@cmd@", "show_fullad"},
        {"@analytics_page@", "mode"},
        {"@analytics_event@", "Play,Win,Easy,3"},
        {"@analytics_event@", "StartGame,4,ref"},
    };
    // Comparing the whole list also fixes the order and rules out extra messages.
    EXPECT_EQ(host.calls, expected);
}

// Notes each id it hears; returning true from OnMessageZ ends the delivery, so listeners further
// on do not get that message.
struct Listener final : CMessageNotify {
    bool handles;
    std::vector<int> heard;
    CMessageNotify* leaveOnCall = nullptr;
    explicit Listener(bool h) : handles(h) {}
    bool OnMessageZ(int id, int, const std::string&) override {
        heard.push_back(id);
        // Runs while the manager is still delivering, so the manager has to cope with its list
        // changing under it.
        if (leaveOnCall) CMessageMgr::Instance()->Leave(leaveOnCall);
        return handles;
    }
};

TEST(CMessageMgr, DeliversByIdInAddressOrderUntilHandled) {
    // Listeners in one array so that their address order is their index order.
    Listener l[3] = {Listener(false), Listener(true), Listener(false)};
    CMessageMgr* mgr = CMessageMgr::Instance();
    // Only these listeners: one joined elsewhere in the process (the scene
    // manager takes message 2) is out for the test and back afterwards.
    const std::map<CMessageNotify*, int> others = mgr->Listeners();
    for (const auto& other : others) mgr->Leave(other.first);
    mgr->Join(&l[0], 0);  // hears everything
    mgr->Join(&l[1], 2);
    // Joining again does not replace the id, so message 5 passes this listener by.
    mgr->Join(&l[1], 5);  // keeps id 2
    mgr->Join(&l[2], 0);

    mgr->DispatchMessage(2, 0, "");  // l0, then l1 handles it: l2 never hears it
    mgr->DispatchMessage(5, 0, "");  // l1 did not join for 5
    mgr->DispatchMessage(7, 1, "x");
    EXPECT_EQ(l[0].heard, (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(l[1].heard, (std::vector<int>{2}));
    EXPECT_EQ(l[2].heard, (std::vector<int>{5, 7}));

    // A listener may make another one leave during its call.
    l[0].leaveOnCall = &l[2];
    // The first listener removes the third before its turn comes, so 9 never reaches it; the
    // second listens for 2 only.
    mgr->DispatchMessage(9, 0, "");
    EXPECT_EQ(l[2].heard, (std::vector<int>{5, 7}));

    Listener stranger(true);
    mgr->Leave(&stranger);  // never joined: ignored
    // The array lives on the stack, so each listener has to leave before the test returns. It also
    // sets up the next two calls, which find nobody joined.
    for (auto& x : l) mgr->Leave(&x);
    NativeOnMessage(2, 0, "after");  // no listener: dropped
    // A null text from the host must be accepted too, even when there is no one to hear it.
    NativeOnMessage(2, 0, nullptr);
    EXPECT_EQ(l[1].heard.size(), 1u);
    // Restores each listener under its former id, so the scene manager gets message 2 again in
    // later tests.
    for (const auto& other : others) mgr->Join(other.first, other.second);
}

}  // namespace
