// A test fixture for code that reads resources through the file utility.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/crypt.h"
#include "engine/platform/file_utils.h"

// A fresh directory is the only search path while a test runs, with ".cpt"
// reads deciphered as the game does; afterwards the search paths come back
// and the directory goes.
class SearchDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hophome_data_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        saved_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({dir_});
        Crypt::InstallResourceCipher();
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths(saved_);
        std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // Writes the bytes as the file name (folders in the name are made).
    void write(const std::string& name, const std::vector<unsigned char>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        FILE* f = std::fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::string dir_;

private:
    std::vector<std::string> saved_;
};
