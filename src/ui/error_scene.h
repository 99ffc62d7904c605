// The screen shown instead of a scene that cannot work.
#pragma once

#include <string>

#include "ui/base_scene.h"

class CSceneCallBack;

// CErrorScene tells the player that the game cannot go on because a file it
// needs (file, as the game names it) is missing or damaged, and that the back
// key leaves; the back key sends the host "exit". Its texts come from the
// dictionary (English when none can be read) and it draws no sprite sheet, so
// it works whatever else is broken. Main thread only.
class CErrorScene : public CBaseScene {
public:
    CErrorScene(CSceneCallBack* callback, const std::string& file);

    const std::string& GetFile() const { return file_; }
    void OnClose() override;

private:
    std::string file_;
};
