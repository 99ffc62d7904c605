/*
 * Checks how pictures become sprites, from the bottom up: rectangles placed by the shelf packer,
 * pictures painted into one atlas, a list of atlases that grows when one is full, and single
 * images loaded on their own. Pictures are mostly built in memory by the test helpers and wrapped
 * in a package, from which an atlas or image takes them by name. Adding paints pixels only; the
 * texture appears when a sprite is asked for. The last stages draw sprites offscreen and read back
 * pixels, also after a device reset, and feed the loader headers it must refuse.
 */
#include "res/image_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine/offscreen_fixture.h"
#include "app/gdata.h"
#include "data/crypt.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/render/texture2d.h"
#include "picture_package.h"
#include "res/image.h"
#include "res/image_packages.h"
#include "res/shelf_packer.h"

namespace {

using restest::Bytes;
using restest::Package;
using restest::Png;
using Result = ShelfPacker::Result;

// One Add call on a packer and what it must answer. For kFull and kTooLarge the x and y are not
// compared, so they are left at 0.
struct Step {
    int w, h;
    Result result;
    int x, y;  // the place when kPlaced
};

// The steps of a case run in order on one packer, so each place depends on those before it. In the
// second case three pictures fill 500 of 512 across, so the fourth, 100 wide, opens a shelf at y =
// 80, the tallest so far. In the last case 16 x 30 fits across the shelf at y = 40 but would end
// at 70 of 64; 16 x 24 ends at exactly 64 and is placed, which shows that a kFull answer does not
// close the packer to smaller pictures.
TEST(ShelfPacker, PlacesOnShelvesUnderTheTallest) {
    struct Case {
        const char* what;
        int width, height;
        std::vector<Step> steps;
    };
    // Five columns and five rows: i = 7 goes to (200, 100). The 26th would need a sixth shelf from
    // 500 to 600, past the height of 512.
    std::vector<Step> hundreds;
    for (int i = 0; i < 25; ++i)
        hundreds.push_back({100, 100, Result::kPlaced, i % 5 * 100, i / 5 * 100});
    hundreds.push_back({100, 100, Result::kFull, 0, 0});
    const Case cases[] = {
        {"five 100 x 100 a shelf, 25 in all, the 26th is full", 512, 512, hundreds},
        {"the next shelf starts under the tallest of 50, 80, 60",
         512,
         512,
         {{200, 50, Result::kPlaced, 0, 0},
          {200, 80, Result::kPlaced, 200, 0},
          {100, 60, Result::kPlaced, 400, 0},
          {100, 10, Result::kPlaced, 0, 80}}},
        {"larger than the atlas is refused and changes nothing",
         512,
         512,
         {{513, 10, Result::kTooLarge, 0, 0},
          {10, 513, Result::kTooLarge, 0, 0},
          {0, 10, Result::kTooLarge, 0, 0},
          {10, 10, Result::kPlaced, 0, 0}}},
        {"taller than the room left under the current shelf is full",
         64,
         64,
         {{32, 40, Result::kPlaced, 0, 0},
          {40, 10, Result::kPlaced, 0, 40},
          {16, 30, Result::kFull, 0, 0},
          {16, 24, Result::kPlaced, 40, 40},
          {64, 1, Result::kFull, 0, 0}}},
    };
    for (const Case& c : cases) {
        // A new packer for each case, as shelves carry over from step to step.
        ShelfPacker packer(c.width, c.height);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            // Starts at -1, which no placement gives, so a refused Add that wrote even (0, 0)
            // would show below.
            ShelfPacker::Place place{-1, -1, -1, -1};
            EXPECT_EQ(packer.Add(s.w, s.h, &place), s.result) << c.what << ", step " << i;
            if (s.result == Result::kPlaced) {
                EXPECT_EQ(place.x, s.x) << c.what << ", step " << i;
                EXPECT_EQ(place.y, s.y) << c.what << ", step " << i;
            } else {
                EXPECT_EQ(place.x, -1) << c.what << ", step " << i << " wrote a place";
            }
        }
    }
}

