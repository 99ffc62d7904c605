// Arbitrary bytes as a level file: build the board the game builds from them
// and play it headless for a few hundred frames with swipes on every rabbit.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/gdata.h"
#include "data/crypt.h"
#include "data/ini.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/event/touch.h"
#include "engine/platform/file_utils.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "game/board_rules.h"
#include "game/game_layer.h"
#include "game/level_reader.h"
#include "game/rabbit.h"
#include "game/wolf.h"

namespace {

std::string setUp() {
    char pattern[] = "/tmp/hophome-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    std::string dir = std::string(made ? made : "/tmp") + "/";
    Crypt::InstallResourceCipher();
    engine::FileUtils::getInstance()->addSearchPath(dir, true);
    std::vector<unsigned char> pixels(140 * 140 * 4, 255);
    auto* texture = new engine::Texture2D();
    texture->initWithData(pixels.data(), engine::Texture2D::PixelFormat::RGBA8888, 140, 140,
                          engine::Size(140, 140));
    for (const char* name :
         {"rabbit_l_1.png", "wolf_l_1.png", "rabbit_home-1.png", "trapH-1.png", "beat-1.png",
          "house.png", "trap.png", "tree1.png", "stone1.png", "finger.png"})
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::create(texture, engine::Rect(0, 0, 140, 140)), name);
    texture->release();
    return dir;
}

void writeLevelFile(const std::string& dir, int mode, const uint8_t* data, size_t size) {
    const std::vector<unsigned char> out = Crypt::EncipherResource(data, static_cast<int>(size));
    std::ofstream(dir + LevelReader::FileName(mode) + ".cpt", std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = setUp();
    if (size < 1 || size > (1 << 20)) return 0;
    // The first byte picks the mode and round (round 0 of mode 0 reads the
    // tutorial too); the rest is the level file.
    const int mode = data[0] & 3;
    const int round = (data[0] >> 2) % LevelReader::kLevelsPerMode;

    // The rule core alone: the grid never takes a write outside itself.
    CIni doc;
    doc.Load(data + 1, static_cast<int>(size - 1));
    BoardGrid grid;
    LevelReader::Load(doc, round + 1, BoardGrid::SizeForMode(mode), grid, [&](const WolfRecord& w) {
        if (!grid.Inside(w.cell)) __builtin_trap();
    });

    // The game's own board, stepped by the real director.
    writeLevelFile(dir, mode, data + 1, size - 1);
    CGData::Instance()->SetMode(mode);
    CGData::Instance()->SetRound(round);
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    GameLayer* board = GameLayer::create();
    scene->addChild(board);
    director->runWithScene(scene);
    for (int frame = 0; frame < 300; ++frame) {
        if (frame % 50 == 1 && !board->GetRabbits().empty()) {
            // A swipe on one of the rabbits, in a direction taken from the input.
            size_t i = static_cast<size_t>(frame / 50) % board->GetRabbits().size();
            Rabbit* rabbit = board->GetRabbits()[i];
            engine::Vec2 from = board->convertToWorldSpace(rabbit->getPosition());
            const engine::Vec2 steps[] = {{-120, 0}, {120, 0}, {0, 120}, {0, -120}};
            engine::Vec2 to = from + steps[data[(frame / 50) % size] & 3];
            engine::Touch touch(0, from);
            if (board->onTouchBegan(&touch, nullptr)) {
                touch.moveTo(to);
                board->onTouchEnded(&touch, nullptr);
            }
        }
        if (frame % 97 == 0) board->Undo();
        director->drawScene(1.0f / 60.0f);
        for (Wolf* w : board->GetWolves())
            if (!board->Grid().Inside(w->GetCell())) __builtin_trap();
    }
    director->endAllScenes();
    return 0;
}
