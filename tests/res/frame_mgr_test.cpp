#include "res/frame_mgr.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../support/kept_state.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/ref.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture2d.h"

namespace {

// Frames in the engine's cache, told apart by their rectangle's x.
void AddFrames(std::initializer_list<const char*> names) {
    static float x = 0;
    for (const char* name : names) {
        engine::SpriteFrame* frame =
            engine::SpriteFrame::create(nullptr, engine::Rect(x += 1, 0, 10, 10));
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    }
}

// Compares pointers over a fixed list of names. A frame cached under another name, such as
// k-1.png, comes back as "?", so a new name used with Names has to be listed here.
std::string Name(engine::SpriteFrame* frame) {
    // Which cached name holds this frame.
    for (const char* n :
         {"a-1.png", "a-2.png", "a-4.png", "s.png", "s-1.png", "t.png", "c_l_1.png", "c_u_1.png",
          "d_d_1.png", "e_l_1.png", "e_l_2.png", "e_r_1.png", "b-1.png"})
        if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(n) == frame) return n;
    return "?";
}

std::vector<std::string> Names(const FRAMES& frames) {
    std::vector<std::string> out;
    for (const auto& f : frames) out.push_back(Name(f.get()));
    return out;
}

using V = std::vector<std::string>;

TEST(CFrameMgr, AnimationsStopAtTheFirstGapAndFallBackToTheSingleFrame) {
    const kept::Caches caches;  // no frame or list of another test, none left for the next
    AddFrames({"a-1.png", "a-2.png", "a-4.png", "s.png", "s-1.png", "t.png"});
    CFrameMgr* mgr = CFrameMgr::Instance();
    // a-3.png is missing, so the list ends after a-2.png and a-4.png is left out.
    EXPECT_EQ(Names(*mgr->GetFrames("a")), (V{"a-1.png", "a-2.png"}));
    // Numbered frames win over the plain s.png; t has none, so t.png alone makes its list.
    EXPECT_EQ(Names(*mgr->GetFrames("s")), (V{"s-1.png"}));
    EXPECT_EQ(Names(*mgr->GetFrames("t")), (V{"t.png"}));
    EXPECT_EQ(mgr->GetFrames("a"), mgr->GetFrames("a")) << "cached";
    EXPECT_EQ(Name(mgr->GetFrame("t")), "t.png");
    EXPECT_EQ(mgr->GetFrame("t.png"), nullptr) << "GetFrame appends .png";
}

TEST(CFrameMgr, FirstRequestDecidesForTheWholeRun) {
    const kept::Caches caches;  // no frame or list of another test, none left for the next
    CFrameMgr* mgr = CFrameMgr::Instance();
    EXPECT_TRUE(mgr->GetFrames("b")->empty());
    AddFrames({"b-1.png"});  // the sheet arrives later
    // The empty list of the first request was kept, so the new frame does not show here, while
    // GetFrame below does find it.
    EXPECT_TRUE(mgr->GetFrames("b")->empty());
    EXPECT_NE(mgr->GetFrame("b-1"), nullptr);
}

TEST(CFrameMgr, CharacterDirectionsBorrowFromLeftThenRight) {
    const kept::Caches caches;  // no frame or list of another test, none left for the next
    AddFrames({"c_l_1.png", "c_u_1.png", "d_d_1.png", "e_l_1.png", "e_l_2.png", "e_r_1.png"});
    struct Case {
        const char* name;
        V left, right, up, down;
    } cases[] = {
        {"c", {"c_l_1.png"}, {"c_l_1.png"}, {"c_u_1.png"}, {"c_l_1.png"}},
        {"d", {}, {}, {}, {"d_d_1.png"}},
        {"e", {"e_l_1.png", "e_l_2.png"}, {"e_r_1.png"}, {"e_r_1.png"}, {"e_r_1.png"}},
        {"nobody", {}, {}, {}, {}},
    };
    // A missing right takes left, and a missing up or down takes right, borrowed or not: up and
    // down of e show e_r_1.png. Nothing is borrowed from down, so d keeps three empty lists.
    for (const auto& c : cases) {
        const CFrameMgr::CharFrames* f = CFrameMgr::Instance()->GetCharFrames(c.name);
        EXPECT_EQ(Names(f->left), c.left) << c.name;
        EXPECT_EQ(Names(f->right), c.right) << c.name;
        EXPECT_EQ(Names(f->up), c.up) << c.name;
        EXPECT_EQ(Names(f->down), c.down) << c.name;
        EXPECT_EQ(&f->ForDirection(0), &f->left);
        EXPECT_EQ(&f->ForDirection(1), &f->right);
        EXPECT_EQ(&f->ForDirection(2), &f->up);
        EXPECT_EQ(&f->ForDirection(3), &f->down);
        EXPECT_EQ(&f->ForDirection(9), &f->left);
    }
    EXPECT_EQ(CFrameMgr::Instance()->GetCharFrames("c"), CFrameMgr::Instance()->GetCharFrames("c"));
}