// Sides already a multiple of eight stay as they are, 9 becomes 16, and zero or a negative side
// becomes 0. An alpha atlas holds four bytes a pixel, so 500 x 300 asks for 504 * 304 * 4 = 612864
// bytes.
TEST(CImagePackage, SidesRoundUpToMultiplesOfEight) {
    const struct {
        int w, h, wantW, wantH;
    } cases[] = {{500, 300, 504, 304}, {512, 512, 512, 512}, {1, 9, 8, 16}, {0, -4, 0, 0}};
    for (const auto& c : cases) {
        CImagePackage atlas(c.w, c.h, true);
        EXPECT_EQ(atlas.GetWidth(), c.wantW) << c.w;
        EXPECT_EQ(atlas.GetHeight(), c.wantH) << c.h;
        EXPECT_EQ(atlas.GetPixels().getDataLen(), static_cast<size_t>(c.wantW) * c.wantH * 4);
    }
    // An atlas without area can be built, but even a picture of 1 x 1 that loaded well finds no
    // room in it.
    CImagePackage empty(0, 0, true);
    CImage tiny;
    const Bytes png = Png(1, 1, 9, 9, 9);
    ASSERT_TRUE(tiny.Load(png.data(), png.size(), false));
    EXPECT_FALSE(empty.AddImage("a", &tiny));
}

// 26 pictures of 100 x 100 in 512 x 512 atlases.
TEST(CImagePackages, TheTwentySixthOpensASecondAtlasAtItsOrigin) {
    // The green value is the picture's index, so no two pictures have the same pixels.
    std::vector<CFilePackage::Entry> entries;
    for (int i = 0; i < 26; ++i)
        entries.emplace_back("p" + std::to_string(i),
                             Png(100, 100, 10, static_cast<unsigned char>(i), 0));
    auto package = Package(entries);
    ASSERT_EQ(package->EntryCount(), 26u);

    CImagePackages packages(512, 512, true);
    for (int i = 0; i < 26; ++i)
        ASSERT_TRUE(packages.Add(package.get(), "p" + std::to_string(i))) << i;
    ASSERT_EQ(packages.GetAtlasCount(), 2);
    CImagePackage* first = packages.GetAtlas(0);
    // The first atlas was tried with p25 before the second was opened, and keeps that answer.
    EXPECT_EQ(first->GetErrorNo(), ImagePackageInterface::RESULT_FULL);
    ShelfPacker::Place place;
    // p5 is the sixth picture, so it is the first on the second shelf.
    ASSERT_TRUE(first->GetPlace("p5", &place));
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 100);
    EXPECT_FALSE(first->IsExist("p25"));
    ASSERT_TRUE(packages.GetAtlas(1)->GetPlace("p25", &place));
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
    EXPECT_TRUE(packages.IsExist("p25"));
    // The lookup goes by name over the whole list: p25 is found although it lies in the second
    // atlas, and a name never added gives null.
    EXPECT_NE(packages.CreateSprite("p25"), nullptr);
    EXPECT_EQ(packages.CreateSprite("p26"), nullptr);
    // Releases what waits in the pool while the atlases still exist.
    engine::AutoreleasePool::getInstance()->clear();
}

// A refusal for channels or size leaves the error at RESULT_OK; only a picture that can't be read
// sets RESULT_READ. Callers must therefore go by what Add returns, not by the error. The count
// stays at 1 because another atlas of the same kind would refuse the picture too.
TEST(CImagePackages, RefusedPicturesNeverOpenAnAtlas) {
    // The last argument makes a picture of three channels; without it there are four. The junk
    // entry is the first half of these bytes, so it begins like a real PNG and breaks off.
    const Bytes rgb = Png(20, 20, 50, 60, 70, true);
    auto package = Package({{"rgb.png", rgb},
                            {"rgba.png", Png(20, 20, 1, 1, 1)},
                            {"big.png", Png(600, 8, 1, 1, 1)},
                            {"junk.png", Bytes(rgb.begin(), rgb.begin() + rgb.size() / 2)}});
    struct Case {
        const char* name;
        bool alpha;
        bool added;
        ImagePackageInterface::RESULT error;
    } cases[] = {
        {"rgb.png", true, false, ImagePackageInterface::RESULT_OK},  // three channels, alpha atlas
        {"rgba.png", false, false,
         ImagePackageInterface::RESULT_OK},  // four channels, opaque atlas
        {"big.png", true, false, ImagePackageInterface::RESULT_OK},
        {"junk.png", true, false, ImagePackageInterface::RESULT_READ},
        {"absent.png", true, false, ImagePackageInterface::RESULT_READ},
        {"rgb.png", false, true, ImagePackageInterface::RESULT_OK},
        {"rgba.png", true, true, ImagePackageInterface::RESULT_OK},
    };
    for (const Case& c : cases) {
        // New for each case, so the error and the atlas count come from this one picture.
        CImagePackages packages(512, 512, c.alpha);
        EXPECT_EQ(packages.Add(package.get(), c.name), c.added) << c.name;
        EXPECT_EQ(packages.GetErrorNo(), c.error) << c.name;
        EXPECT_EQ(packages.GetAtlasCount(), 1) << c.name;
        EXPECT_EQ(packages.CreateSprite(c.name) != nullptr, c.added) << c.name;
    }
    // A null picture or a null package is refused with false, and the null package counts as a
    // failed read.
    CImagePackage atlas(64, 64, true);
    EXPECT_FALSE(atlas.AddImage("null", nullptr));
    EXPECT_FALSE(atlas.Add(nullptr, "x"));
    EXPECT_EQ(atlas.GetErrorNo(), ImagePackageInterface::RESULT_READ);
    engine::AutoreleasePool::getInstance()->clear();
}

