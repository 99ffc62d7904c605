// Images, property lists, sprite sheets and the sheet packer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/plist.h"
#include "engine/render/image.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "offscreen_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TempDir {
public:
    TempDir() : path_(std::string(HOPHOME_BINARY_DIR) + "/eng_res_" + std::to_string(getpid())) {
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(PlistTest, ReadsTypedDictionariesAndRefusesEverythingElse) {
    const std::string good =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
        "<key>font_name</key><string>deja.ttf</string>"
        "<key>font_y</key><real>0.1</real><key>n</key><integer>42</integer>"
        "<key>on</key><true/><key>list</key><array><string>a</string><integer>2</integer></array>"
        "<key>inner</key><dict><key>k</key><string>v</string></dict>"
        "<key>dangling</key></dict></plist>";
    ValueMap m =
        parsePlistDictionary(reinterpret_cast<const unsigned char*>(good.data()), good.size());
    EXPECT_EQ(m["font_name"].asString(), "deja.ttf");
    EXPECT_FLOAT_EQ(m["font_y"].asFloat(), 0.1f);
    EXPECT_EQ(m["n"].asInt(), 42);
    EXPECT_EQ(m["n"].asString(), "42");
    EXPECT_TRUE(m["on"].asBool());
    ASSERT_EQ(m["list"].asValueVector().size(), 2u);
    EXPECT_EQ(m["inner"].asValueMap().at("k").asString(), "v");
    EXPECT_EQ(m.count("dangling"), 0u);
    EXPECT_EQ(m["font_name"].asValueMap().size(), 0u);

    std::string deep = "<plist><dict>";
    for (int i = 0; i < 200; ++i) deep += "<key>d</key><dict>";
    const std::string bad[] = {"",
                               "not xml at all",
                               "<plist><array/></plist>",
                               "<plist><dict>",
                               std::string("\0\1\2<dict>", 9),
                               deep};
    for (const std::string& b : bad) {
        ValueMap r =
            parsePlistDictionary(reinterpret_cast<const unsigned char*>(b.data()), b.size());
        EXPECT_TRUE(r.empty() || b == deep) << b.substr(0, 20);
    }
    EXPECT_TRUE(getValueMapFromFile("no-such-dictionary.xml").empty());
}

TEST(ImageTest, DecodesAndSavesPngInEveryChannelLayout) {
    TempDir dir;
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 255};
    Image a;
    ASSERT_TRUE(a.initWithRawData(rgba, 2, 2, 32));
    ASSERT_TRUE(a.saveToFile(dir / "a.png"));
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6};
    Image b;
    ASSERT_TRUE(b.initWithRawData(rgb, 2, 1, 24));
    ASSERT_TRUE(b.saveToFile(dir / "b.png"));
    // An 8-bit palette picture (2 x 1), as many tools write small images.
    fs::copy_file(std::string(HOPHOME_SOURCE_DIR) + "/tests/engine/data/palette.png",
                  dir / "c.png");

    struct Case {
        std::string file;
        int bpp;
        std::vector<unsigned char> first;
    };
    const Case cases[] = {{"a.png", 32, {255, 0, 0, 255, 0, 255, 0, 128}},
                          {"b.png", 24, {1, 2, 3, 4, 5, 6}},
                          {"c.png", 24, {10, 20, 30, 200, 100, 50}}};
    for (const Case& c : cases) {
        const std::string bytes = readAll(dir / c.file);
        Image img;
        ASSERT_TRUE(img.initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          bytes.size()))
            << c.file;
        EXPECT_EQ(img.getBitsPerPixel(), c.bpp) << c.file;
        EXPECT_EQ(img.hasAlpha(), c.bpp == 32);
        EXPECT_EQ(std::vector<unsigned char>(img.getData(), img.getData() + c.first.size()),
                  c.first)
            << c.file;
        // Truncated files and junk are refused, not half-decoded.
        Image cut;
        EXPECT_FALSE(cut.initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           bytes.size() / 2));
        EXPECT_TRUE(cut.isEmpty());
    }
    // A chunk whose length claims more bytes than there are is refused at
    // once. This 70 x 10 picture (found by the fuzzer) has one bit flipped in
    // its IDAT length; handed to the decoder, it inflated for minutes.
    const std::string grown =
        readAll(std::string(HOPHOME_SOURCE_DIR) + "/tests/engine/data/long_idat_length.png");
    ASSERT_FALSE(grown.empty());
    Image longChunk;
    EXPECT_FALSE(longChunk.initWithImageData(reinterpret_cast<const unsigned char*>(grown.data()),
                                             grown.size()));
    Image none;
    EXPECT_FALSE(none.initWithImageData(nullptr, 0));
    EXPECT_FALSE(none.initWithImageFile("no-such.png"));
    EXPECT_FALSE(none.initWithRawData(rgb, 2, 1, 16));
}

