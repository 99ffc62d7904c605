/*
 * Plays a stored solution on a real board by sending touches through a HeadlessDriver. Read loads
 * the swipes; Play waits before each one, has Swipe press and drag the named rabbit, and steps
 * frames until the board is still. Points are kept in board units and converted to world space
 * only as they are handed to the driver.
 */
#include "game/solution_replay.h"

#include "data/ini.h"
#include "engine/platform/headless_driver.h"
#include "game/game_layer.h"
#include "game/level_check.h"
#include "game/level_reader.h"
#include "game/rabbit.h"

namespace SolutionReplay {

engine::Vec2 Drag(DIRENTION dir, float units) {
    switch (dir) {
        case DIR_LEFT:
            return {-units, 0};
        case DIR_RIGHT:
            return {units, 0};
        case DIR_UP:
            return {0, units};
        case DIR_DOWN:
            return {0, -units};
    }
    // Reached only by a value outside the four directions, which gives a drag of no length.
    return {};
}

void SwipeFrom(engine::HeadlessDriver& driver, GameLayer* board, const engine::Vec2& from,
               const engine::Vec2& drag) {
    driver.touchDown(board->convertToWorldSpace(from));
    // For a drag of 100 to the left from x = 300, the move is at 250 and the lift at 200.
    driver.touchMove(board->convertToWorldSpace(from + drag * 0.5f));
    driver.touchUp(board->convertToWorldSpace(from + drag));
}

bool Swipe(engine::HeadlessDriver& driver, GameLayer* board, int index, DIRENTION dir) {
    const std::vector<Rabbit*>& rabbits = board->GetRabbits();
    if (index < 0 || index >= static_cast<int>(rabbits.size())) return false;
    SwipeFrom(driver, board, rabbits[static_cast<size_t>(index)]->getPosition(),
              Drag(dir, kSwipeUnits));
    return true;
}

int Play(engine::HeadlessDriver& driver, GameLayer* board, const std::vector<LevelSwipe>& swipes,
         const std::function<bool()>& stop) {
    int made = 0;
    for (const LevelSwipe& s : swipes) {
        driver.step(s.waitFrames);
        if (stop()) break;
        if (!Swipe(driver, board, s.rabbit, s.dir)) break;
        // Counted before the run is played out, so the swipe that ends the game is included: if
        // the third one wins, the result is 3.
        ++made;
        driver.runUntil([&] { return stop() || !board->AnyRabbitRunning(); }, kMaxRunFrames);
        if (stop()) break;
    }
    return made;
}

std::vector<LevelSwipe> Read(const std::string& levelsDir, int mode, int level) {
    CIni doc;
    if (!LevelCheck::ReadDocument(levelsDir + "/solutions/" + LevelReader::FileName(mode), doc))
        return {};
    return LevelCheck::ReadSolution(doc, level);
}

}  // namespace SolutionReplay
