/*
 * Runs WriteFileAtomically on a real directory under /tmp and checks that a call either puts the
 * whole new content in place and returns true, or returns false and leaves the old bytes alone.
 * The fixture gives each test its own directory, and failures are provoked by an injected cut, an
 * obstructed path or directory permissions. The fault injector lives outside the fixture, so it
 * has to be cleared after each test.
 */
#include "data/atomic_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hophome_atomic_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        target_ = dir_ + "/save.dat";
    }
    void TearDown() override {
        // The injector's lambda captures loop locals by reference, so one left installed could
        // reach into a finished test's stack on a later write.
        atomic_file_testing::SetFaultInjector(nullptr);
        ::chmod(dir_.c_str(), 0700);
        std::filesystem::remove_all(dir_);
    }
    // A file that cannot be opened reads as empty, just like an empty file, so a test for
    // emptiness must check existence too.
    static Bytes read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every name in the directory except the target itself.
    std::vector<std::string> strays() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path() != target_) names.push_back(e.path().filename().string());
        return names;
    }
    bool writeOld() {
        // Differs from fresh_ in both length and byte value, so a truncated or partly overwritten
        // target cannot pass for the old one.
        const Bytes old(300, 0x11);
        return WriteFileAtomically(target_, old.data(), old.size()) && read(target_) == old;
    }

    std::string dir_;
    std::string target_;
    const Bytes fresh_ = Bytes(1000, 0x7E);
};

TEST_F(AtomicFileTest, CreatesAndReplacesWholeFiles) {
    ASSERT_TRUE(WriteFileAtomically(target_, fresh_.data(), fresh_.size()));
    EXPECT_EQ(read(target_), fresh_);
    const Bytes shorter = {1, 2, 3};
    ASSERT_TRUE(WriteFileAtomically(target_, shorter.data(), shorter.size()));
    EXPECT_EQ(read(target_), shorter);
    ASSERT_TRUE(WriteFileAtomically(target_, nullptr, 0));
    EXPECT_TRUE(read(target_).empty());
    EXPECT_TRUE(std::filesystem::exists(target_));
    EXPECT_TRUE(strays().empty());
}

TEST_F(AtomicFileTest, InterruptedWriteLeavesTheOldFileByteForByte) {
    ASSERT_TRUE(writeOld());
    const Bytes before = read(target_);
    // Nothing, one byte, and one byte short of the 1000 in fresh_: even a nearly complete write
    // must count as a failure.
    for (size_t cut : {size_t(0), size_t(1), size_t(999)}) {
        size_t asked = 0;
        atomic_file_testing::SetFaultInjector([&](size_t n) {
            asked = n;
            return cut;
        });
        EXPECT_FALSE(WriteFileAtomically(target_, fresh_.data(), fresh_.size())) << cut;
        // Shows that the injector really ran and was offered the full size, so the failure above
        // is the injected one.
        EXPECT_EQ(asked, fresh_.size());
        EXPECT_EQ(read(target_), before) << cut;
        EXPECT_TRUE(strays().empty()) << "temporary left after a cut at " << cut;
    }
}

TEST_F(AtomicFileTest, FailuresReturnFalseAndKeepTheOldFile) {
    ASSERT_TRUE(writeOld());
    const Bytes before = read(target_);
    // Has to match the temporary name the writer builds, process id included, or the obstruction
    // below would block nothing.
    const std::string temp = target_ + ".tmp" + std::to_string(static_cast<long>(getpid()));

    // The temporary's name is taken by something that cannot be replaced.
    ASSERT_TRUE(std::filesystem::create_directory(temp));
    std::ofstream(temp + "/keep") << "x";
    EXPECT_FALSE(WriteFileAtomically(target_, fresh_.data(), fresh_.size()));
    EXPECT_EQ(read(target_), before);
    std::filesystem::remove_all(temp);

    // A stale temporary file from an earlier crash is simply replaced.
    std::ofstream(temp) << "stale";
    EXPECT_TRUE(WriteFileAtomically(target_, fresh_.data(), fresh_.size()));
    EXPECT_EQ(read(target_), fresh_);
    EXPECT_TRUE(strays().empty());

    // The target is a directory, and the directory does not exist.
    const std::string asDir = dir_ + "/folder";
    ASSERT_TRUE(std::filesystem::create_directory(asDir));
    std::ofstream(asDir + "/inside") << "x";
    EXPECT_FALSE(WriteFileAtomically(asDir, fresh_.data(), fresh_.size()));
    EXPECT_FALSE(WriteFileAtomically(dir_ + "/missing/save.dat", fresh_.data(), fresh_.size()));
    // Must go before the check below, since strays() reports every name except target_.
    std::filesystem::remove_all(asDir);
    EXPECT_TRUE(strays().empty());
}

TEST_F(AtomicFileTest, UnwritableDirectoryKeepsTheOldFile) {
    ASSERT_TRUE(writeOld());
    const Bytes before = read(target_);
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    // Mode 0500 still allows listing and lookup but no new names, while save.dat itself keeps its
    // own write permission.
    ASSERT_EQ(::chmod(dir_.c_str(), 0500), 0);
    EXPECT_FALSE(WriteFileAtomically(target_, fresh_.data(), fresh_.size()));
    ::chmod(dir_.c_str(), 0700);
    EXPECT_EQ(read(target_), before);
    EXPECT_TRUE(strays().empty());
}

}  // namespace
