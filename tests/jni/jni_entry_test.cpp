// The four entry points, called with strings made by a real JVM started in this
// process. The JNI function table of this thread is wrapped so that the test
// sees every conversion and release, and can make one conversion fail the way
// a JVM out of memory does (null, with an exception pending).
#include <gtest/gtest.h>
#include <jni.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "app/download_mgr.h"
#include "app/enviroment.h"
#include "app/message_mgr.h"

extern "C" {
// Declared by hand to match the definitions under test. With C linkage the symbol name carries no
// parameter types, so a changed parameter list would still link and the call would pass the wrong
// arguments; keep both sides in step.
JNIEXPORT void JNICALL Java_org_hophome_game_GameUtils_nativeSetEnviroment(JNIEnv*, jobject,
                                                                           jstring, jstring,
                                                                           jstring, jstring);
JNIEXPORT void JNICALL Java_org_hophome_game_GameRenderer_nativeOnDownloadProgress(JNIEnv*, jobject,
                                                                                   jstring, jint);
JNIEXPORT void JNICALL Java_org_hophome_game_GameRenderer_nativeOnDownloadComplete(JNIEnv*, jobject,
                                                                                   jstring, jint);
JNIEXPORT void JNICALL Java_org_hophome_game_GameRenderer_nativeOnMessage(JNIEnv*, jobject, jint,
                                                                          jint, jstring);
}

namespace {

// Set once by SetUpTestSuite and kept until the process ends.
JavaVM* g_vm = nullptr;
// Belongs to the thread that created the JVM. A JNIEnv is valid only on its own thread, so the
// tests make every call from there.
JNIEnv* g_env = nullptr;

// What the wrapped table saw.
struct JniLog {
    const JNINativeInterface_* real = nullptr;
    // Keyed by the address of the text, not its characters, so two conversions with equal contents
    // stay separate entries.
    std::map<const char*, jstring> outstanding;  // converted, not yet released
    // Counts attempts, so a refused conversion is included although it yields no text to release.
    int gets = 0;
    int releases = 0;
    // GetStringUTFChars is not among the calls JNI permits while an exception is pending, so a
    // conversion tried after a refused one shows up here.
    int callsWithExceptionPending = 0;
    jstring failOn = nullptr;  // this string's conversion fails
} g_log;

const char* JNICALL WrappedGet(JNIEnv* env, jstring s, jboolean* isCopy) {
    if (g_log.real->ExceptionCheck(env)) ++g_log.callsWithExceptionPending;
    ++g_log.gets;
    // Two references to one Java string may differ as handles, so identity is asked of the JVM
    // instead of comparing the jstring values.
    if (g_log.failOn && g_log.real->IsSameObject(env, s, g_log.failOn)) {
        g_log.real->ThrowNew(env, g_log.real->FindClass(env, "java/lang/OutOfMemoryError"),
                             "test: conversion refused");
        return nullptr;
    }
    const char* text = g_log.real->GetStringUTFChars(env, s, isCopy);
    if (text) g_log.outstanding[text] = s;
    return text;
}

void JNICALL WrappedRelease(JNIEnv* env, jstring s, const char* text) {
    ++g_log.releases;
    auto it = g_log.outstanding.find(text);
    if (it != g_log.outstanding.end() && g_log.real->IsSameObject(env, it->second, s)) {
        // Erasing the entry makes a second release of the same text fail the lookup above and be
        // reported.
        g_log.outstanding.erase(it);
    } else {
        ADD_FAILURE() << "released a text that was not converted from that string";
    }
    g_log.real->ReleaseStringUTFChars(env, s, text);
}

// Wraps this thread's JNI table for one scope.
class WrappedJni {
public:
    // Resets the log, then swaps in a copy of the table with two entries replaced, so other JNI
    // calls go straight to the JVM. Scopes must not nest: an inner one would record the outer
    // table as the real one, and the wrappers would then call themselves without end.
    WrappedJni() {
        g_log = JniLog();
        g_log.real = g_env->functions;
        table_ = *g_env->functions;
        table_.GetStringUTFChars = WrappedGet;
        table_.ReleaseStringUTFChars = WrappedRelease;
        g_env->functions = &table_;
    }
    ~WrappedJni() {
        // The original table goes back first, because table_ dies with this object and g_env must
        // not keep pointing at it. The exception left by a refused conversion is then cleared so
        // that it cannot reach the next scope.
        g_env->functions = g_log.real;
        if (g_env->ExceptionCheck()) g_env->ExceptionClear();
    }

private:
    JNINativeInterface_ table_;
};

class JniEntryPoints : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The suite can be set up again in one process, for instance with --gtest_repeat, but a
        // process cannot create a second JVM, so the first is reused.
        if (g_vm) return;
        JavaVMOption options[1];
        options[0].optionString = const_cast<char*>("-Xcheck:jni");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 1;
        args.options = options;
        // An option the JVM does not know makes creation fail instead of being dropped silently,
        // so the tests cannot run without the JNI checks.
        args.ignoreUnrecognized = JNI_FALSE;
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&g_env), &args), JNI_OK);
    }
    void SetUp() override {
        ASSERT_NE(g_env, nullptr);
        // This thread never returns to Java, which is what normally frees local references. The
        // frame gives each test its own set, and TearDown frees them all at once.
        ASSERT_EQ(g_env->PushLocalFrame(32), 0);
    }
    void TearDown() override { g_env->PopLocalFrame(nullptr); }

    jstring J(const char* text) { return g_env->NewStringUTF(text); }
};

