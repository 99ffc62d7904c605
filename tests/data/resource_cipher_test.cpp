/*
 * Checks that the file utility deciphers a resource when its name ends in lower-case ".cpt" with
 * something before it, and otherwise hands back the stored bytes. Cases are written into the
 * fixture's directory and read back by relative name, once as data and once as a string. A frame
 * that cannot be deciphered reads as empty.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/crypt.h"
#include "engine/platform/file_utils.h"
#include "search_dir_test.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The key must have kResourceKeyLength bytes. The result is sized by GetEncryptLength and not by
// the text, because the frame is longer.
Bytes encipher(const std::string& text, const unsigned char* key) {
    Crypt::bf c;
    c.SetKey(key, Crypt::kResourceKeyLength);
    Bytes out(Crypt::bf::GetEncryptLength(static_cast<int>(text.size())));
    int len = 0;
    c.Encrypt(text.data(), static_cast<int>(text.size()), out.data(), len);
    return out;
}

// Files read by relative name through the installed rule.
class ResourceCipherTest : public SearchDirTest {
protected:
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
};

TEST_F(ResourceCipherTest, DeciphersExactlyTheCptNames) {
    const std::string text = "<level w=\"7\"/>";
    const Bytes framed = encipher(text, Crypt::ResourceKey());
    Bytes corrupted = framed;
    // One flipped bit is enough for the whole file to be refused, rather than read as partly
    // garbled text.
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