TEST(SpriteFrameCacheTest, SheetsAddLookUpAndRemoveTheirFrames) {
    TempDir dir;
    const std::string plist =
        "<plist><dict><key>frames</key><dict>"
        "<key>trim.png</key><dict><key>frame</key><string>{{2,3},{10,12}}</string>"
        "<key>offset</key><string>{-1.5,2}</string><key>rotated</key><false/>"
        "<key>sourceSize</key><string>{20,20}</string></dict>"
        "<key>turn.png</key><dict><key>textureRect</key><string>{{14,0},{8,4}}</string>"
        "<key>textureRotated</key><true/><key>spriteSourceSize</key><string>{8,4}</string></dict>"
        "<key>broken.png</key><dict><key>frame</key><string>{{0,0},{0,0}}</string></dict>"
        "</dict><key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></"
        "dict>"
        "</dict></plist>";
    std::ofstream(dir / "sheet.plist") << plist;
    std::vector<unsigned char> px(32 * 16 * 4, 255);
    Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), 32, 16, 32));
    ASSERT_TRUE(img.saveToFile(dir / "sheet.png"));

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(dir / "sheet.plist");
    SpriteFrame* trim = cache->getSpriteFrameByName("trim.png");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->getRect(), Rect(2, 3, 10, 12));
    EXPECT_EQ(trim->getOffset(), Vec2(-1.5f, 2));
    EXPECT_EQ(trim->getOriginalSize(), Size(20, 20));
    EXPECT_FALSE(trim->isRotated());
    EXPECT_EQ(trim->getTexture(), TextureCache::getInstance()->getTextureForKey(dir / "sheet.png"));
    SpriteFrame* turn = cache->getSpriteFrameByName("turn.png");
    ASSERT_NE(turn, nullptr);
    EXPECT_TRUE(turn->isRotated());
    EXPECT_EQ(cache->getSpriteFrameByName("broken.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("trim"), nullptr);

    // A frame someone else holds survives removeUnused; the other goes.
    Sprite* s = Sprite::createWithSpriteFrameName("trim.png");
    ASSERT_NE(s, nullptr);
    s->retain();
    SpriteFrame* held = trim;
    held->retain();
    AutoreleasePool::getInstance()->clear();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("trim.png"), held);
    EXPECT_EQ(cache->getSpriteFrameByName("turn.png"), nullptr);
    held->release();
    cache->addSpriteFramesWithFile(dir / "sheet.plist");
    cache->removeSpriteFramesFromFile(dir / "sheet.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("trim.png"), nullptr);
    EXPECT_EQ(cache->getFrameCount(), 0u);
    s->release();
    TextureCache::getInstance()->removeAllTextures();
}

// The packer, run as the build runs it: same frames, same bytes; and a packed
// trimmed frame draws exactly like the picture it came from.
class SheetPackerTest : public enginetest::OffscreenTest {};

TEST_F(SheetPackerTest, PacksTrimmedFramesDeterministicallyAndTheyDrawInPlace) {
    const std::string respack = std::string(HOPHOME_BINARY_DIR) + "/tools/respack/respack";
    if (!fs::exists(respack)) GTEST_SKIP() << "respack not built";
    TempDir dir;
    fs::create_directories(dir / "frames");
    auto save = [&](const std::string& name, int w, int h, auto f) {
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color4B c = f(x, y);
                unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        Image img;
        ASSERT_TRUE(img.initWithRawData(px.data(), w, h, 32));
        ASSERT_TRUE(img.saveToFile(dir / ("frames/" + name)));
    };
    auto bordered = [](int x, int y) {
        if (x < 6 || x >= 20 || y < 3 || y >= 11) return Color4B(0, 0, 0, 0);
        return x < 13 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255);
    };
    save("b.png", 30, 16, bordered);
    save("a.png", 8, 8, [](int, int) { return Color4B(0, 255, 0, 255); });
    save("empty.png", 5, 5, [](int, int) { return Color4B(0, 0, 0, 0); });
    const std::string cmd1 = respack + " sheet " + (dir / "frames") + " " + (dir / "s1.png") + " " +
                             (dir / "s1.plist") + " s.png >/dev/null";
    const std::string cmd2 = respack + " sheet " + (dir / "frames") + " " + (dir / "s2.png") + " " +
                             (dir / "s2.plist") + " s.png >/dev/null";
    ASSERT_EQ(std::system(cmd1.c_str()), 0);
    ASSERT_EQ(std::system(cmd2.c_str()), 0);
    EXPECT_EQ(readAll(dir / "s1.png"), readAll(dir / "s2.png"));
    EXPECT_EQ(readAll(dir / "s1.plist"), readAll(dir / "s2.plist"));
    EXPECT_NE(std::system(
                  (respack + " sheet " + (dir / "nowhere") + " x.png x.plist 2>/dev/null").c_str()),
              0);

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(dir / "s1.plist", dir / "s1.png");
    SpriteFrame* b = cache->getSpriteFrameByName("b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getRect().size, Size(14, 8));
    EXPECT_EQ(b->getOriginalSize(), Size(30, 16));
    ASSERT_NE(cache->getSpriteFrameByName("empty.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("empty.png")->getOriginalSize(), Size(5, 5));

    // The packed frame against the original picture, texel for texel.
    Sprite* packed = Sprite::createWithSpriteFrame(b);
    const std::string original = dir / "frames/b.png";
    Sprite* plain = Sprite::create(original);
    ASSERT_NE(plain, nullptr);
    packed->setPosition(200, 400);
    plain->setPosition(600, 400);
    scene_->addChild(packed);
    scene_->addChild(plain);
    Image img = shot();
    for (int dy = -9; dy <= 9; ++dy)
        for (int dx = -16; dx <= 16; ++dx) {
            const Color4B p = enginetest::pixel(img, 200 + dx, 1279 - (400 + dy));
            const Color4B q = enginetest::pixel(img, 600 + dx, 1279 - (400 + dy));
            ASSERT_TRUE(p == q) << "dx " << dx << " dy " << dy;
        }
    EXPECT_EQ(enginetest::pixel(img, 200 - 15 + 7, 1279 - 400), Color4B(255, 0, 0, 255));
    EXPECT_EQ(enginetest::pixel(img, 200 - 15 + 14, 1279 - 400), Color4B(0, 0, 255, 255));
    cache->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
}

}  // namespace
