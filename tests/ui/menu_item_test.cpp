/*
 * Checks how menu items pick their pictures by frame name and how they hold a caption or other
 * content, without any running scene. AddFrames registers small frames under the names a test
 * needs, an item is created from a base name, and Shows tells from the texture rectangle which
 * frame it ended up with. The frame cache is shared by the process, so each test creates its
 * kept::All before adding frames. Both item types give null when no frame fits the name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../support/kept_state.h"
#include "app/enviroment.h"
#include "cpt_file.h"
#include "data/crypt.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "ui/localize.h"
#include "ui/menu_item_frame.h"
#include "ui/switch_menu_item.h"

namespace {

// Frames of height h cut from one texture, told apart by their x.
void AddFrames(const std::vector<std::string>& names, float h = 100) {
    // Made at the first call and kept for the rest of the process. The picture itself does not
    // matter, as the tests look only at rectangles.
    static engine::Texture2D* texture = [] {
        auto* t = new engine::Texture2D();
        std::vector<unsigned char> pixels(256 * 128 * 4, 255);
        t->initWithData(pixels.data(), engine::Texture2D::PixelFormat::RGBA8888, 256, 128,
                        engine::Size(256, 128));
        return t;
    }();
    // Keeps counting over all calls, so no two frames share an x even when different tests add
    // them: seven frames in a first call take 0 to 6 and the next call starts at 7. With a width
    // of 60 the frames fit the 256 wide texture up to x = 196.
    static float x = 0;
    for (const auto& n : names) {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::create(texture, engine::Rect(x, 0, 60, h)), n);
        x += 1;
    }
}

engine::SpriteFrame* Frame(const std::string& name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

// False also for a null image, for a node that is not a sprite and for a name that is not
// registered, so a missing frame cannot pass as a match.
bool Shows(engine::Node* image, const std::string& frameName) {
    auto* sprite = dynamic_cast<engine::Sprite*>(image);
    return sprite && Frame(frameName) &&
           sprite->getTextureRect().origin.x == Frame(frameName)->getRect().origin.x;
}

TEST(CMenuItemFrame, FramesFallBackFromNumberedToPlain) {
    const kept::All kept;  // the frames it adds go with it
    AddFrames({"full1.png", "full2.png", "full3.png", "plain.png", "pressed1.png", "pressed2.png",
               "plain1x.png"});
    // The number 1 gives the normal picture, 2 the selected and 3 the disabled one. Without
    // plain1.png the item falls back to plain.png and has neither of the others; plain1x.png is a
    // near miss that must not be taken for plain1.png.
    struct Case {
        const char* name;
        const char* normal;  // null: Create fails
        bool selected, disabled;
    } cases[] = {
        {"full", "full1.png", true, true},
        {"plain", "plain.png", false, false},
        {"pressed", "pressed1.png", true, false},
        {"nothing", nullptr, false, false},
    };
    for (const auto& c : cases) {
        CMenuItemFrame* item = CMenuItemFrame::Create(c.name, nullptr);
        if (!c.normal) {
            EXPECT_EQ(item, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_TRUE(Shows(item->GetSprite(), c.normal)) << c.name;
        EXPECT_EQ(item->getSelectedImage() != nullptr, c.selected) << c.name;
        EXPECT_EQ(item->getDisabledImage() != nullptr, c.disabled) << c.name;
    }
}

TEST(CMenuItemFrame, RectIsCentredOnThePositionAndContentIsReplaced) {
    const kept::All kept;  // the frames it adds go with it
    AddFrames({"btn1.png"}, 100);
    CMenuItemFrame* item = CMenuItemFrame::Create("btn", nullptr);
    ASSERT_NE(item, nullptr);
    item->setPosition(400, 640);
    item->setScale(3);  // ignored by GetRect
    // The frame is 60 x 100, so the corner lies at 400 - 30 = 370 and 640 - 50 = 590. Had the
    // scale counted, the width would be 180.
    const engine::Rect r = item->GetRect();
    EXPECT_EQ(r.origin.x, 370);
    EXPECT_EQ(r.origin.y, 590);
    EXPECT_EQ(r.size.width, 60);

    engine::Node* first = engine::Node::create();
    item->SetNode(first);
    // Content is placed in the item's own coordinates, at the middle of the 60 x 100 frame: (30,
    // 50).
    EXPECT_EQ(first->getParent(), item);
    EXPECT_EQ(first->getPosition().x, 30);
    EXPECT_EQ(first->getPosition().y, 50);
    engine::Node* second = engine::Node::create();
    item->SetNode(second);
    EXPECT_EQ(first->getParent(), nullptr) << "the previous content is removed";
    item->SetText("ignored");  // not a label: left alone
    EXPECT_EQ(item->GetNode(), second);
}

TEST(CMenuItemFrame, SetDisplayFileShowsAnExistingFrameOnly) {
    const kept::All kept;  // the frames it adds go with it
    AddFrames({"icon1.png", "other.png"});
    CMenuItemFrame* item = CMenuItemFrame::Create("icon", nullptr);
    ASSERT_NE(item, nullptr);
    // The name is given without its ending. A missing frame returns false and leaves the old
    // picture; a plain name such as other.png is found without a number.
    EXPECT_FALSE(item->SetDisplayFile("missing"));
    EXPECT_TRUE(Shows(item->GetSprite(), "icon1.png"));
    EXPECT_TRUE(item->SetDisplayFile("other"));
    EXPECT_TRUE(Shows(item->GetSprite(), "other.png"));
}

TEST(CMenuItemFrame, CaptionIsHalfTheButtonHighAndMadeOnce) {
    const kept::All kept;  // the frames, the font's search path and its dictionary go
    // The caption font: CLocalize's English default, shipped enciphered.
    const std::string dir = testing::TempDir() + "hophome_font_" + std::to_string(::getpid()) + "/";
    engine::FileUtils::getInstance()->createDirectory(dir);
    WriteCptFile(dir + "font.ttf.cpt",
                 ReadWholeFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // The font file, the cipher and the search path are all in place before Reload, and Reload
    // comes before Create, so the caption can find and decipher its font by its bare name.
    Crypt::InstallResourceCipher();
    engine::FileUtils::getInstance()->addSearchPath(dir, true);
    CLocalize::Instance()->Reload();
    ASSERT_EQ(CLocalize::Instance()->GetFontName(), "font.ttf.cpt");

    AddFrames({"cap1.png"}, 100);
    CMenuItemFrame* item = CMenuItemFrame::Create("cap", "Play", nullptr);
    ASSERT_NE(item, nullptr);
    auto* label = dynamic_cast<engine::Label*>(item->GetNode());
    ASSERT_NE(label, nullptr);
    // The frame is 100 high, so the font size is 50.
    EXPECT_EQ(label->getTTFConfig().fontSize, 50);
    EXPECT_EQ(label->getString(), "Play");
    // A second text goes into the label that is already there, so pointers to it stay good and no
    // child is added.
    item->SetText("Again");
    EXPECT_EQ(item->GetNode(), label);
    EXPECT_EQ(label->getString(), "Again");
    EXPECT_EQ(item->getChildrenCount(), 2u) << "the image and one caption";
    ::unlink((dir + "font.ttf.cpt").c_str());
    ::rmdir(dir.c_str());
}

TEST(CSwitchMenuItem, StatesShowTheirFramesAndLockSelected) {
    const kept::All kept;  // the frames it adds go with it
    // State 0 is found under the ending 11 for music and 1 for sound. State 1 uses the ending 2,
    // and state 2 would use 3.
    AddFrames({"music11.png", "music2.png", "sound1.png"});
    CSwitchMenuItem* music = CSwitchMenuItem::itemFromFrameName("music", nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(Shows(music->GetSprite(), "music11.png"));
    // The frame ending in 2 is the picture of state 1 here, not a pressed look as in
    // CMenuItemFrame.
    EXPECT_EQ(music->getSelectedImage(), nullptr);
    music->Switch(1, false);
    EXPECT_EQ(music->GetIndex(), 1);
    EXPECT_TRUE(Shows(music->GetSprite(), "music2.png"));
    EXPECT_TRUE(music->isEnabled());
    music->Switch(2, true);  // no music3.png: the picture stays
    EXPECT_TRUE(Shows(music->GetSprite(), "music2.png"));
    EXPECT_FALSE(music->isEnabled());
    music->setEnabled(true);
    // The item was enabled by hand just before, so a repeated lock would show. That it stays
    // enabled also proves that index 2 was stored although it had no picture.
    music->Switch(2, true);  // the current state: nothing at all
    EXPECT_TRUE(music->isEnabled());
    // The lock does not take at state 0: even with true the item stays enabled.
    music->Switch(0, true);
    EXPECT_TRUE(music->isEnabled());

    CSwitchMenuItem* sound = CSwitchMenuItem::itemFromFrameName("sound", nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(Shows(sound->GetSprite(), "sound1.png"));
    EXPECT_EQ(CSwitchMenuItem::itemFromFrameName("none", nullptr), nullptr);
}

}  // namespace
