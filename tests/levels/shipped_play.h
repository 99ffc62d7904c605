// Playing shipped levels through the real play scene, for the level tests.
#pragma once

#include "app/gdata.h"
#include "data/game_record.h"
#include "engine/core/director.h"
#include "engine/platform/headless_driver.h"
#include "game/game_layer.h"
#include "game/play_scene.h"
#include "game/rabbit.h"

namespace ShippedPlay {

// Runs the play scene of level round (0-based) of mode, its ends going to
// callback, with a fresh game record in the shared state.
inline CPlayScene* Start(int mode, int round, CSceneCallBack* callback) {
    CGData::Instance()->SetMode(mode);
    CGData::Instance()->SetRound(round);
    CGData::Instance()->SetGameRecord(GameRecord());
    auto* scene = new CPlayScene(callback);
    engine::Director::getInstance()->runWithScene(scene);
    scene->release();
    return scene;
}

// Touches the rabbit and drags 100 board units in dir (well over the
// threshold); no frame is stepped.
inline void Swipe(engine::HeadlessDriver& driver, GameLayer* board, const Rabbit* rabbit,
                  DIRENTION dir) {
    const engine::Vec2 d[] = {{-100, 0}, {100, 0}, {0, 100}, {0, -100}};
    const engine::Vec2 from = rabbit->getPosition();
    driver.touchDown(board->convertToWorldSpace(from));
    driver.touchMove(board->convertToWorldSpace(from + d[dir] * 0.5f));
    driver.touchUp(board->convertToWorldSpace(from + d[dir]));
}

}  // namespace ShippedPlay
