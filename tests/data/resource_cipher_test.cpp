#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/crypt.h"
#include "engine/platform/file_utils.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes encipher(const std::string& text, const unsigned char* key) {
    Crypt::bf c;
    c.SetKey(key, Crypt::kResourceKeyLength);
    Bytes out(Crypt::bf::GetEncryptLength(static_cast<int>(text.size())));
    int len = 0;
    c.Encrypt(text.data(), static_cast<int>(text.size()), out.data(), len);
    return out;
}

// Files in a fresh directory that is the only search path, read by relative
// name through the installed rule; the old search paths come back afterwards.
class ResourceCipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hophome_cipher_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        saved_ = files()->getSearchPaths();
        files()->setSearchPaths({dir_});
        Crypt::InstallResourceCipher();
    }
    void TearDown() override {
        files()->setSearchPaths(saved_);
        for (const auto& name : written_) std::remove((dir_ + "/" + name).c_str());
        rmdir(dir_.c_str());
    }
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    void write(const std::string& name, const Bytes& bytes) {
        FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        written_.push_back(name);
    }

    std::string dir_;
    std::vector<std::string> saved_;
    std::vector<std::string> written_;
};

TEST_F(ResourceCipherTest, DeciphersExactlyTheCptNames) {
    const std::string text = "<level w=\"7\"/>";
    const Bytes framed = encipher(text, Crypt::ResourceKey());
    Bytes corrupted = framed;
    corrupted[3] ^= 0x40;
    const unsigned char otherKey[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes plain(text.begin(), text.end());

    const struct {
        const char* name;
        Bytes stored;
        Bytes read;
    } cases[] = {
        {"a.cpt", framed, plain},
        {"a.CPT", framed, framed},
        {".cpt", framed, framed},
        {"a.cpt.txt", framed, framed},
        {"plain.txt", plain, plain},
        {"corrupted.cpt", corrupted, {}},
        {"wrongkey.cpt", encipher(text, otherKey), {}},
        {"short.cpt", Bytes(12, 0), {}},
        {"empty.cpt", encipher("", Crypt::ResourceKey()), {}},
    };
    for (const auto& c : cases) write(c.name, c.stored);
    for (const auto& c : cases) {
        EXPECT_EQ(files()->getDataFromFile(c.name), c.read) << c.name;
        EXPECT_EQ(files()->getStringFromFile(c.name), std::string(c.read.begin(), c.read.end()))
            << c.name;
    }
}

}  // namespace
