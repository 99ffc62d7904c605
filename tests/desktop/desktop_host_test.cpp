/*
 * Tests the desktop host at three levels: option parsing, the language and storage defaults drawn
 * from the environment, and one full launch. The launch test is a single ordered story in which
 * the host starts, a backend opens, the game launches, commands go out and the driver steps. Most
 * of its later checks read the host's log file back as lines, so what was sent and what was
 * answered shows up there. It works on process-wide singletons and a directory on disk, so the
 * order of its steps matters.
 */
#include "host/desktop_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/analytics.h"
#include "app/enviroment.h"
#include "app/gdata.h"
#include "app/host_command.h"
#include "data/storage_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "engine/platform/null_backend.h"

namespace {

// Opens the file anew on each call, so it sees only what has been written by then. A file that
// cannot be opened gives an empty list.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Compares whole lines, not parts of them, so an expected line must match down to its escapes and
// its final status number.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

TEST(DesktopHostOptions, TakesItsOwnOptionsAndRefusesBadValues) {
    // A result of 1 means the option was taken, 0 that it is not one of the host's, and -1 that
    // its value is missing or refused. In the last two cases the options must keep their defaults.
    struct Case {
        std::vector<const char*> args;
        int result;
        const char* storage;
        const char* language;
        bool verbose;
    } cases[] = {
        {{"--storage", "/tmp/x"}, 1, "/tmp/x", "", false},
        {{"--language", "pt_BR"}, 1, "", "pt_BR", false},
        {{"--verbose"}, 1, "", "", true},
        {{"--headless"}, 0, "", "", false},
        {{"--storage"}, -1, "", "", false},
        {{"--storage", ""}, -1, "", "", false},
        {{"--language", "../../etc"}, -1, "", "", false},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("hophome")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        DesktopHostOptions options;
        std::string error;
        // Index 0 is the program name, so parsing starts at 1. With "--storage /tmp/x" there are
        // three words and i must end at 2, on the value; with "--verbose" it stays at 1.
        int i = 1;
        const int result =
            DesktopHost::TakeOption(static_cast<int>(argv.size()), argv.data(), i, options, error);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(result, c.result);
        // The error text is set exactly when the result is negative, so an option that is merely
        // not the host's (0) leaves it empty.
        EXPECT_EQ(result < 0, !error.empty());
        EXPECT_EQ(options.storageDir, c.storage);
        EXPECT_EQ(options.language, c.language);
        EXPECT_EQ(options.verbose, c.verbose);
        if (result == 1) {
            EXPECT_EQ(i, static_cast<int>(argv.size()) - 1) << "at its last word";
        }
    }
}

TEST(DesktopHostOptions, LanguageAndStorageFollowTheDesktop) {
    EXPECT_EQ(DesktopHost::LanguageFromLocale("de_DE.UTF-8"), "de");
    EXPECT_EQ(DesktopHost::LanguageFromLocale("C.UTF-8"), "en");
    EXPECT_EQ(DesktopHost::LanguageFromLocale("POSIX"), "en");
    EXPECT_EQ(DesktopHost::LanguageFromLocale(nullptr), "en");
    // The variables are put back as they were, for the tests after this one.
    struct KeptVariable {
        const char* name;
        bool set;
        // A copy, because the pointer from getenv may stop being valid once setenv changes the
        // variable. The separate flag tells an unset variable from an empty one.
        std::string value;
        explicit KeptVariable(const char* n) : name(n), set(std::getenv(n) != nullptr) {
            if (set) value = std::getenv(n);
        }
        ~KeptVariable() {
            if (set) {
                ::setenv(name, value.c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    } xdg("XDG_DATA_HOME"), home("HOME");
    ::setenv("XDG_DATA_HOME", "/data/u", 1);
    EXPECT_EQ(DesktopHost::DefaultStorageDir(), "/data/u/hophome/");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(DesktopHost::DefaultStorageDir(), "/home/u/.local/share/hophome/");
    // Without HOME (or with a relative one) still an absolute directory.
    for (const char* value : {static_cast<const char*>(nullptr), "", "rel"}) {
        if (value) {
            ::setenv("HOME", value, 1);
        } else {
            ::unsetenv("HOME");
        }
        // XDG_DATA_HOME is still unset here, so HOME alone decides the result.
        const std::string dir = DesktopHost::DefaultStorageDir();
        EXPECT_EQ(dir.front(), '/') << dir;
        // 8 is the length of "hophome/", the slash included.
        EXPECT_EQ(dir.substr(dir.size() - 8), "hophome/") << dir;
    }
}

// The program's own sequence: start the host, open a backend, launch, step.
TEST(DesktopHost, LaunchRunsTheStartupTasksAndAnswersCommands) {
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    const std::string base = testing::TempDir() + "hophome_desktop_" + std::to_string(::getpid());
    const std::string storage = base + "/data/hophome";
    std::filesystem::remove_all(base);  // a fresh storage directory, also on a second run
    engine::AudioEngine::getInstance()->setBackend(
        std::make_unique<engine::RecordingAudioBackend>());
    DesktopHostOptions options;
    options.storageDir = storage;
    options.language = "de";
    DesktopHost host(options);
    ASSERT_TRUE(host.Start());
    const std::string self = storage + "/org.hophome.game/";
    EXPECT_EQ(CEnviroment::Instance()->GetSelfStorageDir(), self);
    EXPECT_EQ(CEnviroment::Instance()->GetLanguage(), "de");
    EXPECT_EQ(CEnviroment::Instance()->GetUserID().size(), 16u);
    EXPECT_EQ(host.LogPath(), self + "host.log");

    engine::NullBackend backend;
    ASSERT_TRUE(backend.open());
    ASSERT_TRUE(host.Launch(&backend));
    EXPECT_TRUE(CGData::Instance()->GetFirstPlay()) << "a fresh storage directory: first run";
    EXPECT_TRUE(engine::FileUtils::getInstance()->isDirectoryExist(self + "More"));

    SendHostCommand("review", "");
    SendHostCommand("openstore", "x\ny; rm -rf /");
    Analytics::Page("main");
    // Commands are logged when sent, but their answers appear only once the driver steps.
    EXPECT_FALSE(Contains(Lines(host.LogPath()), "answer message 2 0")) << "answers wait";
    engine::HeadlessDriver driver;
    driver.step(2);

    EXPECT_FALSE(host.ExitRequested());
    SendHostCommand("exit", "");
    // Checked without another step: the exit request takes effect inside the call itself.
    EXPECT_TRUE(host.ExitRequested());

    const auto log = Lines(host.LogPath());
    const std::string request =
        "http://more.hophome.org/more/start.php?app=org.hophome.game&scale=2&os=android"
        "&type=puzzle&version=0";
    EXPECT_TRUE(Contains(log, "@download@ " + request + "," + self + "More/more.zip"));
    // This test never sends this page or hide_ad itself; both come from the launch.
    EXPECT_TRUE(Contains(log, "@analytics_page@ start"));
    EXPECT_TRUE(Contains(log, "@cmd@ hide_ad"));
    EXPECT_TRUE(Contains(log, "@cmd@ review"));
    EXPECT_TRUE(Contains(log, "answer message 2 0"));
    EXPECT_TRUE(Contains(log, "answer download " + request + " 0"));
    // The backslashes are literal text in the log. The newline in the argument is written as the
    // four characters \x0a; left raw, it would split the command into two lines.
    EXPECT_TRUE(Contains(log, "@cmd@ openstore\\x01\\x02x\\x0ay; rm -rf /")) << "one line each";
    EXPECT_TRUE(Contains(log, "@cmd@ exit"));
    EXPECT_EQ(log.back(), "@cmd@ exit");

    // A lost render device comes back: the game's restore step follows the
    // engine's reload.
    struct Restore : CGDataCallBack {
        int calls = 0;
        void OnGlRestoreChanged(bool) override { ++calls; }
    } restore;
    CGData::Instance()->Join(&restore);
    backend.handleDeviceReset();
    // The callback is a local object and the singleton outlives it, so it leaves before the test
    // ends.
    CGData::Instance()->Leave(&restore);
    EXPECT_EQ(restore.calls, 1);

    // The first save makes the next launch a loaded one.
    EXPECT_TRUE(CGStorageData::Instance()->Save());
    EXPECT_TRUE(CGStorageData::Instance()->Load());
    // The scenes end while the backend is still open, and the directory goes last, after the log
    // and the save have been used.
    engine::Director::getInstance()->endAllScenes();
    backend.close();
    std::filesystem::remove_all(base);
}

}  // namespace
