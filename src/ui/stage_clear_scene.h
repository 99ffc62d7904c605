// The congratulation after the first clear of a mode's last level.
#pragma once

#include "ui/base_scene.h"

class CSceneCallBack;

// StageClearScene replaces the result scene when the last level of a mode is
// won while the mode's stage-clear flag is unset. Its constructor does, before
// the scene is shown, all the bookkeeping the result scene does for a win
// (ResultBook::RecordWin: record, radishes, total and score, next round,
// achievements including the mode's) and sets the mode's stage-clear flag in
// the same save, so that every later win of that level goes to the ordinary
// result scene. It offers the first level of the next mode, or after the last
// mode only a replay. Main thread only.
class StageClearScene : public CBaseScene {
public:
    explicit StageClearScene(CSceneCallBack* back);

    // The back key: the main menu.
    void OnClose() override;
    // Plays the same last level again.
    void OnReturn(engine::Ref* sender);
    // The first level of the next mode.
    void OnNext(engine::Ref* sender);

private:
    void SaveData();
};
