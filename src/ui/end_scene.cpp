#include "ui/end_scene.h"

#include "app/analytics.h"
#include "app/gdata.h"
#include "data/la_id_mgr.h"
#include "data/storage_data.h"
#include "engine/action/animate.h"
#include "engine/action/composite_actions.h"
#include "engine/nodes/sprite.h"
#include "res/frame_mgr.h"
#include "ui/audio.h"
#include "ui/label.h"
#include "ui/menu_item_frame.h"

namespace {
constexpr int kLastRound = Globaldef::kLevelCount - 1;
constexpr int kLastMode = Globaldef::kModeCount - 1;

CGameData& Progress() {
    return CGStorageData::Instance()->GameData_;
}

void SendAchievementEvent(const std::string& label) {
    if (!label.empty()) Analytics::Event("Achievement", "info", label);
}
}  // namespace

namespace ResultBook {

bool Award(Globaldef::ACHIEVEMENT n, std::string& label) {
    if (Progress().GetAchievementByType(n)) return false;
    Progress().SetAchievementByType(n, true);
    EnableAchievement(n);
    label += std::string("achievement name=") + Globaldef::AchievementName(n) + "|complete=true";
    return true;
}

void CheckUncatched() {
    std::string label;
    const int escaped = Progress().GetUncatchByWolf();
    if (escaped >= 50) {
        Award(Globaldef::ACH_UNCATCHED_50, label);
    } else if (escaped >= 10) {
        Award(Globaldef::ACH_UNCATCHED_10, label);
    }
    SendAchievementEvent(label);
}

void SubmitData() {
    CGData* shared = CGData::Instance();
    const GameRecord cur = shared->GetGameRecord();
    Analytics::Event("Play", "Win",
                     "mode=" + std::to_string(shared->GetMode()) +
                         "|round=" + std::to_string(shared->GetRound()) + "|homed=true|movestep=" +
                         std::to_string(cur.steps) + "|time=" + std::to_string(cur.time));
    SubmitScore(1, Progress().GetRadishCount());
}

}  // namespace ResultBook

CEndScene::CEndScene(CSceneCallBack* back, Reason reason)
    : CBaseScene(back, "bg3.png", false, false, true) {
    CGStorageData::Instance()->Statistics_.ShowPromptReview();

    CGData* shared = CGData::Instance();
    const int mode = shared->GetMode();
    const int round = shared->GetRound();
    const GameRecord cur = shared->GetGameRecord();
    if (cur.homed) {
        GameRecord rec = Progress().GetGameRecord(mode, round);
        setRadishCount(cur, rec);
        rec.homed = true;
        if (cur.time < rec.time || rec.time == 0) rec.time = cur.time;
        if (cur.steps < rec.steps || rec.steps == 0) rec.steps = cur.steps;
        Progress().SetGameRecord(mode, round, rec);
        Progress().SetNextRound(mode, round + 1);
    } else {
        Progress().SetNextRound(mode, round);
    }

    AddSprite(Globaldef::ModeName(mode), engine::Vec2(400, 1180));
    AddSprite("shop_bg", engine::Vec2(400, 600));
    showByReason(reason);
}

void CEndScene::setRadishCount(const GameRecord& cur, const GameRecord& rec) {
    CGData* shared = CGData::Instance();
    const int mode = shared->GetMode();
    const int round = shared->GetRound();
    int n = 0;
    if (!rec.homed) ++n;
    const int t = Progress().GetBestTimeByMode(mode, round);
    if ((rec.time == 0 || rec.time > t) && cur.time <= t) ++n;
    const int s = Progress().GetBestStepByMode(mode, round);
    if ((rec.steps == 0 || rec.steps > s) && cur.steps <= s) ++n;
    Progress().SetRadishCount(Progress().GetRadishCount() + n);

    std::string label;
    const int total = Progress().GetRadishCount();
    if (total >= 50) {
        ResultBook::Award(Globaldef::ACH_RADISH_50, label);
    } else if (total >= 10) {
        ResultBook::Award(Globaldef::ACH_RADISH_10, label);
    }
    SendAchievementEvent(label);
}

void CEndScene::showByReason(Reason reason) {
    switch (reason) {
        case REASON_HOME:
            succeed();
            break;
        case REASON_TRAP:
            fallIntoTrap();
            break;
        case REASON_WOLF:
            catchByWolf();
            break;
        default:
            break;  // title and panel background only
    }
}

