#include "game_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "app/gdata.h"
#include "data/crypt.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"
#include "engine/platform/file_utils.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "game/game_layer.h"
#include "game/level_reader.h"
#include "game/play_scene.h"
#include "game/rabbit.h"
#include "game/solution_replay.h"
#include "game/wolf.h"

namespace {

struct Resources {
    std::string dir;

    Resources() {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/hophome-game-XXXXXX";
        const char* made = mkdtemp(pattern);
        dir = std::string(made ? made : "/tmp") + "/";
        Crypt::InstallResourceCipher();
        engine::FileUtils::getInstance()->addSearchPath(dir, true);

        // Two 140 by 140 frames side by side, four bytes a pixel. The frame size equals a board
        // cell, which gives the animals the 120 by 80 touch box.
        std::vector<unsigned char> pixels(280 * 140 * 4, 200);
        auto* texture = new engine::Texture2D();
        texture->initWithData(pixels.data(), engine::Texture2D::PixelFormat::RGBA8888, 280, 140,
                              engine::Size(280, 140));
        const char* names[] = {
            "rabbit_l_1.png", "rabbit_l_2.png", "wolf_l_1.png", "wolf_l_2.png", "rabbit_home-1.png",
            "trapH-1.png",    "trapH-2.png",    "beat-1.png",   "beat-2.png",   "house.png",
            "trap.png",       "tree1.png",      "stone1.png",   "stone2.png",   "treestump.png",
            "signs.png",      "board.png",      "finger.png",   "radish1.png",  "radish2.png",
            "undo.png",       "left_wood.png"};
        for (const char* name : names) {
            engine::SpriteFrame* frame =
                engine::SpriteFrame::create(texture, engine::Rect(0, 0, 140, 140));
            // One frame elsewhere in the sheet, so tests can tell two frames apart.
            if (std::string(name) == "radish2.png") frame->setRect(engine::Rect(140, 0, 140, 140));
            engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        }
        // Gives up the reference from `new` once the last frame has been made.
        texture->release();
    }
};

Resources& resources() {
    // Built on the first call and kept until the process exits.
    static Resources r;
    return r;
}

}  // namespace

namespace GameFixture {

const std::string& Dir() {
    return resources().dir;
}

void WriteLevelFile(int mode, const std::string& text) {
    WriteResource(LevelReader::FileName(mode), text);
}

void WriteResource(const std::string& name, const std::string& text) {
    const std::vector<unsigned char> out =
        Crypt::EncipherResource(text.data(), static_cast<int>(text.size()));
    // Opening the file truncates it, so each write replaces the previous level. Binary mode keeps
    // the enciphered bytes from being altered as line ends.
    std::ofstream file(Dir() + name + ".cpt", std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

void EndScenes() {
    engine::Director::getInstance()->endAllScenes();
}

}  // namespace GameFixture

void HeadlessGame::SetUp() {
    resources();
    ends.ends.clear();
    GameFixture::EndScenes();
}

void HeadlessGame::TearDown() {
    // The scene holds a pointer to `ends`, so it is ended here while the fixture still exists.
    GameFixture::EndScenes();
}

void HeadlessGame::Start(int mode, int round, const std::string& records,
                         const std::string& extraSections) {
    // Rounds count from 0 and sections from 1: round 4 writes the section "level5".
    GameFixture::WriteLevelFile(
        mode, LevelReader::SectionName(round + 1) + " {\n" + records + "\n}\n" + extraSections);
    // The scene's constructor is given no mode or round, so both must be set before it is created.
    CGData::Instance()->SetMode(mode);
    CGData::Instance()->SetRound(round);
    auto* scene = new CPlayScene(&ends);
    engine::Director::getInstance()->runWithScene(scene);
    scene->release();
}

engine::Scene* HeadlessGame::Scene() const {
    return engine::Director::getInstance()->getRunningScene();
}

CPlayScene* HeadlessGame::Play() const {
    return dynamic_cast<CPlayScene*>(Scene());
}

GameLayer* HeadlessGame::Board() const {
    CPlayScene* play = Play();
    // Null when another scene, or none, is running.
    return play ? play->GetBoard() : nullptr;
}

Rabbit* HeadlessGame::RabbitAt(int index) const {
    // Rabbits are in board order, not record order: with records at (2, 2) and then (2, 1), index
    // 0 is the one at (2, 1).
    return Board()->GetRabbits().at(static_cast<size_t>(index));
}

Wolf* HeadlessGame::WolfAt(int index) const {
    // Wolves keep the order of their records.
    return Board()->GetWolves().at(static_cast<size_t>(index));
}

engine::Vec2 HeadlessGame::World(const engine::Vec2& boardPoint) const {
    return Board()->convertToWorldSpace(boardPoint);
}

engine::Vec2 HeadlessGame::CellCentre(int row, int col) const {
    return Board()->getPointByCoordinate(
        engine::Vec2(static_cast<float>(row), static_cast<float>(col)));
}

void HeadlessGame::Swipe(int row, int col, const engine::Vec2& boardDelta) {
    SolutionReplay::SwipeFrom(driver, Board(), CellCentre(row, col), boardDelta);
}

void HeadlessGame::SwipeDir(int row, int col, DIRENTION dir, float units) {
    // The drag must be longer than 50 units to count as a swipe.
    Swipe(row, col, SolutionReplay::Drag(dir, units));
}

BoardCell HeadlessGame::CellOf(const Rabbit* rabbit) const {
    engine::Vec2 c = Board()->getCoordinateByPoint(rabbit->getPosition());
    return {static_cast<int>(c.x), static_cast<int>(c.y)};
}

int HeadlessGame::Code(int row, int col) const {
    return Board()->Grid().At(row, col);
}