TEST(CFrameMgr, CachedListsKeepTheirFramesAlive) {
    const kept::Caches caches;  // no frame or list of another test, none left for the next
    AddFrames({"k-1.png"});
    FRAMES* k = CFrameMgr::Instance()->GetFrames("k");
    ASSERT_EQ(k->size(), 1u);
    engine::SpriteFrame* frame = (*k)[0].get();
    // Ends the cache's hold on the frame; the list k, read again after ClearUnused, must still
    // have it.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("k-1.png");
    CFrameMgr::Instance()->ClearUnused();
    EXPECT_EQ((*k)[0].get(), frame);
    EXPECT_GE(frame->getReferenceCount(), 1u);
}

// A left scene's sheet must be able to go: the lists built of its frames
// (one animation, one character) are dropped with it, the other sheet's stay,
// and a later request builds a list again from what the cache holds then.
TEST(CFrameMgr, ForgettingASheetDropsOnlyTheListsOfItsFrames) {
    const kept::Caches caches;  // no frame or list of another test, none left for the next
    const unsigned char pixel[4] = {1, 2, 3, 4};
    engine::RefPtr<engine::Texture2D> left(new engine::Texture2D()), kept(new engine::Texture2D());
    left->release();
    kept->release();
    for (engine::Texture2D* t : {left.get(), kept.get()})
        ASSERT_TRUE(t->initWithData(pixel, engine::Texture2D::PixelFormat::RGBA8888, 1, 1,
                                    engine::Size(1, 1)));
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    auto add = [&](engine::Texture2D* t, const char* name) {
        cache->addSpriteFrame(engine::SpriteFrame::create(t, engine::Rect(0, 0, 1, 1)), name);
    };
    add(left.get(), "play-1.png");
    add(left.get(), "play-2.png");
    add(left.get(), "walker_l_1.png");
    add(kept.get(), "menu-1.png");
    engine::AutoreleasePool::getInstance()->clear();  // the frames' creation references
    CFrameMgr* mgr = CFrameMgr::Instance();
    ASSERT_EQ(mgr->GetFrames("play")->size(), 2u);
    ASSERT_EQ(mgr->GetCharFrames("walker")->left.size(), 1u);
    const FRAMES* menu = mgr->GetFrames("menu");
    ASSERT_EQ(menu->size(), 1u);
    engine::SpriteFrame* play = cache->getSpriteFrameByName("play-1.png");
    engine::SpriteFrame* walker = cache->getSpriteFrameByName("walker_l_1.png");
    const unsigned playHeld = play->getReferenceCount(), walkerHeld = walker->getReferenceCount();

    mgr->ForgetSheet(left.get());
    // Only the sprite-frame cache holds them now: removing them there lets
    // the sheet go.
    EXPECT_EQ(play->getReferenceCount(), 1u);
    EXPECT_LT(play->getReferenceCount(), playHeld);
    EXPECT_EQ(walker->getReferenceCount(), 1u);
    EXPECT_LT(walker->getReferenceCount(), walkerHeld);
    EXPECT_EQ(mgr->GetFrames("menu"), menu) << "another sheet's list stays as it was";
    ASSERT_EQ(menu->size(), 1u);

    cache->removeSpriteFrameByName("play-2.png");
    EXPECT_EQ(mgr->GetFrames("play")->size(), 1u) << "built again from what the cache holds";
    EXPECT_EQ(mgr->GetCharFrames("walker")->left.size(), 1u);
    mgr->ForgetSheet(nullptr);  // nothing to forget
    EXPECT_EQ(mgr->GetFrames("menu"), menu);
}

}  // namespace
