// Label::preloadFont reads a font file on a thread of its own; its own
// program, which the test command also runs under ThreadSanitizer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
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

// Every test names files of its own: the font bytes a process read are kept
// by their path for the process.
class LabelPreload : public ::testing::Test {
protected:
    void SetUp() override { Crypt::InstallResourceCipher(); }
    void TearDown() override {
        AutoreleasePool::getInstance()->clear();
        for (const std::string& f : files_) std::remove(f.c_str());
    }
    std::string path(const std::string& name) {
        files_.push_back(std::string(HOPHOME_BINARY_DIR) + "/preload_" + std::to_string(getpid()) +
                         "_" + name);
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
};

// The label right after the preload (its read may still be under way) and
// later ones draw what a label of the plain font draws.
TEST_F(LabelPreload, LabelsOfAPreloadedFontDrawWhatTheFontDraws) {
    const std::vector<unsigned char> want =
        picture(Label::createWithTTF(TTFConfig(kFont, 30), "Hop Home", TextHAlignment::CENTER));
    ASSERT_FALSE(want.empty());
    const std::string font = cipheredFont("a");
    Label::preloadFont(font);
    Label::preloadFont(font);  // a second call starts nothing more
    EXPECT_EQ(
        picture(Label::createWithTTF(TTFConfig(font, 30), "Hop Home", TextHAlignment::CENTER)),
        want);
    std::remove(font.c_str());  // read once: later labels need no file
    EXPECT_EQ(
        picture(Label::createWithTTF(TTFConfig(font, 30), "Hop Home", TextHAlignment::CENTER)),
        want);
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