// Only builds the path. The process id keeps test runs that share a temp directory apart.
std::string Base() {
    return testing::TempDir() + "hophome_jni_" + std::to_string(::getpid());
}

TEST_F(JniEntryPoints, EnvironmentArrivesWithEveryTextReleased) {
    const std::string base = Base();
    {
        WrappedJni wrapped;
        // "Grüße" arrives in modified UTF-8, which equals UTF-8 here.
        Java_org_hophome_game_GameUtils_nativeSetEnviroment(
            g_env, nullptr, J(base.c_str()), J("org.hophome.test"), J("Grüße-1"), J("de"));
        EXPECT_EQ(g_log.gets, 4);
        EXPECT_EQ(g_log.releases, 4);
        EXPECT_TRUE(g_log.outstanding.empty());
    }
    CEnviroment* env = CEnviroment::Instance();
    EXPECT_EQ(env->GetSelfStorageDir(), base + "/org.hophome.test/");
    EXPECT_EQ(env->GetAppID(), "org.hophome.test");
    EXPECT_EQ(env->GetUserID(), "Grüße-1");
    EXPECT_EQ(env->GetLanguage(), "de");
    struct stat st;
    // The test creates no directory itself, so finding one here shows that the call made it.
    EXPECT_EQ(::stat((base + "/org.hophome.test").c_str(), &st), 0);
    ::rmdir((base + "/org.hophome.test").c_str());
    ::rmdir(base.c_str());
}

TEST_F(JniEntryPoints, NullOrFailedStringLeavesEnvironmentAndReleasesTheOthers) {
    const std::string base = Base();
    // Sets known values before any table is wrapped; each of the eight bad calls below (four
    // positions, null or refused) must leave them as they are.
    Java_org_hophome_game_GameUtils_nativeSetEnviroment(g_env, nullptr, J(base.c_str()),
                                                        J("org.kept"), J("u"), J("en"));
    for (int bad = 0; bad < 4; ++bad) {
        for (bool nullString : {true, false}) {
            WrappedJni wrapped;
            // The package and language differ from the kept ones, so a partial update of either
            // would be seen below.
            jstring s[4] = {J("/x"), J("org.changed"), J("v"), J("fr")};
            if (nullString) {
                s[bad] = nullptr;
            } else {
                // Must come after the WrappedJni constructor, which resets g_log and with it
                // failOn.
                g_log.failOn = s[bad];
            }
            Java_org_hophome_game_GameUtils_nativeSetEnviroment(g_env, nullptr, s[0], s[1], s[2],
                                                                s[3]);
            SCOPED_TRACE(std::to_string(bad) + (nullString ? " null" : " refused"));
            EXPECT_TRUE(g_log.outstanding.empty());
            // The refused attempt is counted in gets but has nothing to release. If the strings
            // are converted in order and the third is refused, gets is 3 and releases must be 2.
            EXPECT_EQ(g_log.gets - (nullString ? 0 : 1), g_log.releases);
            EXPECT_EQ(g_log.callsWithExceptionPending, 0);
            EXPECT_EQ(CEnviroment::Instance()->GetPackageName(), "org.kept");
            EXPECT_EQ(CEnviroment::Instance()->GetLanguage(), "en");
        }
    }
    ::rmdir((base + "/org.kept").c_str());
    ::rmdir(base.c_str());
}

