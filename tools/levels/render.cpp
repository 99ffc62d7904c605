/*
 * Draws one level to a PNG by running the play scene without a window. The level text is
 * enciphered into a temporary folder and found again through the search path, so the scene loads
 * it as a resource. The backend, design size, sprite sheets and the mode and round in CGData are
 * set before the scene is built. The picture is taken while the scene still runs, and only then
 * are the scene and the staged file removed.
 */
#include "render.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/gdata.h"
#include "app/scene_callback.h"
#include "data/crypt.h"
#include "engine/core/director.h"
#include "engine/core/view.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "engine/platform/offscreen_backend.h"
#include "game/level_launch.h"
#include "game/level_reader.h"
#include "game/play_scene.h"

namespace {

// Ignores the end of the scene, so nothing follows it.
struct NoNextScene final : CSceneCallBack {
    void OnSceneEnd(engine::Scene*, SceneCode, int) override {}
};

// The level file as it stands in the sources, enciphered the way the game
// reads it, into a folder that goes first on the search path: the picture
// shows the designer's edits, not the last build's copy.
bool stageLevelFile(const std::string& levelsDir, int mode, std::string* dir, std::string* error) {
    const std::string name = LevelReader::FileName(mode);
    std::ifstream in(levelsDir + "/" + name, std::ios::binary);
    if (!in) {
        *error = "cannot read " + levelsDir + "/" + name;
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // mkdtemp replaces the X characters in place, so this must be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/hophome-levels-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        *error = "cannot make a temporary folder";
        return false;
    }
    *dir = std::string(made) + "/";
    const std::vector<unsigned char> out =
        Crypt::EncipherResource(text.data(), static_cast<int>(text.size()));
    std::ofstream file(*dir + name + ".cpt", std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        *error = "cannot write " + *dir + name + ".cpt";
        return false;
    }
    return true;
}

}  // namespace

bool RenderLevel(const std::string& levelsDir, const std::string& resourcesDir, int mode, int level,
                 const std::string& outPng, std::string* error) {
    std::string staged;
    if (!stageLevelFile(levelsDir, mode, &staged, error)) return false;
    Crypt::InstallResourceCipher();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->addSearchPath(resourcesDir.back() == '/' ? resourcesDir : resourcesDir + "/");
    // Passing true puts this folder ahead of resourcesDir, so the staged copy wins when both hold
    // the name.
    files->addSearchPath(staged, true);

    engine::OffscreenBackend backend;
    if (!backend.open()) {
        *error = "cannot open the offscreen backend";
        return false;
    }
    engine::Director* director = engine::Director::getInstance();
    director->getView()->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::ExactFit);
    if (LoadLevelSheets() == 0) {
        *error = "no sprite sheets under " + resourcesDir + " (build the resources first)";
        return false;
    }
    CGData::Instance()->SetMode(mode);
    // Rounds count from zero: level 1 is round 0.
    CGData::Instance()->SetRound(level - 1);
    NoNextScene callback;
    auto* scene = new CPlayScene(&callback);
    director->runWithScene(scene);
    scene->release();
    // One frame applies the scene and delivers the textures it asked for.
    engine::HeadlessDriver driver(director);
    driver.step(2);
    // The result is kept instead of returned at once, so a failed save still reaches the cleanup
    // below.
    bool saved = backend.saveScreenshot(outPng);
    // Scenes end while callback and backend, both locals of this function, still exist.
    director->endAllScenes();
    // The file goes first, because remove deletes a directory only when it is empty.
    std::remove((staged + LevelReader::FileName(mode) + ".cpt").c_str());
    std::remove(staged.c_str());
    if (!saved) *error = "cannot write " + outPng;
    return saved;
}