// The JPEG the art ships: three channels, so an alpha atlas never takes it.
TEST(CImagePackages, AJpegIsRefusedByAnAlphaAtlas) {
    // The cipher has to be in place before the .cpt file is read. The start marker FF D8 checked
    // below shows that plain JPEG bytes came out.
    Crypt::InstallResourceCipher();
    const std::vector<unsigned char> jpeg = engine::FileUtils::getInstance()->getDataFromFile(
        std::string(HOPHOME_BINARY_DIR) + "/Resources/start_background.jpg.cpt");
    ASSERT_GT(jpeg.size(), 3u);
    ASSERT_EQ(jpeg[0], 0xFF);
    ASSERT_EQ(jpeg[1], 0xD8);
    auto package = Package({{"bg.jpg", jpeg}});
    CImagePackages alpha(1024, 1280, true);
    EXPECT_FALSE(alpha.Add(package.get(), "bg.jpg"));
    EXPECT_EQ(alpha.CreateSprite("bg.jpg"), nullptr);
    // The same size as the alpha atlas, so taking the picture here proves that the refusal above
    // was about channels and not about room.
    CImagePackages opaque(1024, 1280, false);
    EXPECT_TRUE(opaque.Add(package.get(), "bg.jpg"));
}

// The second Add answers true, as the name is present, but the other package's picture is ignored:
// the width stays 8, not 16, and the first byte is still the red 200 of the picture at the atlas's
// origin.
TEST(CImagePackage, AddingANameAgainKeepsTheFirstPicture) {
    auto one = Package({{"a", Png(8, 8, 200, 0, 0)}});
    auto two = Package({{"a", Png(16, 16, 0, 200, 0)}});
    CImagePackage atlas(64, 64, true);
    ASSERT_TRUE(atlas.Add(one.get(), "a"));
    EXPECT_TRUE(atlas.Add(two.get(), "a"));
    ShelfPacker::Place place;
    ASSERT_TRUE(atlas.GetPlace("a", &place));
    EXPECT_EQ(place.width, 8);
    EXPECT_EQ(atlas.GetPixels().getData()[0], 200);
}

// Additions only drop the texture; the next sprite makes one for all of them,
// sharing the atlas's pixels, and sprites made before keep the texture that
// holds their pixels: a later addition paints into a copy, never into what
// they show.
TEST(CImagePackage, OneTextureForARunOfAdditions) {
    auto package =
        Package({{"a", Png(8, 8, 1, 1, 1)}, {"b", Png(8, 8, 2, 2, 2)}, {"c", Png(8, 8, 3, 3, 3)}});
    CImagePackage atlas(64, 64, true);
    ASSERT_TRUE(atlas.Add(package.get(), "a"));
    ASSERT_TRUE(atlas.Add(package.get(), "b"));
    // Two additions and still no texture, since nobody has asked for a sprite.
    EXPECT_EQ(atlas.GetTexture(), nullptr);
    engine::Sprite* a = atlas.CreateSprite("a");
    engine::Sprite* b = atlas.CreateSprite("b");
    ASSERT_TRUE(a && b);
    engine::Texture2D* first = atlas.GetTexture();
    EXPECT_EQ(a->getTexture(), first);
    EXPECT_EQ(b->getTexture(), first);
    EXPECT_EQ(first->getSource().get(), &atlas.GetPixels()) << "the texture copied the pixels";
    ASSERT_TRUE(atlas.Add(package.get(), "c"));
    EXPECT_EQ(atlas.GetTexture(), nullptr);
    engine::Sprite* c = atlas.CreateSprite("c");
    ASSERT_NE(c, nullptr);
    // Comparing addresses is sound here: the earlier sprites still use the first texture, so a new
    // one can't have taken its place in memory.
    EXPECT_NE(c->getTexture(), first);
    EXPECT_EQ(a->getTexture(), first) << "an earlier sprite lost its texture";
    ShelfPacker::Place place;
    ASSERT_TRUE(atlas.GetPlace("c", &place));
    // Byte offset of the picture's top left pixel. The third 8-wide picture lies at (16, 0), so
    // this is (0 * 64 + 16) * 4 = 64.
    const size_t at = (static_cast<size_t>(place.y) * atlas.GetWidth() + place.x) * 4;
    EXPECT_EQ(atlas.GetPixels().getData()[at], 3);
    EXPECT_EQ(first->getSource()->getData()[at], 0) << "painted into a texture already made";
    EXPECT_EQ(first->getSource()->getData()[0], 1);
    engine::AutoreleasePool::getInstance()->clear();
}

