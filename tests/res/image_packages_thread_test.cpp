// CImagePackages::AddAll decodes on several threads; its own program, which
// the test command also runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/file_package.h"
#include "engine/render/image.h"
#include "picture_package.h"
#include "res/image_package.h"
#include "res/image_packages.h"
#include "res/shelf_packer.h"

namespace {

using restest::Bytes;
using restest::Package;
using restest::Png;

// AddAll decodes side by side but must leave exactly what Adds one by one
// leave: places, atlases, pixels, error numbers. The list mixes everything
// Add treats apart: enough pictures to fill an atlas, repeats, a missing and
// a damaged entry, a three-channel picture and one larger than an atlas.
TEST(CImagePackages, AddAllLeavesWhatAddsOneByOneLeave) {
    const Bytes rgb = Png(20, 20, 50, 60, 70, true);
    std::vector<CFilePackage::Entry> entries = {
        {"rgb", rgb},
        {"big", Png(300, 8, 1, 1, 1)},
        {"junk", Bytes(rgb.begin(), rgb.begin() + rgb.size() / 2)}};
    std::vector<std::string> names;
    for (int i = 0; i < 7; ++i) {
        const std::string name = "p" + std::to_string(i);
        entries.emplace_back(name, Png(100, 90 + i, 10, static_cast<unsigned char>(i), 3));
        names.push_back(name);
        if (i == 2) names.insert(names.end(), {"rgb", "p0", "absent", "big", "junk", "p2"});
    }
    auto package = Package(entries);
    const struct {
        const char* what;
        CFilePackage* package;
    } cases[] = {{"a package", package.get()}, {"no package", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CImagePackages one(256, 256, true);
        for (const std::string& name : names) one.Add(c.package, name);
        CImagePackages all(256, 256, true);
        all.AddAll(c.package, names);
        ASSERT_EQ(all.GetAtlasCount(), one.GetAtlasCount());
        EXPECT_EQ(all.GetErrorNo(), one.GetErrorNo());
        for (int a = 0; a < one.GetAtlasCount(); ++a) {
            CImagePackage* want = one.GetAtlas(a);
            CImagePackage* got = all.GetAtlas(a);
            EXPECT_EQ(got->GetErrorNo(), want->GetErrorNo()) << "atlas " << a;
            const engine::Image& gotPixels = got->GetPixels();
            const engine::Image& wantPixels = want->GetPixels();
            ASSERT_EQ(gotPixels.getDataLen(), wantPixels.getDataLen()) << "atlas " << a;
            EXPECT_TRUE(std::equal(gotPixels.getData(),
                                   gotPixels.getData() + gotPixels.getDataLen(),
                                   wantPixels.getData()))
                << "atlas " << a;
            for (const std::string& name : names) {
                ShelfPacker::Place w{-1, -1, -1, -1}, g{-1, -1, -1, -1};
                EXPECT_EQ(got->GetPlace(name, &g), want->GetPlace(name, &w)) << name;
                EXPECT_EQ(g.x, w.x) << name;
                EXPECT_EQ(g.y, w.y) << name;
                EXPECT_EQ(g.width, w.width) << name;
                EXPECT_EQ(g.height, w.height) << name;
            }
        }
    }
    // With the package, seven pictures of 100 x ~95 fill two atlases of 256.
    CImagePackages all(256, 256, true);
    all.AddAll(package.get(), names);
    EXPECT_EQ(all.GetAtlasCount(), 2);
    EXPECT_TRUE(all.IsExist("p6"));
    EXPECT_FALSE(all.IsExist("rgb"));
    EXPECT_FALSE(all.IsExist("big"));
}

}  // namespace
