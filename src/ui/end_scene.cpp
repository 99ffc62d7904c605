/*
 * Books the result of the level just played and then shows it. The constructor reads mode, round
 * and result from the shared CGData, lets ResultBook::RecordWin update the stored progress for a
 * win, and only then builds the panel for the given reason. Payment, stars and the panel's
 * radishes compare the same result with the same targets, and the move test is shared through
 * StepsMet. The buttons change at most the shared mode and round before they hand a scene code to
 * ShowScene.
 */
#include "ui/end_scene.h"

#include "app/analytics.h"
#include "app/audio.h"
#include "app/gdata.h"
#include "data/fund.h"
#include "data/la_id_mgr.h"
#include "data/storage_data.h"
#include "engine/action/animate.h"
#include "engine/action/composite_actions.h"
#include "engine/nodes/sprite.h"
#include "res/frame_mgr.h"
#include "ui/label.h"
#include "ui/menu_item_frame.h"

namespace {
// Rounds and modes count from 0, so the last one is the count less one.
constexpr int kLastRound = Globaldef::kLevelCount - 1;
constexpr int kLastMode = Globaldef::kModeCount - 1;

CGameData& Progress() {
    // A reference to the one stored progress: setters change it in memory, and Save in RecordWin
    // writes it out.
    return CGStorageData::Instance()->GameData_;
}

void SendAchievementEvent(const std::string& label) {
    // An empty label means that no achievement was new, so no event is sent.
    if (!label.empty()) Analytics::Event("Achievement", "info", label);
}

// The game just played (the shared state) and its level's targets.
struct Played {
    int mode, round;
    GameRecord cur;
    int t, s;  // target time (seconds) and move count
};
Played LastGame() {
    CGData* shared = CGData::Instance();
    const int mode = shared->GetMode();
    const int round = shared->GetRound();
    // Despite the getters' names these two are the level's targets, not the player's records,
    // which come from GetGameRecord(mode, round).
    return {mode, round, shared->GetGameRecord(), Progress().GetBestTimeByMode(mode, round),
            Progress().GetBestStepByMode(mode, round)};
}
}  // namespace

