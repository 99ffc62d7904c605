// Character-map and TrueType labels, checked on the offscreen surface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "data/crypt.h"
#include "engine/nodes/label.h"
#include "engine/nodes/label_atlas.h"
#include "engine/platform/file_utils.h"
#include "offscreen_fixture.h"

using namespace engine;
using enginetest::paint;
using enginetest::pixel;

namespace {

// The TrueType tests need this font installed at this path. Without it, createWithTTF gives no
// label and the byte vector in the cipher test stays empty.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Label positions count y upwards while image rows count down from the top, so the row is flipped
// on the 1280-high surface: yUp 105 reads row 1174.
Color4B at(const Image& image, int x, int yUp) {
    return pixel(image, x, 1279 - yUp);
}

class LabelsTest : public enginetest::OffscreenTest {};

TEST_F(LabelsTest, CharacterMapCellsFollowCharacterCodesFromTheFirstCharacter) {
    // Three columns, two rows of 10 x 10 cells holding '0'..'5'.
    const Color4B cells[6] = {{255, 0, 0, 255},     {0, 255, 0, 255},   {0, 0, 255, 255},
                              {255, 255, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}};
    // Integer division picks the cell, counted row by row from the top left: x 25, y 12 gives 1 *
    // 3 + 2, the cell of '5'.
    auto map = paint(30, 20, [&](int x, int y) { return cells[(y / 10) * 3 + x / 10]; });
    LabelAtlas* label = LabelAtlas::create("", "unused", 10, 10, '0');
    EXPECT_EQ(label, nullptr) << "a missing map gives no label";

    struct Derived : LabelAtlas {
        using LabelAtlas::LabelAtlas;
    };
    // Built by hand because initWithString takes a texture already in memory, so the test needs no
    // map file.
    auto* l = new Derived();
    ASSERT_TRUE(l->initWithString("5 3", map.get(), 10, 10, '0'));
    l->autorelease();
    // Three characters of 10 each: the space takes up its width although nothing is drawn for it.
    EXPECT_EQ(l->getContentSize(), Size(30, 10));
    l->setPosition(100, 100);
    scene_->addChild(l);
    Image img = shot();
    // The label starts at x 100, so 105, 115 and 125 are the middles of its three places and 135
    // lies past its end. '5' is five codes after '0', hence cell 5; a space comes before '0' and
    // so falls outside the map.
    EXPECT_EQ(at(img, 105, 105), cells[5]);
    EXPECT_EQ(at(img, 115, 105), Color4B(0, 0, 0, 255));  // ' ' has no cell
    EXPECT_EQ(at(img, 125, 105), cells[3]);
    EXPECT_EQ(at(img, 135, 105), Color4B(0, 0, 0, 255));

    // A shorter text must also clear the place it no longer fills, which is what the black pixel
    // at 125 shows.
    l->setString("20");
    img = shot();
    EXPECT_EQ(l->getContentSize(), Size(20, 10));
    EXPECT_EQ(at(img, 105, 105), cells[2]);
    EXPECT_EQ(at(img, 115, 105), cells[0]);
    EXPECT_EQ(at(img, 125, 105), Color4B(0, 0, 0, 255));
}

// Counts over a half-open box in image rows, y down. Only red is looked at, so white text counts
// and pure blue text does not.
int brightPixels(const Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pixel(img, x, y).r > 128) ++n;
    return n;
}

