/*
 * Turns the engine's life-cycle events into calls on shared singletons. Launch prepares the view,
 * the screen size and the frame rate before the scene manager starts. After that, the background
 * and foreground handlers mirror each other across the director, the audio and CGData, whose
 * observers hear of the change last.
 */
#include "app/game_app.h"

#include "app/audio.h"
#include "app/enviroment.h"
#include "app/gdata.h"
#include "app/scene_mgr.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/view.h"

GameApp* GameApp::Instance() {
    static GameApp app;
    return &app;
}

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    if (!director->getView()) director->setView(engine::View::create("My Game"));
    const engine::Size frame = director->getView()->getFrameSize();
    CEnviroment::Instance()->SetScreenSize(static_cast<int>(frame.width),
                                           static_cast<int>(frame.height));
    director->getView()->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::ExactFit);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    CGData::Instance()->SetEnterBackGround(false);
    // Comes last. When this call creates the manager, it joins CGData only now, so the foreground
    // notice above does not reach it and its constructor sets the play-time stamp itself.
    CSceneMgr::Instance()->Run();
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Log::info("app", "background: paused");
    engine::Director::getInstance()->stopAnimation();
    CAudio::Instance()->Pause();
    CGData::Instance()->SetEnterBackGround(true);
}

void GameApp::applicationWillEnterForeground() {
    engine::Log::info("app", "foreground: resumed");
    engine::Director::getInstance()->startAnimation();
    CAudio::Instance()->Resume();
    CGData::Instance()->SetEnterBackGround(false);
}

void GameApp::OnDeviceReset() {
    CGData::Instance()->OnGraphicsRestored();
}
