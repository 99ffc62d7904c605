// The result scene after a level, and the bookkeeping of a won level.
#pragma once

#include <string>

#include "app/scene_code.h"
#include "data/game_record.h"
#include "data/globaldef.h"
#include "ui/base_scene.h"

class CSceneCallBack;

// What the result and stage-clear scenes share: awarding achievements with
// their analytics labels and reporting a won level to the host.
namespace ResultBook {

// Awards achievement n when it is not yet set: stores it, tells the host and
// appends "achievement name=<name>|complete=true" to label. False (nothing
// done) when it was set already.
bool Award(Globaldef::ACHIEVEMENT n, std::string& label);
// After a success: achievement 1 at 50 or more wolves escaped, else 0 at 10
// or more; an "Achievement" event when one was new.
void CheckUncatched();
// The "Play"/"Win" event of the shared mode, round and result, then the
// radish total to leaderboard 1.
void SubmitData();
// Everything a win of the shared mode and round (with the shared result)
// changes, in this order: the radishes not paid before with their
// achievements, the best time and move count, the next round, the level's
// radish value, the next level opened (or, after a mode's last level, the
// mode's achievement), the escaped-wolf achievements, the win report with the
// radish score, and the save. Both result scenes run it for a win.
void RecordWin();

}  // namespace ResultBook

// CEndScene ends every level except a first clear of a mode's last level
// (StageClearScene). All bookkeeping happens in the constructor, before the
// scene is shown: a win pays the radishes not paid before (one each for
// completing, meeting the target time and meeting the target move count),
// keeps the best time and move count, opens the next level, awards
// achievements, posts the radish total and saves; a loss only moves the
// mode's next round to the lost level (in memory). The buttons only change
// the shared mode and round and report a scene code. Main thread only.
class CEndScene : public CBaseScene {
public:
    CEndScene(CSceneCallBack* back, Reason reason);

    // The back key: the main menu.
    void OnClose() override;
    void OnMain(engine::Ref* sender);
    void OnReplay(engine::Ref* sender);
    void OnMode(engine::Ref* sender);
    // The next level; after the last level the first of the next mode, or
    // the picker after the last mode.
    void OnNext(engine::Ref* sender);

private:
    void showByReason(Reason reason);
    void succeed();
    void fallIntoTrap();
    void catchByWolf();
    void gameover(const std::string& animation);
};
