// The real game launched once per process for the flow tests: shipped
// resources, a temporary storage, a silent audio device, an offscreen backend.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/game_app.h"
#include "app/native_bridge.h"
#include "app/scene_mgr.h"
#include "data/crypt.h"
#include "data/storage_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/offscreen_backend.h"
#include "engine/render/texture_cache.h"

namespace flowgame {

// Launches the game when the first test starts and closes it after the last,
// so the tests of a process may run in any order and each finds the game
// running.
class Game : public testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/hophome-flow-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        storage_ = std::string(pattern) + "/";
        Crypt::InstallResourceCipher();
        engine::FileUtils::getInstance()->setSearchPaths({});
        engine::FileUtils::getInstance()->addSearchPath(std::string(HOPHOME_BINARY_DIR) +
                                                        "/Resources");
        engine::AudioEngine::getInstance()->setBackend(
            std::make_unique<engine::RecordingAudioBackend>());
        ASSERT_TRUE(backend_.open());
        NativeSetEnviroment(storage_.c_str(), "org.hophome.flow", "u", "en");
        ASSERT_TRUE(GameApp::Instance()->applicationDidFinishLaunching());
    }
    void TearDown() override {
        engine::Director::getInstance()->endAllScenes();
        backend_.close();
        engine::TextureCache::getInstance()->shutdown();
    }
    const std::string& Storage() const { return storage_; }

private:
    std::string storage_;
    engine::OffscreenBackend backend_;
};

inline Game* TheGame() {
    static Game* game = static_cast<Game*>(testing::AddGlobalTestEnvironment(new Game));
    return game;
}

// A fresh player for one test: the progress, the statistics and the save
// file as a first run has them; what was there before comes back afterwards.
class FreshPlayer : public testing::Test {
protected:
    void SetUp() override {
        CGStorageData* save = CGStorageData::Instance();
        progress_ = save->GameData_;
        statistics_ = save->Statistics_;
        fileName_ = save->GetFileName();
        save->Reset();
        save->Statistics_.Clear();
        save->SetFileName((TheGame()->Storage() + test_info_name() + ".save.dat").c_str());
    }
    void TearDown() override {
        engine::Director::getInstance()->endAllScenes();
        CGStorageData* save = CGStorageData::Instance();
        save->GameData_ = progress_;
        save->Statistics_ = statistics_;
        save->SetFileName(fileName_.c_str());
    }

private:
    static std::string test_info_name() {
        return testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    CGameData progress_;
    CStatistics statistics_;
    std::string fileName_;
};

}  // namespace flowgame
