/*
 * Moves the game from screen to screen and keeps the play-time count. A finished scene calls
 * OnSceneEnd, which picks a Show method; those that build a scene hand Transition a page name and
 * a builder, and Transition passes the result to RunScene and the director. Scene ends and
 * background changes share one time stamp, which marks the moment up to which play time is already
 * counted.
 */
#include "app/scene_mgr.h"

#include "app/ad_ctrl_proxy.h"
#include "app/analytics.h"
#include "app/gdata.h"
#include "app/startup_tasks.h"
#include "data/fund.h"
#include "data/globaldef.h"
#include "data/storage_data.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/play_scene.h"
#include "ui/base_scene.h"
#include "ui/company_scene.h"
#include "ui/end_scene.h"
#include "ui/error_scene.h"
#include "ui/main_scene.h"
#include "ui/mode_scene.h"
#include "ui/save_notice.h"
#include "ui/stage_clear_scene.h"
#include "ui/start_scene.h"

namespace {
std::time_t SystemClock() {
    return std::time(nullptr);
}
CSceneMgr::Clock g_clock = SystemClock;

}  // namespace

CSceneMgr* CSceneMgr::s_Ins_ = nullptr;

// The pointer is set only after the constructor returns, so nothing the constructor runs, the
// start-up tasks included, may call Instance(): it would begin a second construction.
CSceneMgr* CSceneMgr::Instance() {
    if (!s_Ins_) s_Ins_ = new CSceneMgr();
    return s_Ins_;
}

// Null brings the system clock back. The constructor takes its first stamp from this clock, so a
// later switch would measure from a stamp of the old one.
void CSceneMgr::SetClock(Clock clock) {
    g_clock = clock ? clock : SystemClock;
}

CSceneMgr::CSceneMgr() {
    // Installed before the start-up tasks, which are the first here to touch the save data, so the
    // notice is already in place for them.
    CGStorageData::SetSaveFailedHandler(ShowSaveFailedNotice);
    const std::time_t now = g_clock();
    playTimeStamp_ = static_cast<int32_t>(now);
    // Loads the save, so it comes before the two joins: a callback then finds the loaded
    // statistics.
    showcaseRequest_ = RunStartupTasks(now);
    CGData::Instance()->Join(this);
    CMessageMgr::Instance()->Join(this, 2);
}

CSceneMgr::~CSceneMgr() {
    CGData::Instance()->Leave(this);
    CMessageMgr::Instance()->Leave(this);
}

void CSceneMgr::Run() {
    ShowStart();
}

// The time is counted before the code is looked at, so even a code that does nothing moves the
// stamp. End casts arg straight to Reason, so the reporting scene must pass one of its values.
void CSceneMgr::OnSceneEnd(engine::Scene*, SceneCode code, int arg) {
    SetPlayTime();
    switch (code) {
        case SceneCode::Company:
            ShowCompany();
            break;
        case SceneCode::MainMenu:
            ShowMainMenu();
            break;
        case SceneCode::Play:
            ShowPlay();
            break;
        case SceneCode::Mode:
            ShowMode(arg);
            break;
        case SceneCode::Levels:
            ShowLevels();
            break;
        case SceneCode::StageClear:
            ShowStageClear();
            break;
        case SceneCode::Package:
            ShowPackage();
            break;
        case SceneCode::PopScene:
            PopScene();
            break;
        case SceneCode::End:
            ShowEnd(static_cast<Reason>(arg));
            break;
        default:
            break;  // 1, 6, 7 and any other value: nothing
    }
}

// Leaving counts the seconds up to now; coming back only restamps, so the time away is dropped.
// With the stamp at 100, leaving at 160 adds 60, returning at 500 adds nothing, and a scene ending
// at 530 adds 30.
void CSceneMgr::OnEnterBackGroundChanged(bool background) {
    if (background) {
        SetPlayTime();
    } else {
        playTimeStamp_ = static_cast<int32_t>(g_clock());
    }
}

bool CSceneMgr::OnMessageZ(int id, int param, const std::string&) {
    if (id != 2) return false;
    if (param == 1) CGStorageData::Instance()->Statistics_.NeverPromptReview();
    return true;
}

