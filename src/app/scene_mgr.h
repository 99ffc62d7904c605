// The scene flow: which scene follows which, and the play-time clock.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "app/gdata.h"
#include "app/message_mgr.h"
#include "app/scene_callback.h"

namespace engine {
class Scene;
}

// CSceneMgr is the only creator of scenes. Each scene ends itself by
// reporting a scene code; the manager then counts the play time, reports the
// analytics page, hides the banner advert, builds the next scene and replaces
// the running one without a transition (the codes are in OnSceneEnd). It
// counts foreground play time into the save data's statistics and answers the
// host's message 2 (the review prompt). Created on the heap by the first
// Instance() (which runs the start-up tasks) and never destroyed while the
// process runs. Main thread only.
class CSceneMgr : public CSceneCallBack, public CGDataCallBack, public CMessageNotify {
public:
    // Seconds since the epoch.
    using Clock = std::time_t (*)();

    static CSceneMgr* Instance();
    // For tests: the clock play time is counted with (the C library's time by
    // default). Set it before the first Instance().
    static void SetClock(Clock clock);

    // Starts loading the first scene's pictures on the texture cache's loader
    // threads. A host that can read the resources (search paths and cipher
    // set) before it has a render device calls it then, so the pictures
    // decode while the device and the game set up; Run takes them as they
    // are (and asks for them itself when this was not called).
    static void Preload();
    // Shows the start screen.
    void Run();

    // Counts the play time, then takes the step the code names (SceneCode);
    // the unnamed codes 1, 6, 7 and any other value do nothing more.
    void OnSceneEnd(engine::Scene* scene, SceneCode code, int arg) override;
    void OnEnterBackGroundChanged(bool background) override;
    // Message 2: param 1 stops the review prompts for good; consumed whatever
    // the param. Other messages are not consumed.
    bool OnMessageZ(int id, int param, const std::string& text) override;
    virtual ~CSceneMgr();

    void ShowStart();
    void ShowCompany();
    void ShowMainMenu();
    void ShowPlay();
    void ShowStageClear();
    void ShowMode(int page);
    void ShowEnd(Reason reason);
    void ShowPackage();
    void ShowLevels();
    void PopScene();

    // Replaces the running scene at once, or starts the engine with it.
    void RunScene(engine::Scene* scene);
    engine::Scene* GetCurScene() const;

    // Adds the seconds since the last count to the total play time, unless
    // the clock went back (then nothing until it passes the stamp again).
    void SetPlayTime();
    int32_t GetPlayTimeStamp() const { return playTimeStamp_; }
    // The cross-promotion request the start-up tasks made.
    const std::string& GetShowcaseRequest() const { return showcaseRequest_; }

private:
    CSceneMgr();
    // Every transition, in this order: the page report, the banner off, the
    // full-screen advert when asked for, then build (the new scene, with this
    // manager as its callback) and show it in the running one's place.
    void Transition(const char* page, bool fullAd, const std::function<engine::Scene*()>& build);

    static CSceneMgr* s_Ins_;
    int32_t playTimeStamp_ = 0;
    std::string showcaseRequest_;
};
