// The program asks for the start screen's pictures before its backend opens
// (DesktopHost::Preload), so they decode while the backend and the game set
// up. Launched that way or without the early request, the game must come up
// the same: the same first screen, the same refusal of a missing or damaged
// file, the same log lines about those files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/kept_state.h"
#include "app/enviroment.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "engine/platform/null_backend.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "host/desktop_host.h"
#include "ui/error_scene.h"
#include "ui/start_scene.h"

namespace {

namespace fs = std::filesystem;

const std::string kShipped = std::string(HOPHOME_BINARY_DIR) + "/Resources";

struct Outcome {
    std::string scene;  // "start", or "error: " and the file it names
    size_t icons = 0;
    bool background = false;         // the start screen's background has its picture
    bool sheet = false;              // the sheet's frames are in the cache
    std::vector<std::string> lines;  // log lines about the start screen's files
};

bool operator==(const Outcome& a, const Outcome& b) {
    return a.scene == b.scene && a.icons == b.icons && a.background == b.background &&
           a.sheet == b.sheet && a.lines == b.lines;
}

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << o.scene << ", " << o.icons << " icons, background " << o.background << ", sheet "
        << o.sheet << ", lines:";
    for (const auto& l : o.lines) out << " [" << l << "]";
    return out;
}

class Preload : public testing::Test {
protected:
    void SetUp() override {
        base_ = testing::TempDir() + "hophome_preload_" + std::to_string(::getpid());
        fs::remove_all(base_);
        fs::create_directories(base_);
        cwd_ = fs::current_path();
        engine::AudioEngine::getInstance()->setBackend(
            std::make_unique<engine::RecordingAudioBackend>());
    }
    void TearDown() override {
        fs::current_path(cwd_);
        fs::remove_all(base_);
    }

    // A copy of the shipped resources, with change applied to it.
    std::string Tree(const std::string& name, void (*change)(const std::string& dir)) {
        const std::string dir = base_ + "/" + name;
        fs::create_directories(dir);
        fs::copy(kShipped, dir, fs::copy_options::recursive);
        if (change) change(dir);
        return dir;
    }

    // The program's sequence on resources: the early request when early is
    // set, then the host's start, a backend, the launch and one frame.
    Outcome Launch(const std::string& resources, bool early) {
        Outcome outcome;
        engine::FileUtils::getInstance()->setSearchPaths({resources});
        std::vector<std::string> lines;
        engine::Log::Sink before = engine::Log::setSink(
            [&lines](engine::Log::Level, const std::string&, const std::string& message) {
                if (message.find("start_") != std::string::npos ||
                    message.find("startitems") != std::string::npos)
                    lines.push_back(message);
            });
        engine::TextureCache* cache = engine::TextureCache::getInstance();
        if (early) {
            DesktopHost::Preload();
            // Asked for before there is any device or scene.
            requestedEarly_ = cache->getPendingAsyncCount();
            EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
        }
        DesktopHostOptions options;
        options.storageDir = base_ + "/storage";
        options.language = "en";
        {
            DesktopHost host(options);
            EXPECT_TRUE(host.Start());
            engine::NullBackend backend;
            EXPECT_TRUE(backend.open());
            EXPECT_TRUE(host.Launch(&backend));
            engine::Scene* running = engine::Director::getInstance()->getRunningScene();
            if (auto* start = dynamic_cast<CStartScene*>(running)) {
                outcome.scene = "start";
                outcome.icons = start->GetIcons().size();
                outcome.background = start->GetBackground() &&
                                     start->GetBackground()->getTexture() ==
                                         cache->getTextureForKey("start_background.jpg.cpt");
                outcome.sheet =
                    engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(
                        "start_game.plist.cpt");
            } else if (auto* error = dynamic_cast<CErrorScene*>(running)) {
                outcome.scene = "error: " + error->GetFile();
            }
            engine::HeadlessDriver driver;
            driver.step(1);
            // Every request, the early ones too, was answered at that frame.
            EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
            // The next launch finds no picture of this one in the caches.
            kept::Caches::Clear();
            backend.close();
        }
        engine::Log::setSink(before);
        outcome.lines = lines;
        return outcome;
    }

    std::string base_;
    fs::path cwd_;
    size_t requestedEarly_ = 0;  // loads the early request started
    const kept::All kept_;
};

void DropSheetPicture(const std::string& dir) {
    fs::remove(dir + "/start_game.png.cpt");
}
void DamageBackground(const std::string& dir) {
    std::ofstream(dir + "/start_background.jpg.cpt", std::ios::binary | std::ios::trunc)
        << "not a cipher frame, not a picture";
}
void DropShowcase(const std::string& dir) {
    fs::remove(dir + "/startitems.pkg");
}

// The launch also looks in "Resources/" of the working directory (a path it
// adds itself, after the program's own): a picture only found there is found
// with or without the early request.
TEST_F(Preload, TheEarlyRequestChangesNothingTheGameShows) {
    const std::string plain = base_ + "/plain";
    const std::string beside = base_ + "/beside";
    fs::create_directories(plain);
    fs::create_directories(beside + "/Resources");
    fs::copy(kShipped, beside + "/Resources", fs::copy_options::recursive);
    struct Case {
        const char* name;
        void (*change)(const std::string& dir);
        bool resourcesBeside;  // the working directory has the shipped "Resources/"
        size_t requested;      // loads the early request starts
        const char* scene;
        bool background;  // the start screen shows its background
        bool icons;       // and a showcase
    } cases[] = {
        {"shipped", nullptr, false, 2, "start", true, true},
        {"no_sheet_picture", DropSheetPicture, false, 1, "error: start_game.plist.cpt", false,
         false},
        {"sheet_picture_beside", DropSheetPicture, true, 1, "start", true, true},
        // Refused: the start screen stands without a background, and so
        // without the strip that the icons go in.
        {"damaged_background", DamageBackground, false, 2, "start", false, false},
        {"no_showcase", DropShowcase, false, 2, "start", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tree = Tree(c.name, c.change);
        fs::current_path(c.resourcesBeside ? beside : plain);
        const Outcome late = Launch(tree, false);
        const Outcome early = Launch(tree, true);
        EXPECT_EQ(requestedEarly_, c.requested);
        EXPECT_EQ(early, late);
        EXPECT_EQ(early.scene, c.scene);
        EXPECT_EQ(early.background, c.background);
        EXPECT_EQ(early.icons > 0, c.icons);
        if (early.scene == "start") {
            EXPECT_TRUE(early.sheet);
        }
    }
}

}  // namespace