void CEndScene::succeed() {
    CGData* shared = CGData::Instance();
    const int mode = shared->GetMode();
    const int round = shared->GetRound();
    const GameRecord cur = shared->GetGameRecord();
    const int t = Progress().GetBestTimeByMode(mode, round);
    const int s = Progress().GetBestStepByMode(mode, round);
    constexpr float x = 225;  // the radish column

    AddSprite("STAGE_", engine::Vec2(350, 935));
    CLabel* level = CLabel::Create(round + 1, "number2.png", 60, 120, '.');
    level->setScale(0.9f);
    AddNode(level, engine::Vec2(550, 939));
    AddSprite("clear-", engine::Vec2(400, 845));

    int stars = 1;
    AddSprite("radish_tt1", engine::Vec2(x, 730));
    const bool inTime = cur.time <= t;
    stars += inTime ? 1 : 0;
    AddSprite(inTime ? "radish_tt1" : "radish_tt2", engine::Vec2(x, 605));
    const bool inSteps = cur.steps <= s;
    stars += inSteps ? 1 : 0;
    AddSprite(inSteps ? "radish_tt1" : "radish_tt2", engine::Vec2(x, 480));
    if (Progress().getRound(mode)[round] < stars) Progress().setRound(mode, round, stars);

    // number3.png draws ',' as the separator after a caption and '.' as the
    // seconds mark.
    AddSprite("Clear", engine::Vec2(365, 715));
    AddSprite("Time", engine::Vec2(365, 590));
    AddNode(CLabel::Create(",", "number3.png", 30, 60, '+'), engine::Vec2(427, 590));
    CLabel* time = CLabel::Create(std::to_string(cur.time) + "./" + std::to_string(t) + ".",
                                  "number3.png", 30, 60, '+');
    time->setAnchorPoint(engine::Vec2(0, 0.5f));
    AddNode(time, engine::Vec2(445, 590));
    AddSprite("Step", engine::Vec2(365, 465));
    AddNode(CLabel::Create(",", "number3.png", 30, 60, '+'), engine::Vec2(423, 468));
    CLabel* steps = CLabel::Create(std::to_string(cur.steps) + "/" + std::to_string(s),
                                   "number3.png", 30, 60, '+');
    steps->setAnchorPoint(engine::Vec2(0, 0.5f));
    AddNode(steps, engine::Vec2(445, 465));

    if (round == kLastRound) {
        getAchievement(mode);
    } else if (Progress().getRound(mode)[round + 1] == -1) {
        Progress().setRound(mode, round + 1, 0);
    }

    AddMenuItem(
        "exit", [this](engine::Ref* s) { OnMode(s); }, engine::Vec2(220, 285));
    AddMenuItem(
        "next", [this](engine::Ref* s) { OnNext(s); }, engine::Vec2(400, 285));
    AddMenuItem(
        "replay_again", [this](engine::Ref* s) { OnReplay(s); }, engine::Vec2(560, 285));

    ResultBook::CheckUncatched();
    ResultBook::SubmitData();
    CGStorageData::Instance()->Save();
}

void CEndScene::getAchievement(int mode) {
    if (mode < 0 || mode > kLastMode) return;
    std::string label;
    if (ResultBook::Award(static_cast<Globaldef::ACHIEVEMENT>(Globaldef::ACH_CLEAN_EASY + mode),
                          label))
        SendAchievementEvent(label);
}

void CEndScene::fallIntoTrap() {
    gameover("trap_rabbit");
}

void CEndScene::catchByWolf() {
    gameover("rabbit_wolf");
}

void CEndScene::gameover(const std::string& animation) {
    AddSprite("GAMEOVER", engine::Vec2(400, 935));
    AddMenuItem(
        "homepage", [this](engine::Ref* s) { OnMain(s); }, engine::Vec2(280, 285));
    AddMenuItem(
        "replay_again", [this](engine::Ref* s) { OnReplay(s); }, engine::Vec2(520, 285));

    AddNode(CreateLoopingSprite(*CFrameMgr::Instance()->GetFrames(animation), 0.2f),
            engine::Vec2(400, 625));
}

void CEndScene::OnClose() {
    ShowScene(SceneCode::MainMenu, 0);
}

void CEndScene::OnMain(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    ShowScene(SceneCode::MainMenu, 0);
}

void CEndScene::OnReplay(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    ShowScene(SceneCode::Play, 0);
}

void CEndScene::OnMode(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    ShowScene(SceneCode::Mode, 0);
}

void CEndScene::OnNext(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    CGData* shared = CGData::Instance();
    const int mode = shared->GetMode();
    const int round = shared->GetRound();
    if (round == kLastRound && mode < kLastMode) {
        shared->SetMode(mode + 1);
        shared->SetRound(0);
        ShowScene(SceneCode::Play, 0);
    } else if (round == kLastRound) {
        ShowScene(SceneCode::Mode, 0);
    } else {
        shared->SetRound(round + 1);
        ShowScene(SceneCode::Play, 0);
    }
}
