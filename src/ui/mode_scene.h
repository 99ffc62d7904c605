// The level picker of one mode.
#pragma once

#include "ui/base_scene.h"

class CSceneCallBack;
class CLabel;
class CMenuItemFrame;

// CModeScene shows the 25 levels of the shared mode on two pages of a 4 x 4
// grid (levels 1-16, then 17-25): an open level as a numbered box with its
// earned radishes, a locked one as a closed box that cannot be pressed.
// The page comes from the mode's next round N (page N / 16), and the paging
// buttons move N by 16, so the picker reopens on the page the player left.
// Every page change builds a new picker; destroying one saves the save file,
// which keeps the changed N. Main thread only.
class CModeScene : public CBaseScene {
public:
    // pageHint 0 (from the menu or a result) lets a locked first level of
    // N's page send the picker one page back; a non-zero hint (the picker's
    // own paging) skips that check. The page always comes from N.
    CModeScene(CSceneCallBack* back, int pageHint);

    // The back key: the main menu.
    void OnClose() override;
    void OnMain(engine::Ref* sender);
    void OnRank(engine::Ref* sender);
    // Plays the level whose index is the sender's tag.
    void OnRound(engine::Ref* sender);
    void OnPrePage(engine::Ref* sender);
    void OnNextPage(engine::Ref* sender);

    int GetMode() const { return mode_; }
    int GetPage() const { return page_; }
    CMenuItemFrame* GetPrePageButton() const { return prePage_; }
    // The radishes earned in the whole mode out of its 75, between the page
    // buttons, e.g. "23/75".
    CLabel* GetRadishTotal() const { return radishTotal_; }
    CMenuItemFrame* GetNextPageButton() const { return nextPage_; }

    // Centre of the box of level r on page p (design units).
    static engine::Vec2 BoxCentre(int r, int p);

protected:
    ~CModeScene() override;

private:
    void setRound(int page);

    int mode_ = 0;
    int page_ = 0;
    CMenuItemFrame* prePage_ = nullptr;
    CLabel* radishTotal_ = nullptr;
    CMenuItemFrame* nextPage_ = nullptr;
};
