// Shared set-up for headless games: level files, stand-in artwork, the driver.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scene_callback.h"
#include "engine/core/geometry.h"
#include "engine/platform/headless_driver.h"
#include "game/board_grid.h"

class CPlayScene;
class GameLayer;
class Rabbit;
class Wolf;
namespace engine {
class Scene;
}

// One process-wide stand-in for the shipped resources: a temporary folder on
// the search path holding enciphered level files, and 140 x 140 sprite frames
// under every name the board asks for (so hit boxes are 120 x 80 units).
// Frames are registered before anything asks the frame manager, which caches
// its first answer for good.
namespace GameFixture {

// Writes the resource name + ".cpt", enciphered as shipped.
void WriteResource(const std::string& name, const std::string& text);
// Writes the level file of mode (e.g. "Easy.txt.cpt"), enciphered as shipped.
void WriteLevelFile(int mode, const std::string& text);
// The temporary resource folder (ends in '/').
const std::string& Dir();
// Ends every scene and drains the pool, so each test starts clean.
void EndScenes();

}  // namespace GameFixture

// Stands in for the scene manager: records every end a scene reports.
struct SceneEnds final : CSceneCallBack {
    struct End {
        int code, arg;
        bool operator==(const End& o) const { return code == o.code && arg == o.arg; }
    };
    void OnSceneEnd(engine::Scene*, SceneCode code, int arg) override {
        ends.push_back({static_cast<int>(code), arg});
    }
    std::vector<End> ends;
};

// A test that plays one level headless at 1/60 s through the real play scene.
class HeadlessGame : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "<section> { text }" as the mode's level file, sets the shared mode
    // and round, and shows the level's play scene (one frame applies it).
    void Start(int mode, int round, const std::string& records,
               const std::string& extraSections = "");

    CPlayScene* Play() const;
    GameLayer* Board() const;
    engine::Scene* Scene() const;
    Rabbit* RabbitAt(int index) const;
    Wolf* WolfAt(int index) const;
    // The design-space point of a board point / of a cell's centre.
    engine::Vec2 World(const engine::Vec2& boardPoint) const;
    engine::Vec2 CellCentre(int row, int col) const;
    // A swipe in board units from a cell's centre: down, one move, up; no
    // frame is stepped, so the run's first frame is the next one.
    void Swipe(int row, int col, const engine::Vec2& boardDelta);
    void SwipeDir(int row, int col, DIRENTION dir, float units = 100.0f);
    BoardCell CellOf(const Rabbit* rabbit) const;
    int Code(int row, int col) const;

    engine::HeadlessDriver driver;
    SceneEnds ends;
};
