#include "host/desktop_host.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "app/enviroment.h"
#include "app/scene_mgr.h"
#include "app/game_app.h"
#include "app/native_bridge.h"
#include "data/crypt.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/platform/backend.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/message_box.h"
#include "host/showcase_source.h"

namespace {

// With --clock every reading of the game's clock gives this time, so the
// choices seeded from it (the start screen's first page and featured game)
// come out the same in every run.
constexpr long long kMaxClock = 4102444800LL;  // 2100-01-01
std::time_t g_fixedClock = 0;
std::time_t FixedClock() {
    return g_fixedClock;
}

// One log line per command: bytes that could break the line or the terminal
// (control bytes, the separator 0x01 0x02 of a parameter) are written as \xNN.
std::string Printable(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '\\') {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A random identifier made on the first run and kept in the storage directory,
// so the desktop's user id is stable and says nothing about the person.
std::string UserId(const std::string& dir) {
    const std::string path = dir + "user.id";
    std::string id;
    std::ifstream(path) >> id;
    if (id.size() == 16) return id;
    std::random_device random;
    static const char kHex[] = "0123456789abcdef";
    id.clear();
    for (int i = 0; i < 16; ++i) id += kHex[random() & 15];
    std::ofstream(path) << id << "\n";
    return id;
}

}  // namespace

const char* DesktopHost::Usage() {
    return "       [--storage DIR] [--language CODE] [--showcase DIR] [--clock SECONDS] [--verbose]\n";
}

const char* DesktopHost::Help() {
    return "  --storage DIR        where progress and options are saved\n"
           "                       (default $XDG_DATA_HOME/hophome/ or ~/.local/share/hophome/)\n"
           "  --language CODE      the game's language (default: from LANG)\n"
           "  --showcase DIR       serve the showcase downloads from DIR\n"
           "  --clock SECONDS      the game's clock stands at SECONDS since 1970 (the start\n"
           "                       screen's choices are then the same in every run)\n"
           "  --verbose            print the host's commands and the game's info lines\n";
}

int DesktopHost::TakeOption(int argc, char** argv, int& i, DesktopHostOptions& options,
                            std::string& error) {
    const std::string option = argv[i];
    if (option == "--verbose") {
        options.verbose = true;
        return 1;
    }
    if (option != "--storage" && option != "--language" && option != "--showcase" &&
        option != "--clock")
        return 0;
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = option + " needs a value";
        return -1;
    }
    const std::string value = argv[++i];
    if (option == "--storage") {
        options.storageDir = value;
        return 1;
    }
    if (option == "--showcase") {
        options.showcaseDir = value;
        return 1;
    }
    if (option == "--clock") {
        char* end = nullptr;
        errno = 0;
        const long long seconds = std::strtoll(value.c_str(), &end, 10);
        if (!std::isdigit(static_cast<unsigned char>(value[0])) || *end != '\0' || errno != 0 ||
            seconds > kMaxClock) {
            error = "bad --clock '" + value + "' (seconds since 1970, 0 to " +
                    std::to_string(kMaxClock) + ")";
            return -1;
        }
        options.clock = seconds;
        return 1;
    }
    // A language code names dictionary files: letters, digits, '-' and '_' only.
    for (unsigned char c : value) {
        if (!std::isalnum(c) && c != '-' && c != '_') {
            error = "bad language code '" + value + "'";
            return -1;
        }
    }
    options.language = value;
    return 1;
}

std::string DesktopHost::DefaultStorageDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/hophome/";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/hophome/";
    // Without HOME the account's home directory from the user database, and
    // failing that a folder in the working directory, always absolute.
    if (const passwd* user = ::getpwuid(::getuid()))
        if (user->pw_dir && user->pw_dir[0] == '/')
            return std::string(user->pw_dir) + "/.local/share/hophome/";
    return engine::FileUtils::absolutePath("hophome/");
}

std::string DesktopHost::LanguageFromLocale(const char* locale) {
    std::string language;
    for (const char* p = locale ? locale : ""; *p && std::isalpha(static_cast<unsigned char>(*p));
         ++p)
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    if (language.empty() || language == "c" || language == "posix") return "en";
    return language;
}

void DesktopHost::Preload() {
    Crypt::InstallResourceCipher();
    CSceneMgr::Preload();
}

DesktopHost::DesktopHost(DesktopHostOptions options) : options_(std::move(options)) {}