TEST_F(LabelsTest, TrueTypeLabelDrawsInsideItsBoxAndRerendersOnChange) {
    Label* label = Label::createWithTTF(TTFConfig(kFont, 60), "Hop", TextHAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    const Size one = label->getContentSize();
    EXPECT_GT(one.width, 60);
    EXPECT_GT(one.height, 50);
    label->setPosition(400, 640);
    scene_->addChild(label);
    Image img = shot();
    // The label is centred on half the surface's height, so its box spans the same numbers counted
    // from the top or from the bottom, and y0 and y1 serve as image rows without a flip.
    const int x0 = static_cast<int>(400 - one.width / 2),
              x1 = static_cast<int>(400 + one.width / 2);
    const int y0 = static_cast<int>(640 - one.height / 2),
              y1 = static_cast<int>(640 + one.height / 2);
    EXPECT_GT(brightPixels(img, x0, y0, x1, y1), 300);
    // Two pixels of slack allow for the fractions the casts cut off. The areas tested are
    // everything above the box and everything to its right.
    EXPECT_EQ(brightPixels(img, 0, 0, 800, y0 - 2), 0);
    EXPECT_EQ(brightPixels(img, x1 + 2, 0, 800, 1280), 0);

    label->setString("Hop Home");
    EXPECT_GT(label->getContentSize().width, one.width * 2);
    label->setMaxLineWidth(one.width * 1.5f);  // "Home" goes to a second line
    EXPECT_GT(label->getContentSize().height, one.height * 1.8f);
    EXPECT_LE(label->getContentSize().width, one.width * 1.5f + 1);

    label->setTextColor(Color4B(0, 0, 255, 255));
    img = shot();
    EXPECT_EQ(brightPixels(img, 0, 0, 800, 1280), 0) << "no red left: the text is blue";
}

// What a label shows: its size and its texture's pixels.
struct Drawn {
    Size size;
    std::vector<unsigned char> pixels;
};
// Copies the pixels, so a snapshot stays as it was when a setter later changes the same label. A
// label with no texture, or a texture with no source image, gives an empty list.
Drawn drawn(const Label* label) {
    Drawn d{label->getContentSize(), {}};
    const Texture2D* t = label->getTexture();
    if (t && t->getSource()) {
        const Image& image = *t->getSource();
        d.pixels.assign(
            image.getData(),
            image.getData() + static_cast<size_t>(image.getBytesPerRow()) * image.getHeight());
    }
    return d;
}

// Colour and width given at creation (one render) draw exactly what setting
// them after a plain creation draws, and each of them takes effect.
TEST_F(LabelsTest, ColourAndWidthGivenAtCreationDrawWhatTheSettersDraw) {
    const struct {
        const char* text;
        TextHAlignment alignment;
        int width;
        Color4B colour;
        // False only skips the line-break checks; it does not assert that the text stays on one
        // line.
        bool breaks;  // the width breaks the text into lines
    } cases[] = {
        {"Bug Band", TextHAlignment::CENTER, 126, Color4B(70, 45, 25, 255), false},
        {"Follow the tracks in the snow to the den.", TextHAlignment::CENTER, 300,
         Color4B(255, 255, 255, 255), true},
        {"Hop Home", TextHAlignment::LEFT, 0, Color4B(255, 255, 0, 255), false},
        {"One two three four", TextHAlignment::RIGHT, 150, Color4B(90, 55, 25, 200), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Label* once =
            Label::createWithTTF(TTFConfig(kFont, 22), c.text, c.alignment, c.width, c.colour);
        Label* plain = Label::createWithTTF(TTFConfig(kFont, 22), c.text, c.alignment);
        ASSERT_NE(once, nullptr);
        ASSERT_NE(plain, nullptr);
        // Taken before the setters run, as the picture with no width limit and the default colour.
        // Later it would equal the result it is compared with.
        const Drawn white = drawn(plain);
        plain->setMaxLineWidth(static_cast<float>(c.width));
        plain->setTextColor(c.colour);
        const Drawn a = drawn(once), b = drawn(plain);
        EXPECT_EQ(a.size, b.size);
        EXPECT_FALSE(a.pixels.empty());
        EXPECT_TRUE(a.pixels == b.pixels) << "the same pixels";
        if (c.breaks) {
            // The unbroken text is one line high, so more than 1.8 times that means at least two
            // lines.
            EXPECT_GT(a.size.height, white.size.height * 1.8f) << "the width broke the line";
            EXPECT_LE(a.size.width, c.width);
        }
        // White is the default colour, so the white case cannot show that its colour took effect.
        if (!(c.colour == Color4B(255, 255, 255, 255))) {
            EXPECT_FALSE(a.pixels == white.pixels) << "the colour is drawn";
        }
    }
}

// A setter given what the label has keeps its picture; a change renders a new
// one whose size the label reports at once (callers lay out right after).
TEST_F(LabelsTest, OnlyAChangeRendersAndTheNewSizeIsThereAtOnce) {
    Label* label = Label::createWithTTF(TTFConfig(kFont, 30), "Hop", TextHAlignment::CENTER, 200,
                                        Color4B(70, 45, 25, 255));
    ASSERT_NE(label, nullptr);
    // Set before the text changes, so that the check below shows the anchor's point following the
    // new size: half the width and the full height.
    label->setAnchorPoint(Vec2(0.5f, 1.0f));
    // Held, so that a new picture cannot take the old one's address.
    const RefPtr<Texture2D> first(label->getTexture());
    ASSERT_NE(first.get(), nullptr);
    // Each setter repeats a value given at creation, so none of them may replace the texture.
    label->setTextColor(Color4B(70, 45, 25, 255));
    label->setMaxLineWidth(200);
    label->setAlignment(TextHAlignment::CENTER);
    label->setString("Hop");
    EXPECT_EQ(label->getTexture(), first.get()) << "nothing changed, nothing rendered";

    // A copy, since the label's own size changes with the next text.
    const Size small = label->getContentSize();
    label->setString("Hop Home Hop Home");
    const Size big = label->getContentSize();
    EXPECT_GT(big.height, small.height) << "two lines at width 200";
    // One unit of size is one pixel of the texture.
    EXPECT_EQ(big, Size(static_cast<float>(label->getTexture()->getPixelsWide()),
                        static_cast<float>(label->getTexture()->getPixelsHigh())));
    EXPECT_EQ(label->getAnchorPointInPoints(), Vec2(big.width / 2, big.height));
    const RefPtr<Texture2D> brown(label->getTexture());
    label->setTextColor(Color4B(0, 0, 255, 255));
    EXPECT_NE(label->getTexture(), brown.get()) << "a new colour, a new picture";
    EXPECT_EQ(label->getContentSize(), big);
    // An empty text drops the texture and leaves a zero size, rather than keeping the last
    // picture.
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_EQ(label->getTexture(), nullptr);
}

TEST_F(LabelsTest, FontsAreReadThroughFileUtilsSoEncipheredFontsWork) {
    // Comes first, before the font is enciphered and before a label reads it back.
    Crypt::InstallResourceCipher();
    std::ifstream in(kFont, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<unsigned char> plain((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ASSERT_FALSE(plain.empty());
    const std::vector<unsigned char> framed =
        Crypt::EncipherResource(plain.data(), static_cast<int>(plain.size()));
    // The process id keeps test programs running at the same time from sharing a file.
    const std::string path =
        std::string(HOPHOME_BINARY_DIR) + "/font_" + std::to_string(getpid()) + ".ttf.cpt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the label opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(framed.data()),
               static_cast<std::streamsize>(framed.size()));

    EXPECT_NE(Label::createWithTTF(TTFConfig(path, 30), "ok"), nullptr);
    EXPECT_EQ(Label::createWithTTF(TTFConfig(path + ".nope", 30), "ok"), nullptr);
    Label* empty = Label::create();
    // An unknown font, a size of 0 and one of 100000 are each refused with false, and the label
    // keeps its zero size.
    EXPECT_FALSE(empty->setTTFConfig(TTFConfig("no-such-font.ttf", 30)));
    EXPECT_FALSE(empty->setTTFConfig(TTFConfig(kFont, 0)));
    EXPECT_FALSE(empty->setTTFConfig(TTFConfig(kFont, 100000)));
    EXPECT_EQ(empty->getContentSize(), Size());
    std::remove(path.c_str());
}

}  // namespace
