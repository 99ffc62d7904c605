// Label::preloadFont reads a font file and opens it on helper threads; its
// own program, which the test command also runs under ThreadSanitizer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/crypt.h"
#include "engine/core/autorelease_pool.h"
#include "engine/nodes/label.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"
#include "log_capture.h"

using namespace engine;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
}

void write(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The picture a label of text renders, as its texture holds it.
std::vector<unsigned char> picture(Label* label) {
    if (!label || !label->getTexture()) return {};
    const Image& image = *label->getTexture()->getSource();
    return std::vector<unsigned char>(image.getData(), image.getData() + image.getDataLen());
}

// Every test names files of its own, new each time it runs (a repeated run
// too): the font bytes a process read are kept by their path for the process.
class LabelPreload : public ::testing::Test {
protected:
    void SetUp() override {
        Crypt::InstallResourceCipher();
        static int runs = 0;
        run_ = ++runs;
    }
    void TearDown() override {
        AutoreleasePool::getInstance()->clear();
        for (const std::string& f : files_) std::remove(f.c_str());
    }
    std::string path(const std::string& name) {
        files_.push_back(std::string(HOPHOME_BINARY_DIR) + "/preload_" + std::to_string(getpid()) +
                         "_" + std::to_string(run_) + "_" + name);
        return files_.back();
    }
    // An enciphered copy of the test font.
    std::string cipheredFont(const std::string& name) {
        const std::vector<unsigned char> plain = fileBytes(kFont);
        EXPECT_FALSE(plain.empty());
        const std::string file = path(name + ".ttf.cpt");
        write(file, Crypt::EncipherResource(plain.data(), static_cast<int>(plain.size())));
        return file;
    }
    std::vector<std::string> files_;
    int run_ = 0;
};

// The labels right after the preload (its read and opening may still be
// under way) and later ones draw what labels of the plain font draw, at the
// sizes it opened and at others; the warmed fonts hold no trace of the
// characters they drew.
TEST_F(LabelPreload, LabelsOfAPreloadedFontDrawWhatTheFontDraws) {
    const struct {
        int points;
        const char* text;
        int width;
    } cases[] = {{30, "Hop Home", 0},
                 {22, "Fox Trail", 0},
                 {40, "Play Now", 0},
                 {30, "Light the way home, one lantern at a time", 200}};
    std::vector<std::vector<unsigned char>> want;
    for (const auto& c : cases) {
        want.push_back(picture(Label::createWithTTF(TTFConfig(kFont, c.points), c.text,
                                                    TextHAlignment::CENTER, c.width)));
        ASSERT_FALSE(want.back().empty()) << c.text;
    }
    const std::string font = cipheredFont("a");
    Label::preloadFont(font, {30, 22, 48, 0, 5000});  // 48 unused, the last two refused
    Label::preloadFont(font, {30});                   // a second call starts nothing more
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(picture(Label::createWithTTF(TTFConfig(font, c.points), c.text,
                                               TextHAlignment::CENTER, c.width)),
                  want[i])
            << c.text;
    }
    AutoreleasePool::getInstance()->clear();  // the fonts close with their labels
    std::remove(font.c_str());                // read once: later labels need no file
    EXPECT_EQ(
        picture(Label::createWithTTF(TTFConfig(font, 30), "Hop Home", TextHAlignment::CENTER)),
        want[0]);
}

// A wrong guess costs nothing but the read: a name not found starts nothing
// and says nothing, and a file that fails to read is read again by the first
// label, which fails, or succeeds once the file is good, as without a
// preload.
TEST_F(LabelPreload, AFailedPreloadLeavesTheLabelToReadTheFileItself) {
    enginetest::LogCapture log(Log::Level::Info);
    Label::preloadFont(path("missing.ttf.cpt"));
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    EXPECT_EQ(Label::createWithTTF(TTFConfig(path("missing.ttf.cpt"), 30), "ok"), nullptr);

    const std::string font = path("b.ttf.cpt");
    write(font, {1, 2, 3, 4, 5, 6, 7, 8});  // no cipher frame: refused
    Label::preloadFont(font);
    EXPECT_EQ(Label::createWithTTF(TTFConfig(font, 30), "ok"), nullptr);
    const std::vector<unsigned char> plain = fileBytes(kFont);
    write(font, Crypt::EncipherResource(plain.data(), static_cast<int>(plain.size())));
    EXPECT_NE(Label::createWithTTF(TTFConfig(font, 30), "ok"), nullptr);
}

}  // namespace