// Both interfaces write to one log, so the order between messages and download reports is checked
// too.
struct Heard final : CMessageNotify, DownloadCallback {
    std::vector<std::string> log;
    bool OnMessageZ(int id, int param, const std::string& text) override {
        log.push_back("message " + std::to_string(id) + " " + std::to_string(param) + " " + text);
        return true;
    }
    void OnDownloadProgress(const std::string& url, int progress) override {
        log.push_back("progress " + url + " " + std::to_string(progress));
    }
    void OnDownloadComplete(const std::string& url, int state) override {
        log.push_back("complete " + url + " " + std::to_string(state));
    }
};

TEST_F(JniEntryPoints, MessagesAndDownloadReportsAreDispatched) {
    Heard heard;
    // Joined for id 2 only, so the message with id 3 below must be missing from the log.
    CMessageMgr::Instance()->Join(&heard, 2);
    CDownloadMgr::Instance()->AddCallBack(&heard, "http://h/more.zip");
    {
        WrappedJni wrapped;
        Java_org_hophome_game_GameRenderer_nativeOnMessage(g_env, nullptr, 2, 1, J("rated"));
        Java_org_hophome_game_GameRenderer_nativeOnMessage(g_env, nullptr, 3, 0, J("not for us"));
        Java_org_hophome_game_GameRenderer_nativeOnDownloadProgress(g_env, nullptr,
                                                                    J("http://h/more.zip"), 55);
        Java_org_hophome_game_GameRenderer_nativeOnDownloadComplete(g_env, nullptr,
                                                                    J("http://h/more.zip"), 0);
        // The state is not passed on as it came: the expected log has 1 for the 0 sent above and 0
        // for this 7.
        Java_org_hophome_game_GameRenderer_nativeOnDownloadComplete(g_env, nullptr,
                                                                    J("http://h/more.zip"), 7);
        // A null string has no effect at all.
        Java_org_hophome_game_GameRenderer_nativeOnMessage(g_env, nullptr, 2, 0, nullptr);
        Java_org_hophome_game_GameRenderer_nativeOnDownloadComplete(g_env, nullptr, nullptr, 0);
        // Five calls carried a string, including the message nobody listens for. The two null
        // calls must not even attempt a conversion.
        EXPECT_EQ(g_log.gets, 5);
        EXPECT_EQ(g_log.releases, 5);
        // A refused conversion neither dispatches nor leaves anything converted.
        jstring refused = J("refused");
        // Set after the counts are checked, because the refused attempt would raise gets to 6.
        g_log.failOn = refused;
        Java_org_hophome_game_GameRenderer_nativeOnMessage(g_env, nullptr, 2, 0, refused);
        EXPECT_TRUE(g_log.outstanding.empty());
    }
    // The listener is a local whose address was given to both managers, so it is taken out of each
    // before it goes out of scope.
    CMessageMgr::Instance()->Leave(&heard);
    CDownloadMgr::Instance()->DelCallBack(&heard);
    EXPECT_EQ(heard.log, (std::vector<std::string>{
                             "message 2 1 rated", "progress http://h/more.zip 55",
                             "complete http://h/more.zip 1", "complete http://h/more.zip 0"}));
}

}  // namespace
