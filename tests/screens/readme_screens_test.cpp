// The README shows a picture of every scene, drawn by scripts/screens.sh. Here
// the script draws them again, into the build tree, and every committed
// picture must be its new drawing pixel for pixel: a headless run draws the
// same in every run (fixed frame steps, the clock standing still, fresh
// storage), and the small pictures are made by our own code (respack thumb),
// so any difference is a change in what the game draws. A picture that
// differs leaves a map of where beside the new drawing.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../support/pixel_compare.h"
#include "engine/render/image.h"

namespace {

const std::string kCommitted = std::string(HOPHOME_SOURCE_DIR) + "/docs/screens/";
const std::string kWork = std::string(HOPHOME_BINARY_DIR) + "/readme-screens/";
const std::string kDrawn = kWork + "drawn/";
constexpr long kMostBytes = 1024 * 1024;  // every committed picture together
#if defined(__x86_64__)
constexpr bool kSameMachine = true;
#else
constexpr bool kSameMachine = false;
#endif

std::set<std::string> Pictures(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 &&
                name.find("-diff") == std::string::npos)
                names.insert(name);
        }
        ::closedir(d);
    }
    return names;
}

std::vector<unsigned char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReadmeScreens : public ::testing::Test {
protected:
    // One drawing of every scene for the whole program.
    static void SetUpTestSuite() {
        if (!kSameMachine) return;
        engine::Image::initDecoders();
        ::mkdir(kWork.c_str(), 0777);
        const std::string command = "bash '" + std::string(HOPHOME_SOURCE_DIR) +
                                    "/scripts/screens.sh' --build '" + HOPHOME_BINARY_DIR +
                                    "' --out '" + kDrawn + "' >'" + kWork + "screens.log' 2>&1";
        status_ = std::system(command.c_str());
    }
    void SetUp() override {
        if (!kSameMachine)
            GTEST_SKIP() << "the committed pictures are drawn on x86-64; another architecture's "
                            "software renderer and font rasteriser need not round alike";
        ASSERT_EQ(status_, 0) << "scripts/screens.sh failed; see " << kWork << "screens.log";
    }
    static int status_;
};
int ReadmeScreens::status_ = -1;

// The README shows every committed picture, and the script draws exactly
// those: a new scene or a withdrawn one changes both together.
TEST_F(ReadmeScreens, TheReadmeShowsEveryPictureTheScriptDraws) {
    const std::set<std::string> committed = Pictures(kCommitted), drawn = Pictures(kDrawn);
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(committed, drawn) << "run bash scripts/screens.sh and commit docs/screens/";
    const std::vector<unsigned char> readme = Bytes(std::string(HOPHOME_SOURCE_DIR) + "/README.md");
    const std::string text(readme.begin(), readme.end());
    long bytes = 0;
    for (const std::string& name : committed) {
        EXPECT_NE(text.find("docs/screens/" + name), std::string::npos)
            << "the README does not show docs/screens/" << name;
        bytes += static_cast<long>(Bytes(kCommitted + name).size());
    }
    EXPECT_LE(bytes, kMostBytes) << "the README's pictures are to stay small";
}

TEST_F(ReadmeScreens, EveryCommittedPictureIsWhatTheGameDrawsNow) {
    for (const std::string& name : Pictures(kCommitted)) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> committedBytes = Bytes(kCommitted + name);
        const std::vector<unsigned char> drawnBytes = Bytes(kDrawn + name);
        engine::Image committed, drawn;
        ASSERT_TRUE(committed.initWithImageData(committedBytes.data(), committedBytes.size()));
        ASSERT_TRUE(drawn.initWithImageData(drawnBytes.data(), drawnBytes.size()))
            << "the script drew no " << name;
        const std::string diff = kDrawn + name.substr(0, name.size() - 4) + "-diff.png";
        const pixels::Difference d = pixels::Compare(committed, drawn, 0, diff);
        EXPECT_EQ(d.differing, 0)
            << "docs/screens/" << name << " differs from what the game draws now in "
            << d.differing << " of " << d.pixels << " pixels (largest channel difference "
            << d.largest << "): compare " << kDrawn << name << ", see " << diff
            << "; when the change is meant, run bash scripts/screens.sh and commit the pictures";
    }
}

}  // namespace
