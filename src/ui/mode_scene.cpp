/*
 * Draws one page of a mode's levels and turns taps into a chosen level or another page. The
 * constructor takes the mode from CGData and the page from the saved next round, then setRound
 * fills the grid. Paging changes the saved next round before it asks for a new picker, which
 * derives its page from that number again. Level values in the record are -1 for locked and
 * otherwise the radishes earned.
 */
#include "ui/mode_scene.h"

#include <algorithm>
#include <string>

#include "app/audio.h"
#include "app/gdata.h"
#include "data/globaldef.h"
#include "data/storage_data.h"
#include "engine/nodes/sprite.h"
#include "res/async_load_mgr.h"
#include "ui/label.h"
#include "ui/menu_item_frame.h"

namespace {
constexpr int kPerPage = 16;
// Pages count from 0: with 25 levels, (25 - 1) / 16 = 1.
constexpr int kLastPage = (Globaldef::kLevelCount - 1) / kPerPage;

CGameData& Progress() {
    return CGStorageData::Instance()->GameData_;
}
}  // namespace

// Level index 21 on page 1 is the sixth box: k is 5, so row 1, column 1 and centre (306, 756). The
// column can use r directly because 16 is a multiple of 4. Rows go downwards, so y falls as the
// row grows.
engine::Vec2 CModeScene::BoxCentre(int r, int p) {
    const int k = r - kPerPage * p;
    const int row = k / 4;
    const int column = r % 4;
    return engine::Vec2(static_cast<float>(120 + 186 * column),
                        static_cast<float>(980 - 224 * row));
}

CModeScene::CModeScene(CSceneCallBack* back, int pageHint)
    : CBaseScene(back, "bg2.png", false, false, true) {
    // The level boxes and the page buttons are on these sheets.
    RequireSheet(kMenuSheet);
    RequireSheet(CAsyncLoadMgr::Instance()->GetTextSheet());
    mode_ = CGData::Instance()->GetMode();
    CGameData& progress = Progress();
    // A stored N outside the levels (a damaged save file) still gives a page
    // that exists, so the grid never reads past the mode's levels.
    int next = progress.GetNextRound(mode_);
    page_ = next < 0 ? 0 : (next / kPerPage > kLastPage ? kLastPage : next / kPerPage);
    // A next round of 16 whose level is still locked becomes 0, and page 0 is shown. The saved
    // number is changed along with page_, so later paging starts from the page on screen.
    if (pageHint == 0 && page_ > 0 && progress.getRound(mode_)[kPerPage * page_] == -1) {
        progress.SetNextRound(mode_, next - kPerPage);
        --page_;
    }

    AddMenuItem(
        "left_wood", "", [this](engine::Ref* s) { OnMain(s); }, engine::Vec2(85, 1170));
    AddSprite(Globaldef::ModeName(mode_), engine::Vec2(400, 1180));
    prePage_ = AddMenuItem(
        "left_2", "", [this](engine::Ref* s) { OnPrePage(s); }, engine::Vec2(180, 120));
    nextPage_ = AddMenuItem(
        "right", "", [this](engine::Ref* s) { OnNextPage(s); }, engine::Vec2(620, 120));
    // The mode's radishes: the best of each level, the locked ones none.
    int earned = 0;
    // Locked levels hold -1 and are raised to 0, so they do not lower the sum: 3, 2 and -1 count
    // as 5.
    for (int r = 0; r < Globaldef::kLevelCount; ++r)
        earned += std::max(0, progress.getRound(mode_)[r]);
    AddSprite("radish1", engine::Vec2(318, 120));
    radishTotal_ =
        CLabel::Create(std::to_string(earned) + "/" + std::to_string(3 * Globaldef::kLevelCount),
                       "number3.png", 30, 60, '+');
    // Anchored at its left edge, the text grows to the right, away from the radish icon, as the
    // total gains digits.
    radishTotal_->setAnchorPoint(engine::Vec2(0, 0.5f));
    AddNode(radishTotal_, engine::Vec2(350, 120));
    if (page_ == 0 && prePage_) prePage_->setVisible(false);
    if (page_ == kLastPage && nextPage_) nextPage_->setVisible(false);
    setRound(page_);
}

CModeScene::~CModeScene() {
    CGStorageData::Instance()->Save();
}

void CModeScene::setRound(int page) {
    if (page == 0 && prePage_) prePage_->setEnabled(false);
    if (page == kLastPage && nextPage_) nextPage_->setEnabled(false);
    const int* values = Progress().getRound(mode_);
    // The second bound cuts the last page short: page 1 covers indices 16 to 24, not 16 to 31.
    for (int r = kPerPage * page; r < kPerPage * (page + 1) && r < Globaldef::kLevelCount; ++r) {
        const engine::Vec2 centre = BoxCentre(r, page);
        if (values[r] == -1) {
            CMenuItemFrame* box = AddMenuItem(
                "box2", [this](engine::Ref* s) { OnRound(s); }, centre);
            if (box) box->setEnabled(false);
            continue;
        }
        CMenuItemFrame* box = AddMenuItem(
            "box1", [this](engine::Ref* s) { OnRound(s); }, centre);
        // The tag is the index from 0 that OnRound stores, while the number printed on the box is
        // one higher. Locked boxes get no tag because they are disabled.
        if (box) box->setTag(r);
        CLabel* number = CLabel::Create(r + 1, "number2.png", 60, 120, '.');
        number->SetSize(48);
        AddNode(number, centre, nullptr, 1001);
        number->setPositionY(number->getPositionY() + 5);
        // Three radishes stand 48 units apart, centred under the box. A value of 2 draws two of
        // "radish1" and then one "radish2"; an open level with 0 draws three of "radish2".
        for (int i = 0; i < 3; ++i) {
            AddSprite(i < values[r] ? "radish1" : "radish2",
                      engine::Vec2(centre.x - 48 + 48 * i, centre.y - 102), nullptr, 0);
        }
    }
}

void CModeScene::OnRound(engine::Ref* sender) {
    CAudio::Instance()->ButtonClick();
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    CGData::Instance()->SetRound(node->getTag());
    ShowScene(SceneCode::Play, 0);
}

// Moving the next round by a whole page keeps its place within the page: 20 becomes 4, which is on
// page 0.
void CModeScene::OnPrePage(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    if (page_ <= 0) return;
    --page_;
    Progress().SetNextRound(mode_, Progress().GetNextRound(mode_) - kPerPage);
    ShowScene(SceneCode::Mode, page_);
}

// With two pages, only page 0 has a next one. The new page number is passed as a non-zero hint, so
// page 1 can be looked at even while its first level is locked.
void CModeScene::OnNextPage(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    if (page_ > 0) return;
    ++page_;
    Progress().SetNextRound(mode_, Progress().GetNextRound(mode_) + kPerPage);
    ShowScene(SceneCode::Mode, page_);
}

void CModeScene::OnMain(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    ShowScene(SceneCode::MainMenu, 0);
}

void CModeScene::OnClose() {
    ShowScene(SceneCode::MainMenu, 0);
}

void CModeScene::OnRank(engine::Ref*) {}