DesktopHost::~DesktopHost() {
    engine::setMessageBoxSink(nullptr);
    if (frameHook_) engine::Director::getInstance()->removeFrameStartHook(frameHook_);
    if (log_) std::fclose(log_);
    if (options_.clock >= 0) CSceneMgr::SetClock(nullptr);
}

std::string DesktopHost::LogPath() const {
    return CEnviroment::Instance()->GetSelfStorageDir() + "host.log";
}

bool DesktopHost::Start() {
    // Both folders absolute from the start: the game reads its files through
    // the search paths, which never hold the working directory.
    storageDir_ = engine::FileUtils::absolutePath(
        options_.storageDir.empty() ? DefaultStorageDir() : options_.storageDir);
    if (storageDir_.back() != '/') storageDir_ += '/';
    options_.showcaseDir = engine::FileUtils::absolutePath(options_.showcaseDir);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->createDirectory(storageDir_ + kPackageName)) {
        std::fprintf(stderr, "hophome: cannot make the storage directory %s\n",
                     storageDir_.c_str());
        return false;
    }
    // --verbose also lets the game's info lines through to stderr.
    if (options_.verbose) engine::Log::setLevel(engine::Log::Level::Info);
    language_ =
        options_.language.empty() ? LanguageFromLocale(std::getenv("LANG")) : options_.language;
    const std::string self = storageDir_ + kPackageName + "/";
    const std::string user = UserId(self);
    NativeSetEnviroment(storageDir_.c_str(), kPackageName, user.c_str(), language_.c_str());
    // The desktop plays with a keyboard, in a window or headless.
    CEnviroment::Instance()->SetKeyboard(true);
    // The game writes its options file into the engine's writable directory.
    files->setWritablePath(self);
    Crypt::InstallResourceCipher();
    log_ = std::fopen(LogPath().c_str(), "a");
    engine::setMessageBoxSink([this](const std::string& message, const std::string& title) {
        OnHostCommand(message, title);
    });
    frameHook_ = engine::Director::getInstance()->addFrameStartHook([this] { DeliverAnswers(); });
    return true;
}

bool DesktopHost::Launch(engine::Backend* backend) {
    if (backend) backend->setDeviceResetHook([] { GameApp::Instance()->OnDeviceReset(); });
    if (options_.clock >= 0) {
        g_fixedClock = static_cast<std::time_t>(options_.clock);
        CSceneMgr::SetClock(FixedClock);
    }
    return GameApp::Instance()->applicationDidFinishLaunching();
}

void DesktopHost::EnterBackground() {
    GameApp::Instance()->applicationDidEnterBackground();
}
void DesktopHost::EnterForeground() {
    GameApp::Instance()->applicationWillEnterForeground();
}

void DesktopHost::Log(const std::string& line) {
    if (log_) {
        std::fprintf(log_, "%s\n", line.c_str());
        std::fflush(log_);
    }
    // Flushed at once: piped into a file beside stderr's log lines, a command
    // would otherwise show up long after the lines around it.
    if (options_.verbose) {
        std::printf("host: %s\n", line.c_str());
        std::fflush(stdout);
    }
}

void DesktopHost::OnHostCommand(const std::string& message, const std::string& title) {
    Log(title + " " + Printable(message));
    if (title == "@cmd@") {
        const std::string command = message.substr(0, message.find("\x01\x02"));
        if (command == "exit") exitRequested_ = true;
        if (command == "review") messages_.emplace_back(2, 0);
    } else if (title == "@download@") {
        // The payload is address "," path. Answered after the frame: from the
        // showcase folder when one is configured, else as not done.
        downloads_.push_back(message.substr(0, message.find(',')));
    }
}

void DesktopHost::DeliverAnswers() {
    std::vector<std::pair<int, int>> messages;
    messages.swap(messages_);
    std::vector<std::string> downloads;
    downloads.swap(downloads_);
    for (const auto& m : messages) {
        Log("answer message " + std::to_string(m.first) + " " + std::to_string(m.second));
        NativeOnMessage(m.first, m.second, "");
    }
    for (const auto& url : downloads) {
        if (!options_.showcaseDir.empty()) {
            std::string error;
            const int result =
                ShowcaseSource(options_.showcaseDir,
                               CEnviroment::Instance()->GetSelfStorageDir() + "More/")
                    .Answer(url, &error);
            Log("answer download " + Printable(url) + " " + std::to_string(result) +
                (error.empty() ? "" : " (" + Printable(error) + ")"));
            continue;
        }
        Log("answer download " + Printable(url) + " 0");
        NativeOnDownloadComplete(url.c_str(), 0);
    }
}
