// Whole-file reads and picture decodes stay bounded whatever is in a file's place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "log_capture.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;

class BoundedReads : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::string(HOPHOME_BINARY_DIR) + "/bounded_reads_" + std::to_string(::getpid());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        saved_ = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({dir_});
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(saved_);
        fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) {
        FILE* f = std::fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::string dir_;
    std::vector<std::string> saved_;
};

// Each hostile stand-in is refused at once with one line naming it and why;
// before, a FIFO blocked the read for ever and a link to /dev/zero read until
// memory ran out.
TEST_F(BoundedReads, OnlyRegularFilesWithinTheLimitAreReadWhole) {
    enginetest::LogCapture log;
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* why;
    } cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "not a regular file"},
        {"zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         "not a regular file"},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, "not a regular file"},
        {"huge",
         [](const std::string& p) {
             FILE* f = std::fopen(p.c_str(), "wb");
             std::fclose(f);
             ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(FileUtils::kMaxFileBytes + 1)), 0);
         },
         "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(path(c.name));
        const auto start = std::chrono::steady_clock::now();
        // By absolute path: the search paths only ever find regular files.
        EXPECT_TRUE(FileUtils::getInstance()->getDataFromFile(path(c.name)).empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(log.count({"error: files: refused " + path(c.name) + ": " + c.why}), 1u)
            << log.joined();
    }
    // A file's head is read without the rest, also from a huge one.
    write("small", "abcdef");
    EXPECT_EQ(FileUtils::getInstance()->getDataFromFile("small").size(), 6u);
    std::vector<unsigned char> head;
    std::string why;
    EXPECT_TRUE(FileUtils::readFile(path("small"), 4, false, &head, &why));
    EXPECT_EQ(head, (std::vector<unsigned char>{'a', 'b', 'c', 'd'}));
    EXPECT_FALSE(FileUtils::readFile(path("small"), 4, true, &head, &why));
    EXPECT_EQ(why, "larger than 4 bytes (6)");
    EXPECT_TRUE(FileUtils::readFile(path("huge"), 8, false, &head, &why));
    EXPECT_EQ(head.size(), 8u);
    // A missing stored file (absolute) is no refusal: info only, quiet by
    // default. A missing resource (searched for) is a warning.
    const size_t lines = log.lines().size();
    EXPECT_TRUE(FileUtils::getInstance()->getDataFromFile(path("absent")).empty());
    EXPECT_EQ(log.lines().size(), lines);
    EXPECT_TRUE(FileUtils::getInstance()->getDataFromFile("absent").empty());
    EXPECT_EQ(log.count({"warning: files: no resource absent in the search paths"}), 1u)
        << log.joined();
}

// The smallest PNG that declares w x h: the header chunk and an end. Its
// pixel data would never decode; the size must refuse it first.
std::string PngDeclaring(uint32_t w, uint32_t h) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&png](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<char>(v >> s));
    };
    be32(13);
    png += "IHDR";
    be32(w);
    be32(h);
    png += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // CRC, never reached
    be32(0);
    png += "IEND";
    be32(0);
    return png;
}

TEST_F(BoundedReads, PicturesDeclaringMoreThanThePixelLimitAreRefusedBeforeDecoding) {
    enginetest::LogCapture log;
    engine::Image image;
    std::string why;
    const std::string huge = PngDeclaring(20000, 20000);
    EXPECT_FALSE(image.initWithImageData(reinterpret_cast<const unsigned char*>(huge.data()),
                                         huge.size(), &why));
    EXPECT_EQ(why, "the header declares 20000 x 20000 pixels, more than " +
                       std::to_string(engine::Image::kMaxPixels));
    // Through a file, as a sheet's picture is read: one line names it.
    write("huge.png", huge);
    EXPECT_FALSE(image.initWithImageFile("huge.png"));
    EXPECT_EQ(log.count({"error: render: cannot decode huge.png: the header declares 20000"}), 1u)
        << log.joined();
    unsigned w = 0, h = 0;
    EXPECT_TRUE(engine::Image::declaredSize(reinterpret_cast<const unsigned char*>(huge.data()),
                                            huge.size(), &w, &h));
    EXPECT_EQ(w, 20000u);
    EXPECT_EQ(h, 20000u);
}

}  // namespace