namespace ResultBook {

bool Award(Globaldef::ACHIEVEMENT n, std::string& label) {
    // The stored flag makes the award happen once, so callers may ask again after every win.
    if (Progress().GetAchievementByType(n)) return false;
    Progress().SetAchievementByType(n, true);
    EnableAchievement(n);
    label += std::string("achievement name=") + Globaldef::AchievementName(n) + "|complete=true";
    return true;
}

namespace {

// The two-step achievements: only the higher one is considered at 50 or
// more, the lower one from 10; an "Achievement" event when one was new.
void AwardAtTenOrFifty(int count, Globaldef::ACHIEVEMENT ten, Globaldef::ACHIEVEMENT fifty) {
    std::string label;
    // Tested with >= because a win can pay up to 3 radishes: a total going from 9 to 12 steps over
    // 10 and must still count. At 60 only the higher achievement is tried, even if the lower one
    // was never awarded.
    if (count >= 50) {
        Award(fifty, label);
    } else if (count >= 10) {
        Award(ten, label);
    }
    SendAchievementEvent(label);
}

}  // namespace

void CheckUncatched() {
    AwardAtTenOrFifty(Progress().GetUncatchByWolf(), Globaldef::ACH_UNCATCHED_10,
                      Globaldef::ACH_UNCATCHED_50);
}

void SubmitData() {
    CGData* shared = CGData::Instance();
    const GameRecord cur = shared->GetGameRecord();
    // "homed=true" is fixed text, so this may be called only after a win. A label looks like
    // "mode=0|round=3|homed=true|movestep=12|time=30".
    Analytics::Event("Play", "Win",
                     "mode=" + std::to_string(shared->GetMode()) +
                         "|round=" + std::to_string(shared->GetRound()) + "|homed=true|movestep=" +
                         std::to_string(cur.steps) + "|time=" + std::to_string(cur.time));
    // Sends the total as it stands, so the radishes of this win must have been paid before.
    SubmitScore(1, Progress().GetRadishCount());
}

namespace {

// Pays the radishes of the level not paid before: one for completing it, one
// for meeting the target time, one for meeting the target move count. Whether
// one was paid is read from whether the level was won before, never from the
// stored values: a one-cell win is stored with time 0 and must not pay again.
// The move count is the exception: no win takes 0 swipes, and a win helped by
// a hint stores none (the moves were the hint's), so a won level with steps 0
// has no move record yet. A hinted win never pays the moves radish.
bool StepsMet(const GameRecord& cur, int s) {
    // Meeting the target exactly counts. A hint rules the radish out however few moves were made.
    return cur.steps <= s && !CGData::Instance()->GetHintUsed();
}

void PayRadishes(const GameRecord& cur, const GameRecord& rec, int t, int s) {
    // Example with targets of 40 s and 10 moves, without hints: a first win in 30 s and 12 moves
    // pays 1 + 1 + 0 = 2. A replay in 50 s and 9 moves pays 1, for the moves only, since the
    // stored 30 s had met the time. After that the level has nothing left to pay.
    int n = 0;
    if (!rec.homed) ++n;
    // The time radish is still open if the level was never won or the stored time missed the
    // target.
    if ((!rec.homed || rec.time > t) && cur.time <= t) ++n;
    const bool stepsRecorded = rec.homed && rec.steps > 0;
    if ((!stepsRecorded || rec.steps > s) && StepsMet(cur, s)) ++n;
    // The sum stops at the type's limit instead of wrapping round to a negative total.
    Progress().SetRadishCount(fund::SaturatingAdd(Progress().GetRadishCount(), n));
    AwardAtTenOrFifty(Progress().GetRadishCount(), Globaldef::ACH_RADISH_10,
                      Globaldef::ACH_RADISH_50);
}

int Stars(const GameRecord& cur, int t, int s) {
    // Judges this game alone and gives 1 to 3. Unlike PayRadishes it does not look at what was
    // achieved before.
    return 1 + (cur.time <= t ? 1 : 0) + (StepsMet(cur, s) ? 1 : 0);
}

}  // namespace

void RecordWin() {
    const Played played = LastGame();
    const int mode = played.mode, round = played.round, t = played.t, s = played.s;
    const GameRecord& cur = played.cur;

    // A copy of the old record. PayRadishes must see it before the new values go in, or the
    // radishes would look as if they had been paid already.
    GameRecord rec = Progress().GetGameRecord(mode, round);
    PayRadishes(cur, rec, t, s);
    // Before the first win the stored time means nothing, so any time replaces it.
    if (!rec.homed || cur.time < rec.time) rec.time = cur.time;
    // A stored 0 means that no move count is known yet, so the first win without a hint fills it
    // even though 0 is the smaller number.
    if (!CGData::Instance()->GetHintUsed() &&
        (!rec.homed || rec.steps == 0 || cur.steps < rec.steps))
        rec.steps = cur.steps;
    // Set only now, because the payment and both comparisons above depend on whether the level had
    // been won before.
    rec.homed = true;
    Progress().SetGameRecord(mode, round, rec);
    Progress().SetNextRound(mode, round + 1);

    const int stars = Stars(cur, t, s);
    // A weaker replay does not lower the stored value.
    if (Progress().getRound(mode)[round] < stars) Progress().setRound(mode, round, stars);
    // The last level has no successor, so round + 1 is looked at only in the other branch.
    if (round == kLastRound) {
        // The achievements for finishing a mode follow one another from ACH_CLEAN_EASY in mode
        // order; the range test keeps the sum inside that group.
        if (mode >= 0 && mode <= kLastMode) {
            std::string label;
            if (Award(static_cast<Globaldef::ACHIEVEMENT>(Globaldef::ACH_CLEAN_EASY + mode), label))
                SendAchievementEvent(label);
        }
    } else if (Progress().getRound(mode)[round + 1] == -1) {
        // -1 marks a closed level and 0 an open one without stars. The test for -1 keeps a replay
        // from wiping the next level's stars.
        Progress().setRound(mode, round + 1, 0);
    }

    CheckUncatched();
    SubmitData();
    // Last, so that one save covers everything changed above.
    CGStorageData::Instance()->Save();
}

}  // namespace ResultBook

