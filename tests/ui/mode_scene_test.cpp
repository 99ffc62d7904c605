// The level picker: pages, locks, radishes and the next-round rule.
#include "ui/mode_scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/audio.h"
#include "app/gdata.h"
#include "data/storage_data.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "game/play_scene.h"
#include "scene_world.h"
#include "ui/label.h"
#include "ui/main_scene.h"
#include "ui/menu_item_frame.h"

namespace {

// A null sprite or an unregistered frame name counts as not shown, so a misspelt name fails a
// check for presence.
bool Shows(engine::Sprite* sprite, const std::string& frame) {
    auto* f = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return sprite && f && sprite->isFrameDisplayed(f);
}

// What the grid shows: per box, its level (tag, -1 locked), whether it can be
// pressed, and the radishes below it ("110" for one earned of three).
struct Box {
    engine::Vec2 at;
    int level;
    bool enabled;
    std::string radishes;
    // All four fields count, so comparing two grids also checks the order of the boxes and the
    // radishes below them.
    bool operator==(const Box& o) const {
        return at == o.at && level == o.level && enabled == o.enabled && radishes == o.radishes;
    }
};
// Lets a failed comparison print readable boxes, for example (120,980 L0 on 000).
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.at.x << "," << b.at.y << " L" << b.level << (b.enabled ? " on " : " off ")
              << b.radishes << ")";
}

class Picker : public sceneworld::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        CGStorageData::Instance()->SetFileName((sceneworld::Dir() + "picker.dat").c_str());
        CGStorageData::Instance()->Reset();
    }
    // Destroying a picker saves the progress, so the scenes end here, while the file name still
    // leads into the temporary folder. The base class's kept_ member is destroyed only after this.
    void TearDown() override { engine::Director::getInstance()->endAllScenes(); }
    CGameData& Progress() { return CGStorageData::Instance()->GameData_; }

    CModeScene* Open(int mode, int pageHint) {
        // The mode must be set before the scene change, because the call below carries only the
        // page hint.
        CGData::Instance()->SetMode(mode);
        sceneworld::Launch()->OnSceneEnd(nullptr, SceneCode::Mode, pageHint);
        driver.step();
        return sceneworld::RunningAs<CModeScene>();
    }

    std::vector<Box> Grid(CModeScene* scene) const {
        std::vector<Box> boxes;
        for (engine::Node* child : scene->GetMenu()->getChildren()) {
            auto* item = dynamic_cast<CMenuItemFrame*>(child);
            // The rows lie at 980, 756, 532 and 308, so these limits keep the boxes. The paging
            // buttons at 120 and the back button at 1170 fall outside.
            if (!item || item->getPositionY() < 300 || item->getPositionY() > 1000) continue;
            // Whether a level is open is read from the picture and not from isEnabled, so the two
            // can be checked against each other.
            const bool open = Shows(item->GetSprite(), "box11.png");
            Box box{item->getPosition(), open ? item->getTag() : -1, item->isEnabled(), ""};
            if (open) {
                for (int i = 0; i < 3; ++i) {
                    // The three radishes lie 48 apart, centred 102 below the box: for a box at
                    // (120, 980) they are at x 72, 120 and 168, y 878.
                    const engine::Vec2 at(box.at.x - 48 + 48 * i, box.at.y - 102);
                    // Sprites are matched by their exact place. A missing radish adds no character
                    // and a doubled one adds two, so either fault shows in the length of the
                    // string.
                    for (engine::Node* n : scene->getChildren())
                        if (auto* s = dynamic_cast<engine::Sprite*>(n))
                            if (s->getPosition() == at)
                                box.radishes += Shows(s, "radish1.png") ? "1" : "0";
                }
            }
            boxes.push_back(box);
        }
        return boxes;
    }

    engine::HeadlessDriver driver;
};

TEST_F(Picker, FreshProgressShowsOnlyTheFirstLevelOpen) {
    CModeScene* scene = Open(2, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetMode(), 2);
    EXPECT_EQ(scene->GetPage(), 0);
    EXPECT_FALSE(scene->GetPrePageButton()->isVisible());
    EXPECT_FALSE(scene->GetPrePageButton()->isEnabled());
    EXPECT_TRUE(scene->GetNextPageButton()->isVisible());
    std::vector<Box> want;
    for (int r = 0; r < 16; ++r)
        want.push_back(r == 0 ? Box{{120, 980}, 0, true, "000"}
                              : Box{CModeScene::BoxCentre(r, 0), -1, false, ""});
    EXPECT_EQ(Grid(scene), want);
    // The last box of the 4 x 4 page, at (678, 308).
    EXPECT_EQ(want[15].at, engine::Vec2(120 + 186 * 3, 980 - 224 * 3));
    // The level number sits 5 above its box, over the buttons.
    bool number = false;
    for (engine::Node* n : scene->getChildren())
        if (auto* label = dynamic_cast<CLabel*>(n))
            number = number ||
                     (label->getString() == "1" && label->getPosition() == engine::Vec2(120, 985) &&
                      label->getLocalZOrder() == 1001);
    EXPECT_TRUE(number);
    // A locked box cannot be pressed.
    driver.tap(CModeScene::BoxCentre(1, 0));
    driver.step();
    EXPECT_EQ(sceneworld::Running(), scene);
}