// Adds nothing to the offscreen fixture, whose scene, backend and screenshot the drawing tests
// use.
class ImageDrawTest : public enginetest::OffscreenTest {};

// Two pictures side by side in one atlas; a sprite of the second shows only
// the second, corner pixel included, and nothing of its neighbour.
TEST_F(ImageDrawTest, APackedIconDrawsItsOwnPixels) {
    auto package = Package({{"red", Png(40, 40, 220, 0, 0)}, {"blue", Png(24, 32, 0, 0, 220)}});
    CImagePackage atlas(128, 128, true);
    ASSERT_TRUE(atlas.Add(package.get(), "red"));
    ASSERT_TRUE(atlas.Add(package.get(), "blue"));
    engine::Sprite* sprite = atlas.CreateSprite("blue");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize().width, 24);
    sprite->setAnchorPoint(engine::Vec2(0, 0));
    // Scene y runs upward on a height of 1280: the bottom edge at 1048 plus the height of 32 puts
    // the top at 1080, which is 200 down the screen.
    sprite->setPosition(engine::Vec2(100, 1280 - 232));  // top left at screen (100, 200)
    scene_->addChild(sprite);
    engine::Image image = shot();
    const engine::Color4B inside = enginetest::pixel(image, 110, 210);
    EXPECT_EQ(inside.b, 220);
    EXPECT_EQ(inside.r, 0);
    // The bottom right pixel, at 100 + 24 - 1 and 200 + 32 - 1. Its colour 1, 2, 3 differs from
    // the fill, so a flipped or shifted picture would show.
    const engine::Color4B corner = enginetest::pixel(image, 123, 231);
    EXPECT_EQ(corner.r, 1);
    EXPECT_EQ(corner.g, 2);
    EXPECT_EQ(corner.b, 3);
    EXPECT_EQ(enginetest::pixel(image, 100, 210).r, 0) << "the red neighbour shows";
    EXPECT_EQ(enginetest::pixel(image, 125, 210).b, 0) << "drawn wider than the picture";
}

// A lost render device: textures come back on their own, then the restore
// notification makes the atlas and the image take their kept pixels again
// (the atlas's texture shares them, so it takes the same ones).
TEST_F(ImageDrawTest, ADeviceResetRebuildsAtlasAndImageTextures) {
    backend_->setDeviceResetHook([] { CGData::Instance()->OnGraphicsRestored(); });
    auto package = Package({{"g", Png(16, 16, 0, 180, 0)}, {"icon.png", Png(32, 32, 180, 180, 0)}});
    CImagePackage atlas(64, 64, true);
    // Gets a picture but no sprite, so it has no texture when the reset comes.
    CImagePackage untouched(64, 64, true);
    ASSERT_TRUE(atlas.Add(package.get(), "g"));
    ASSERT_TRUE(untouched.Add(package.get(), "g"));
    CImage image;
    ASSERT_TRUE(image.Load(package.get(), "icon.png", false));
    engine::Sprite* icon = atlas.CreateSprite("g");
    engine::Sprite* whole = image.CreateSprite();
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(whole, nullptr);
    icon->setPosition(engine::Vec2(100, 1180));   // centre at screen (100, 100)
    whole->setPosition(engine::Vec2(300, 1180));  // centre at screen (300, 100)
    scene_->addChild(icon);
    scene_->addChild(whole);
    EXPECT_EQ(enginetest::pixel(shot(), 100, 100).g, 180);

    // Addresses of the pixel sources before the reset. Afterwards the atlas must show the same
    // one, as texture and atlas share a buffer, while the image must have been given another.
    const auto* atlasSource = atlas.GetTexture()->getSource().get();
    const auto* imageSource = image.GetTexture()->getSource().get();
    backend_->handleDeviceReset();
    EXPECT_EQ(atlas.GetTexture()->getSource().get(), atlasSource);
    EXPECT_NE(image.GetTexture()->getSource().get(), imageSource);
    EXPECT_EQ(untouched.GetTexture(), nullptr) << "an atlas without texture makes none";
    const engine::Image after = shot();
    EXPECT_EQ(enginetest::pixel(after, 100, 100).g, 180);
    EXPECT_EQ(enginetest::pixel(after, 300, 100).r, 180);
    // Taken off again, so a later reset of this backend no longer calls into the shared state.
    backend_->setDeviceResetHook(nullptr);
}