// build must return a new scene, never null, because the scene is released at the end without a
// check.
void CSceneMgr::Transition(const char* page, bool fullAd,
                           const std::function<engine::Scene*()>& build) {
    Analytics::Page(page);
    AdCtrlProxy::Instance()->Enable(false);
    if (fullAd) AdCtrlProxy::Instance()->ShowFullAD();
    // Built only now: a scene may report to the host while it is built
    // (downloads, achievements, the score), and the host must see the page first.
    engine::Scene* scene = build();
    // A scene without a file it cannot work without would stand dead (no
    // buttons, an empty board): the error screen names the file instead.
    if (auto* base = dynamic_cast<CBaseScene*>(scene)) {
        // A copy, so the name outlives the scene released below and can still be given to the
        // error screen.
        const std::string missing = base->MissingFile();
        if (!missing.empty()) {
            engine::Log::error("app", std::string("the ") + page + " scene cannot work without " +
                                          missing + ": showing the error screen");
            scene->release();
            scene = new CErrorScene(this, missing);
        }
    }
    // The play and result scenes name their level ("scene play Easy 2"), so a
    // --verbose run shows where the player is.
    if (!dynamic_cast<CErrorScene*>(scene)) {
        std::string line = std::string("scene ") + page;
        // Rounds count from 0, hence the 1 added for the log: round 1 is shown as level 2.
        if (dynamic_cast<CPlayScene*>(scene) || dynamic_cast<CEndScene*>(scene))
            line += std::string(" ") + Globaldef::ModeName(CGData::Instance()->GetMode()) + " " +
                    std::to_string(CGData::Instance()->GetRound() + 1);
        engine::Log::info("app", line);
    }
    // The builder's new left one reference here. The director has to take its own before that one
    // is released, or the scene would be destroyed on the spot.
    RunScene(scene);
    scene->release();  // the director holds it now
}

void CSceneMgr::Preload() {
    CStartScene::Preload();
}

void CSceneMgr::ShowStart() {
    Preload();
    Transition("start", false, [this] { return new CStartScene(this); });
}
void CSceneMgr::ShowCompany() {
    Transition("company", false, [this] { return new CCompanyScene(this); });
}
void CSceneMgr::ShowMainMenu() {
    Transition("main", false, [this] { return new CMainScene(this); });
}
void CSceneMgr::ShowPlay() {
    Transition("play", false, [this] { return new CPlayScene(this); });
}
void CSceneMgr::ShowStageClear() {
    Transition("stageclear", false, [this] { return new StageClearScene(this); });
}
// The only transition that asks for the full-screen advert.
void CSceneMgr::ShowMode(int page) {
    Transition("mode", true, [this, page] { return new CModeScene(this, page); });
}
void CSceneMgr::ShowEnd(Reason reason) {
    Transition("end", false, [this, reason] { return new CEndScene(this, reason); });
}

// Bypasses Transition, as ShowLevels does: the running scene and the banner stay as they are.
void CSceneMgr::ShowPackage() {
    Analytics::Page("package");
}
void CSceneMgr::ShowLevels() {
    Analytics::Page("level");
}
void CSceneMgr::PopScene() {
    engine::Director::getInstance()->popScene();
}

void CSceneMgr::RunScene(engine::Scene* scene) {
    engine::Director* director = engine::Director::getInstance();
    if (GetCurScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
}

engine::Scene* CSceneMgr::GetCurScene() const {
    return engine::Director::getInstance()->getRunningScene();
}

// The stamp moves with each count, so a second call in the same second adds nothing. If the clock
// falls from 1000 to 900, the stamp stays at 1000 and a call at 1010 adds 10.
void CSceneMgr::SetPlayTime() {
    const int32_t now = static_cast<int32_t>(g_clock());
    if (now > playTimeStamp_) {
        // Widened to 64 bits because two 32-bit times can lie further apart than an int32_t holds;
        // the excess is capped at INT32_MAX before the addition.
        const int64_t elapsed = static_cast<int64_t>(now) - playTimeStamp_;
        // A reference, so the sum lands in the statistics in memory; nothing here writes the save
        // file.
        int32_t& total = CGStorageData::Instance()->Statistics_.PlayTime_;
        total = fund::SaturatingAdd(
            total, elapsed > INT32_MAX ? INT32_MAX : static_cast<int32_t>(elapsed));
        playTimeStamp_ = now;
    }
}
