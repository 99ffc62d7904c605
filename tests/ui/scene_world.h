// A launched game for scene tests: environment, scene manager, headless frames.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/kept_state.h"
#include "app/enviroment.h"
#include "app/native_bridge.h"
#include "app/scene_mgr.h"
#include "cpt_file.h"
#include "data/crypt.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "engine/render/image.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "ui/localize.h"

namespace sceneworld {

// Puts path on the search paths unless it is there: a test before may have
// put the paths back as it found them.
inline void EnsureSearchPath(const std::string& path, bool front) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    const std::string withSlash = path.back() == '/' ? path : path + "/";
    for (const std::string& p : paths)
        if (p == withSlash) return;
    files->addSearchPath(path, front);
}

// One temporary folder per process, first on the search path: the files a
// test writes there are found before any shipped ones.
inline const std::string& Dir() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/hophome-menus-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp") + "/";
    }();
    Crypt::InstallResourceCipher();
    EnsureSearchPath(dir, true);
    return dir;
}

// Writes name + ".cpt" enciphered, as the pipeline ships it.
inline void WriteResource(const std::string& name, const std::string& bytes) {
    WriteCptFile(Dir() + name + ".cpt", bytes);
}

// A sprite sheet name.plist.cpt + name.<ext>.cpt whose frames are 8 x 8
// squares of one colour, side by side.
inline void WriteSheet(const std::string& name, const std::vector<std::string>& frames,
                       const std::string& ext = "png") {
    std::string plist = "<plist><dict><key>frames</key><dict>";
    for (size_t i = 0; i < frames.size(); ++i) {
        plist += "<key>" + frames[i] + "</key><dict><key>frame</key><string>{{" +
                 std::to_string(8 * i) + ",0},{8,8}}</string><key>offset</key><string>{0,0}" +
                 "</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}" +
                 "</string></dict>";
    }
    plist += "</dict></dict></plist>";
    WriteResource(name + ".plist", plist);
    const int w = 8 * static_cast<int>(frames.empty() ? 1 : frames.size());
    std::vector<unsigned char> px(static_cast<size_t>(w) * 8 * 4, 200);
    engine::Image image;
    image.initWithRawData(px.data(), w, 8, 32);
    const std::string tmp = Dir() + name + ".tmp.png";
    image.saveToFile(tmp);
    WriteResource(name + "." + ext, ReadWholeFile(tmp));
    ::unlink(tmp.c_str());
}

inline std::time_t& Now() {
    static std::time_t now = 1700000000;
    return now;
}
inline std::time_t FakeTime() {
    return Now();
}

// The launch a process makes once: a silent audio device, a fixed clock,
// frames that wait for their background loads, and the scene manager; and on
// every call the environment (storage in the temporary folder, the given
// language), which a test may have put back as it was before the launch.
inline CSceneMgr* Launch(const char* language = "en") {
    static bool launched = false;
    Dir();
    NativeSetEnviroment((Dir() + "storage").c_str(), "org.hophome.menus", "u", language);
    if (!launched) {
        launched = true;
        engine::AudioEngine::getInstance()->setBackend(
            std::make_unique<engine::RecordingAudioBackend>());
        CSceneMgr::SetClock(FakeTime);
        engine::TextureCache::getInstance()->setWaitForLoadsEachFrame(true);
    }
    return CSceneMgr::Instance();
}

// The shipped resource tree of this build after the temporary folder, with
// the sheets the splash would have loaded in the frame cache.
inline void LoadShippedArt() {
    Dir();
    EnsureSearchPath(std::string(HOPHOME_BINARY_DIR) + "/Resources", false);
    for (const char* sheet : {"game", "menu", "result", "rabbits", "text_en", "modes_en"})
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            std::string(sheet) + ".plist.cpt", std::string(sheet) + ".png.cpt");
}

// The fixture of the scene tests: every test starts from the launched game
// with the shipped sheets and English dictionary loaded and nothing that
// another test left in the engine's caches, and puts back what it changed.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Launch();
        LoadShippedArt();
        CLocalize::Instance()->Reload();
    }
    const kept::All kept_;
};

// The level file of mode with target time and move count for every level:
// level r (0-based) gets time 20 + r and step 6 + r, and a one-rabbit board.
inline int TargetTime(int round) {
    return 20 + round;
}
inline int TargetStep(int round) {
    return 6 + round;
}
inline void WriteLevelFile(int mode) {
    static const char* const names[] = {"Easy", "Normal", "Hard", "Crazy"};
    std::string text;
    for (int r = 0; r < 25; ++r) {
        text += "level" + std::to_string(r + 1) + " {\ntime = " + std::to_string(TargetTime(r)) +
                ", step = " + std::to_string(TargetStep(r)) +
                "\nx=2,y=1,type=rabbit\nx=2,y=4,type=home\n}\n";
    }
    WriteResource(std::string(names[mode]) + ".txt", text);
}

inline engine::Scene* Running() {
    return engine::Director::getInstance()->getRunningScene();
}

template <class T>
T* RunningAs() {
    return dynamic_cast<T*>(Running());
}

}  // namespace sceneworld