// The base gets no close button and no touch listener; leaving is by the panel's buttons or the
// back key.
CEndScene::CEndScene(CSceneCallBack* back, Reason reason)
    : CBaseScene(back, "bg3.png", false, false, true) {
    CGStorageData::Instance()->Statistics_.ShowPromptReview();

    CGData* shared = CGData::Instance();
    const int mode = shared->GetMode();
    const int round = shared->GetRound();
    // Both must hold for a win to be booked: the reason passed in and the shared result.
    if (reason == REASON_HOME && shared->GetGameRecord().homed) {
        ResultBook::RecordWin();
    } else {
        // Makes the lost level the one to go on with. Nothing is saved on this path.
        Progress().SetNextRound(mode, round);
    }

    AddSprite(Globaldef::ModeName(mode), engine::Vec2(400, 1180));
    AddSprite("shop_bg", engine::Vec2(400, 600));
    showByReason(reason);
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
    const Played played = LastGame();
    const int round = played.round, t = played.t, s = played.s;
    const GameRecord& cur = played.cur;
    constexpr float x = 225;  // the radish column

    AddSprite("STAGE_", engine::Vec2(350, 935));
    // Rounds count from 0 but the player sees them from 1.
    CLabel* level = CLabel::Create(round + 1, "number2.png", 60, 120, '.');
    level->setScale(0.9f);
    AddNode(level, engine::Vec2(550, 939));
    AddSprite("clear-", engine::Vec2(400, 845));

    AddSprite("radish_tt1", engine::Vec2(x, 730));
    // The radishes show what this game achieved, not what was paid: a replay that meets the target
    // again lights the radish without adding to the total.
    AddSprite(cur.time <= t ? "radish_tt1" : "radish_tt2", engine::Vec2(x, 605));
    // The same test as for the payment, so after a hint this radish stays unlit even when the
    // shown count is within the target.
    AddSprite(ResultBook::StepsMet(cur, s) ? "radish_tt1" : "radish_tt2", engine::Vec2(x, 480));

    // number3.png draws ',' as the separator after a caption and '.' as the
    // seconds mark.
    AddSprite("Clear", engine::Vec2(365, 715));
    AddSprite("Time", engine::Vec2(365, 590));
    AddNode(CLabel::Create(",", "number3.png", 30, 60, '+'), engine::Vec2(427, 590));
    // 30 s against a target of 40 s gives the text "30./40.".
    CLabel* time = CLabel::Create(std::to_string(cur.time) + "./" + std::to_string(t) + ".",
                                  "number3.png", 30, 60, '+');
    // Anchored at its left edge, so longer numbers grow to the right and do not run into the
    // caption.
    time->setAnchorPoint(engine::Vec2(0, 0.5f));
    AddNode(time, engine::Vec2(445, 590));
    AddSprite("Step", engine::Vec2(365, 465));
    AddNode(CLabel::Create(",", "number3.png", 30, 60, '+'), engine::Vec2(423, 468));
    // The move count has no unit mark: 12 moves against 10 read "12/10".
    CLabel* steps = CLabel::Create(std::to_string(cur.steps) + "/" + std::to_string(s),
                                   "number3.png", 30, 60, '+');
    steps->setAnchorPoint(engine::Vec2(0, 0.5f));
    AddNode(steps, engine::Vec2(445, 465));

    AddMenuItem(
        "exit", [this](engine::Ref* sender) { OnMode(sender); }, engine::Vec2(220, 285));
    AddMenuItem(
        "next", [this](engine::Ref* sender) { OnNext(sender); }, engine::Vec2(400, 285));
    AddMenuItem(
        "replay_again", [this](engine::Ref* sender) { OnReplay(sender); }, engine::Vec2(560, 285));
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

    // animation must name a frame list that the frame manager holds, because the result is
    // dereferenced at once.
    AddNode(CreateLoopingSprite(*CFrameMgr::Instance()->GetFrames(animation), 0.2f),
            engine::Vec2(400, 625));
}

void CEndScene::OnClose() {
    // No click sound here: onKeyDown has already played it before calling OnClose.
    ShowScene(SceneCode::MainMenu, 0);
}

void CEndScene::OnMain(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    ShowScene(SceneCode::MainMenu, 0);
}

void CEndScene::OnReplay(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    // The shared mode and round are left as they are, so the same level is played again.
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
    // The shared values must be set before ShowScene, which calls the scene manager at once. After
    // the last level of mode 0, for example, play goes on with mode 1, round 0.
    if (round == kLastRound && mode < kLastMode) {
        shared->SetMode(mode + 1);
        shared->SetRound(0);
        ShowScene(SceneCode::Play, 0);
    } else if (round == kLastRound) {
        // After the very last level there is nothing to advance to, so the shared values stay and
        // the picker opens.
        ShowScene(SceneCode::Mode, 0);
    } else {
        shared->SetRound(round + 1);
        ShowScene(SceneCode::Play, 0);
    }
}