TEST_F(Picker, PagesFollowTheNextRoundAndItsSixteenRule) {
    // N counts from 0, so 16 means level 17, the first one on page 1. When that level is locked
    // and the hint is 0, N goes back to 0 and page 0 opens; a hint of 1 keeps both. Values outside
    // the levels only have their page limited: -7 gives page 0 and 99 gives page 1, while N itself
    // stays as stored.
    struct Case {
        const char* what;
        int next;
        int openUpTo;  // levels 0..openUpTo open
        int hint;
        int page, nextAfter;
    } cases[] = {
        {"N 16 with level 17 open", 16, 16, 0, 1, 16},
        {"N 16 with level 17 locked, from the menu", 16, 15, 0, 0, 0},
        {"N 16 with level 17 locked, from the picker's own paging", 16, 15, 1, 1, 16},
        {"N 25 after the last level", 25, 24, 0, 1, 25},
        {"a damaged N below the levels", -7, 0, 0, 0, -7},
        {"a damaged N beyond the levels", 99, 24, 0, 1, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from empty progress. Without it the first case would leave level 17
        // open, and the next two need it locked.
        SetUp();
        // Setting a round opens it, and r % 4 gives the levels different radish counts: index 17
        // gets 1, shown as "100", and index 24 gets 0, shown as "000".
        for (int r = 0; r <= c.openUpTo; ++r) Progress().setRound(1, r, r % 4);
        Progress().SetNextRound(1, c.next);
        CModeScene* scene = Open(1, c.hint);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->GetPage(), c.page);
        EXPECT_EQ(Progress().GetNextRound(1), c.nextAfter);
        std::vector<Box> grid = Grid(scene);
        // 25 levels fill one page of 16 and leave 9 for the second.
        ASSERT_EQ(grid.size(), c.page == 0 ? 16u : 9u);
        if (c.page == 1) {
            EXPECT_FALSE(scene->GetNextPageButton()->isVisible());
            EXPECT_FALSE(scene->GetNextPageButton()->isEnabled());
            EXPECT_TRUE(scene->GetPrePageButton()->isEnabled());
            // Levels 17 to 25 fill rows 0 to 2; level 25 alone in column 0.
            EXPECT_EQ(grid[0].at, engine::Vec2(120, 980));
            EXPECT_EQ(grid[8].at, engine::Vec2(120, 980 - 2 * 224));
            // Only with all levels open do these two boxes carry a level and radishes; in the
            // cases that open fewer, at least one of them is locked.
            if (c.openUpTo >= 24) {
                EXPECT_EQ(grid[8], (Box{{120, 532}, 24, true, "000"}));
                EXPECT_EQ(grid[1], (Box{{306, 980}, 17, true, "100"}));
            }
        }
    }
}

TEST_F(Picker, PagingMovesNBySixteenAndBackAndEndsOnlyClick) {
    // All levels are opened so that no lock affects the paging. N = 20 lies on page 1, and one
    // page back is 20 - 16 = 4.
    for (int r = 0; r < 25; ++r) Progress().setRound(0, r, 0);
    Progress().SetNextRound(0, 20);
    CModeScene* scene = Open(0, 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetPage(), 1);
    // Called directly because the button is hidden and disabled on the last page, so a tap could
    // not reach the handler.
    scene->OnNextPage(nullptr);  // at the end: only the click
    driver.step();
    EXPECT_EQ(sceneworld::Running(), scene);
    EXPECT_EQ(Progress().GetNextRound(0), 20);

    driver.tap({180, 120});  // previous page
    driver.step();
    // Paging runs a new picker instead of changing the old one, so the pointer has to be fetched
    // again before it is used.
    scene = sceneworld::RunningAs<CModeScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetPage(), 0);
    EXPECT_EQ(Progress().GetNextRound(0), 4);
    scene->OnPrePage(nullptr);  // at the start: only the click
    driver.step();
    EXPECT_EQ(sceneworld::Running(), scene);

    driver.tap({620, 120});  // next page
    driver.step();
    scene = sceneworld::RunningAs<CModeScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetPage(), 1);
    EXPECT_EQ(Progress().GetNextRound(0), 20);

    // Destroying a picker saves the file, and with it N.
    const std::string file = sceneworld::Dir() + "picker.dat";
    // The old file is removed first, so whatever Load reads below was written when the tap left
    // the picker.
    std::remove(file.c_str());
    driver.tap({85, 1170});  // back to the main menu
    driver.step();
    EXPECT_NE(sceneworld::RunningAs<CMainScene>(), nullptr);
    // Memory now holds 3, which differs from the saved N, so the 20 found after Load can only come
    // from the file.
    Progress().SetNextRound(0, 3);
    ASSERT_TRUE(CGStorageData::Instance()->Load());
    EXPECT_EQ(Progress().GetNextRound(0), 20);
}

TEST_F(Picker, AnOpenBoxStartsItsLevel) {
    // Only index 1, the second level, is set here, with two radishes; the box therefore reads
    // "110" and the round started below is 1, not 2.
    Progress().setRound(3, 1, 2);
    CModeScene* scene = Open(3, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Grid(scene)[1], (Box{{306, 980}, 1, true, "110"}));
    driver.tap({306, 980});
    driver.step();
    EXPECT_NE(sceneworld::RunningAs<CPlayScene>(), nullptr);
    EXPECT_EQ(CGData::Instance()->GetMode(), 3);
    EXPECT_EQ(CGData::Instance()->GetRound(), 1);
}

}  // namespace
