// This game's tile on the start screen decodes its icon on a helper while
// its captions render; its own program, which the test command also runs
// under ThreadSanitizer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../engine/log_capture.h"
#include "../res/picture_package.h"
#include "../support/kept_state.h"
#include "data/crypt.h"
#include "data/file_package.h"
#include "engine/core/autorelease_pool.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"
#include "ui/localize.h"
#include "ui/start_item.h"

namespace {

// Writes a small me.pkg for each case, creates the start tile from it and checks the title, the
// icon's pixels and how many log lines mention icon.png. The fixture puts a folder of its own
// ahead of the shipped tree, so the tile finds the package that WriteMe has just written. WriteMe
// therefore has to run before CStartItem::Create in each pass.
class StartItemIcon : public testing::Test {
protected:
    // This test's me.pkg found first, the shipped tree (fonts, dictionary)
    // after it.
    void SetUp() override {
        // The process id keeps two runs at the same time from overwriting each other's me.pkg.
        dir_ = testing::TempDir() + "hophome_start_item_" + std::to_string(::getpid()) + "/";
        ::mkdir(dir_.c_str(), 0777);
        Crypt::InstallResourceCipher();
        engine::FileUtils::getInstance()->setSearchPaths(
            {dir_, std::string(HOPHOME_BINARY_DIR) + "/Resources/"});
        CLocalize::Instance()->Reload();
    }
    void TearDown() override {
        // No frame runs in this test to drain the pool, so autoreleased objects are let go here,
        // before the folder is removed.
        engine::AutoreleasePool::getInstance()->clear();
        std::remove((dir_ + "me.pkg").c_str());
        ::rmdir(dir_.c_str());
    }
    void WriteMe(const std::vector<CFilePackage::Entry>& entries) {
        restest::Bytes framed;
        ASSERT_TRUE(CFilePackage::Build(entries, framed, nullptr));
        // The temporary stream closes at the end of this statement, so the whole package is
        // written before the caller creates the tile.
        std::ofstream(dir_ + "me.pkg", std::ios::binary)
            .write(reinterpret_cast<const char*>(framed.data()),
                   static_cast<std::streamsize>(framed.size()));
    }

    // Built before SetUp and destroyed after TearDown, so it spans every change the fixture makes.
    const kept::All kept_;
    std::string dir_;
};

TEST_F(StartItemIcon, TheIconShowsItsPicturesOrIsLeftOutWithOneLine) {
    const std::string names = "<me><en><item name=\"Hop Home\"/></en></me>";
    const restest::Bytes xml(names.begin(), names.end());
    const restest::Bytes png = restest::Png(200, 200, 30, 160, 90);
    // Starts like a PNG signature but breaks off after four bytes, so the icon is present and
    // fails only when decoded.
    const restest::Bytes damaged = {0x89, 'P', 'N', 'G', 1, 2, 3, 4};
    const struct Case {
        const char* what;
        const restest::Bytes* icon;  // null: the package has none
        bool shown;
        size_t lines;  // about icon.png
    } cases[] = {
        {"a picture", &png, true, 0},
        {"bytes that do not decode", &damaged, false, 1},
        {"no icon in the package", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CFilePackage::Entry> entries = {{"name.xml", xml}};
        if (c.icon) entries.emplace_back("icon.png", *c.icon);
        WriteMe(entries);
        enginetest::LogCapture log;
        engine::RefPtr<CStartItem> item(CStartItem::Create(nullptr));
        ASSERT_TRUE(item);
        // No frame is stepped after Create, so the icon's outcome must be settled by the time it
        // returns.
        EXPECT_EQ(log.count({"icon.png"}), c.lines);
        ASSERT_NE(item->GetTitle(), nullptr) << "the title renders beside the decode";
        EXPECT_GT(item->GetTitle()->getContentSize().width, 0);
        ASSERT_EQ(item->GetIcon() != nullptr, c.shown);
        if (!c.shown) continue;
        engine::Texture2D* texture = item->GetIcon()->getTexture();
        ASSERT_NE(texture, nullptr);
        const engine::Image& pixels = *texture->getSource();
        ASSERT_EQ(pixels.getWidth(), 200);
        // The picture was made with 30, 160, 90, so its first pixel must hold these bytes in that
        // order.
        EXPECT_EQ(pixels.getData()[0], 30);
        EXPECT_EQ(pixels.getData()[1], 160);
        EXPECT_EQ(pixels.getData()[2], 90);
        // Drawn before the title, as the tile always drew it.
        EXPECT_EQ(item->getChildren().front(), item->GetIcon());
    }
}

}  // namespace