// A few bytes declaring a huge picture must not reach the decoder, which
// would allocate all of it first.
TEST(CImage, HeadersDeclaringHugePicturesAreRefusedUnread) {
    // Writes v with the highest byte first, as PNG stores numbers: 30000 becomes 00 00 75 30.
    auto be32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    Bytes png = Png(16, 16, 1, 2, 3);
    Bytes hugePng = png;
    be32(hugePng, 16, 30000);  // IHDR width (its CRC no longer matches either)
    be32(hugePng, 20, 30000);
    Bytes noIhdr = png;
    // Byte 12 is the first letter of the first chunk's type, after the 8-byte signature and the
    // 4-byte length.
    noIhdr[12] = 'X';
    // A JPEG whose frame header (after one other segment) declares 5000 x 8.
    const Bytes hugeJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00,
                            0x0B, 0x08, 0x00, 0x08, 0x13, 0x88, 0x01, 0x01, 0x11, 0x00};
    const Bytes scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9};
    // The longest side allowed is 4096, checked on both sides of the limit and for width and
    // height alone. In the JPEG the height 00 08 comes before the width 13 88, which is 5000.
    const struct {
        const char* what;
        Bytes bytes;
        bool ok;
    } cases[] = {{"a real PNG", png, true},
                 {"30000 x 30000", hugePng, false},
                 {"4096 x 1", Png(4096, 1, 1, 2, 3), true},
                 {"4097 x 1", Png(4097, 1, 1, 2, 3), false},
                 {"1 x 4097", Png(1, 4097, 1, 2, 3), false},
                 {"no IHDR first", noIhdr, false},
                 {"a JPEG of 5000 x 8", hugeJpeg, false},
                 {"a JPEG scan before its frame", scanFirst, false},
                 {"an SVG", Bytes{'<', 's', 'v', 'g', '>'}, false}};
    for (const auto& c : cases) {
        CImage image;
        EXPECT_EQ(image.Load(c.bytes.data(), c.bytes.size(), false), c.ok) << c.what;
    }
}

// Names are matched with their case, so Icon.png is not found. After a failed Load the image has
// no texture, and asking it for a sprite gives null.
TEST(CImage, LoadRefusesWhatIsNotAPicture) {
    auto package = Package({{"icon.png", Png(4, 4, 1, 1, 1)}, {"text", Bytes{'h', 'i'}}});
    const struct {
        CFilePackage* package;
        const char* name;
        bool ok;
    } cases[] = {{package.get(), "icon.png", true},
                 {package.get(), "Icon.png", false},
                 {package.get(), "text", false},
                 {nullptr, "icon.png", false}};
    for (const auto& c : cases) {
        CImage image;
        EXPECT_EQ(image.Load(c.package, c.name, false), c.ok) << c.name;
        EXPECT_EQ(image.GetTexture() != nullptr, c.ok) << c.name;
        EXPECT_EQ(image.CreateSprite() != nullptr, c.ok) << c.name;
    }
    CImage image;
    // The first byte of a PNG signature, so the pointer is good and the length of 0 alone is the
    // reason to refuse.
    const unsigned char byte = 0x89;
    EXPECT_FALSE(image.Load(nullptr, 10, false));
    EXPECT_FALSE(image.Load(&byte, 0, false));
    engine::AutoreleasePool::getInstance()->clear();
}

}  // namespace
