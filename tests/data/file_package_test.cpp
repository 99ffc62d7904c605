/*
 * Pins down the package format from both sides: what Build produces is deciphered and parsed
 * again, and hand-laid content goes straight into the parser. Layout produces deciphered bytes in
 * which a test can spoil a single field, while encipher and decipher convert between that form and
 * the framed form under the resource key. LoadFromMemory takes deciphered content and Load takes a
 * framed file, so a test must pick the bytes that match the call. The last test writes real files
 * and finds them through the search paths that its fixture sets up.
 */
#include "data/file_package.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/crypt.h"
#include "engine/platform/file_utils.h"
#include "search_dir_test.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies by the string's length, not up to a zero byte, so expected data such as 1, 0, 0, 0
// survives.
Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Hand-made deciphered content: head, index entries, then raw data.
struct Layout {
    int32_t version = 1;
    uint32_t magic = CFilePackage::kMagic;
    // Kept apart from entries so that a case can announce more, fewer or a negative number of
    // them.
    int32_t count = INT_MIN;  // INT_MIN: the number of entries
    struct E {
        int32_t offset, size;
        std::string name;
    };
    std::vector<E> entries;
    Bytes data;

    Bytes content() const {
        Bytes out;
        // Writes the lowest byte first whatever the host: version 1 becomes 1, 0, 0, 0.
        auto put32 = [&out](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
        };
        put32(static_cast<uint32_t>(version));
        put32(magic);
        put32(
            static_cast<uint32_t>(count == INT_MIN ? static_cast<int32_t>(entries.size()) : count));
        for (const E& e : entries) {
            put32(static_cast<uint32_t>(e.offset));
            put32(static_cast<uint32_t>(e.size));
            char name[32] = {};
            // The array starts zeroed, so a shorter name ends in zeros, while a 32-byte name fills
            // the field and has no zero after it.
            std::memcpy(name, e.name.data(), e.name.size() < 32 ? e.name.size() : 32);
            out.insert(out.end(), name, name + 32);
        }
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
};

// Offset of the first data byte after an index of n entries.
int32_t dataAt(int n) {
    // The head is three 4-byte values, and an entry is two of them plus 32 name bytes, so two
    // entries put the data at 12 + 80 = 92.
    return 12 + 40 * n;
}

// Taken by value because Decrypt works in the buffer itself; the caller's framed bytes stay
// usable. A negative length means failure and gives an empty result.
Bytes decipher(Bytes framed) {
    Crypt::bf cipher;
    cipher.SetKey(Crypt::ResourceKey(), Crypt::kResourceKeyLength);
    int n = cipher.Decrypt(framed.data(), static_cast<int>(framed.size()));
    if (n < 0) return {};
    framed.resize(static_cast<size_t>(n));
    return framed;
}

Bytes encipher(const Bytes& payload) {
    Crypt::bf cipher;
    cipher.SetKey(Crypt::ResourceKey(), Crypt::kResourceKeyLength);
    // Encrypt writes through a bare pointer, so the buffer needs its full enciphered length
    // beforehand.
    Bytes out(static_cast<size_t>(Crypt::bf::GetEncryptLength(static_cast<int>(payload.size()))));
    int len = 0;
    cipher.Encrypt(payload.data(), static_cast<int>(payload.size()), out.data(), len);
    return out;
}

TEST(FilePackageTest, BuiltPackageRoundTripsThroughTheCipher) {
    // The longest name Build accepts; the next test shows 32 bytes being refused.
    const std::string name31(31, 'n');
    const std::vector<CFilePackage::Entry> entries = {{"icon.png", bytesOf("PNGDATA")},
                                                      {"name.xml", bytesOf("<a/>")},
                                                      {"empty", {}},
                                                      {name31, {9}}};
    Bytes framed;
    std::string error;
    ASSERT_TRUE(CFilePackage::Build(entries, framed, &error)) << error;
    EXPECT_EQ(framed.size() % 8, 0u);
    Bytes content = decipher(framed);
    // Stops here when deciphering failed, since begin() + 8 below needs at least eight bytes.
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(Bytes(content.begin(), content.begin() + 8),
              (Bytes{1, 0, 0, 0, 0x09, 0x3F, 0x2A, 0x82}));

    CFilePackage package;
    ASSERT_TRUE(package.LoadFromMemory(content.data(), content.size()));
    EXPECT_EQ(package.EntryCount(), entries.size());
    for (const auto& e : entries) {
        const Bytes* got = package.Get(e.first);
        // Null means no such entry. The entry "empty" has to give a pointer to an empty vector
        // instead.
        ASSERT_NE(got, nullptr) << e.first;
        EXPECT_EQ(*got, e.second) << e.first;
    }
    EXPECT_EQ(package.Get("Icon.png"), nullptr) << "names compare exactly";
    EXPECT_EQ(package.Get("icon"), nullptr);
}

TEST(FilePackageTest, BuildRefusesNamesThePackageCannotHold) {
    struct Case {
        const char* what;
        std::vector<CFilePackage::Entry> entries;
    } cases[] = {
        {"32-byte name", {{std::string(32, 'n'), {}}}},
        {"empty name", {{"", {1}}}},
        {"zero byte in name", {{std::string("a\0b", 3), {1}}}},
        {"duplicate name", {{"a", {1}}, {"a", {2}}}},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that the check below proves a refused build clears its output.
        Bytes framed = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(CFilePackage::Build(c.entries, framed, &error)) << c.what;
        EXPECT_TRUE(framed.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(FilePackageTest, ContentCasesLoadAsTheFormatSays) {
    struct Case {
        const char* what;
        Layout layout;
        bool loads;
        // Its size is also the expected EntryCount, so an entry that should be kept has to be
        // listed here even when the load fails.
        std::vector<std::pair<std::string, std::string>> present;  // name, bytes
        std::vector<std::string> absent;
    };
    Layout empty;
    Layout dup;
    dup.data = bytesOf("firstsecond");
    // Both entries are named "a": bytes 92 to 96 hold "first" and 97 to 102 hold "second". One
    // entry remains, with the first data.
    dup.entries = {{dataAt(2), 5, "a"}, {dataAt(2) + 5, 6, "a"}};
    Layout shared;
    shared.data = bytesOf("same");
    shared.entries = {{dataAt(2), 4, "x"}, {dataAt(2), 4, "y"}};
    Layout pastEnd;
    pastEnd.data = bytesOf("okdata");
    // The content ends at 132 + 6 = 138 and "long" would reach 134 + 5 = 139, one byte too far.
    // Loading stops there: "ok" is kept, and "after" is dropped although its own range fits.
    pastEnd.entries = {{dataAt(3), 2, "ok"}, {dataAt(3) + 2, 5, "long"}, {dataAt(3), 1, "after"}};
    Layout negative;
    negative.data = bytesOf("zz");
    negative.entries = {{dataAt(2), 1, "ok"}, {-1, 1, "neg"}};
    Layout negativeSize;
    negativeSize.entries = {{12, -1, "neg"}};
    Layout overflow;  // offset + size wraps a 32-bit int
    overflow.data = bytesOf("zz");
    // 52 + INT_MAX is negative in 32 bits, so a plain sum compared with the content length of 54
    // would let it through.
    overflow.entries = {{dataAt(1), INT_MAX, "wrap"}};
    Layout full32;  // 32 name bytes and no zero: the name is all 32
    full32.data = bytesOf("q");
    full32.entries = {{dataAt(1), 1, std::string(32, 'w')}};
    Layout atEnd;  // an empty entry right at the end of the content
    // Offset 52 equals the content length; with size 0 nothing lies beyond the end, so it loads.
    atEnd.entries = {{dataAt(1), 0, "none"}};
    Layout anywhere;  // data may sit inside the index itself
    // Offset 0 covers the version field, hence the expected bytes 1, 0, 0, 0.
    anywhere.entries = {{0, 4, "head"}};
    Layout version2;
    version2.version = 2;
    Layout wrongMagic;
    // Differs from the right value in its lowest bit alone.
    wrongMagic.magic = 0x822A3F08;
    Layout cutIndex;
    // Three entries need 132 bytes and the content has 53. The first is complete and is kept, yet
    // the load reports failure.
    cutIndex.count = 3;
    cutIndex.data = bytesOf("d");
    cutIndex.entries = {{dataAt(1), 1, "one"}};
    Layout hugeCount;
    hugeCount.count = INT_MAX;
    hugeCount.data = bytesOf("d");
    hugeCount.entries = {{dataAt(1), 1, "one"}};
    Layout negativeCount;
    negativeCount.count = -5;

    const Case cases[] = {
        {"count 0", empty, true, {}, {""}},
        {"duplicate names: the first wins", dup, true, {{"a", "first"}}, {}},
        {"shared offset", shared, true, {{"x", "same"}, {"y", "same"}}, {}},
        {"entry past the end", pastEnd, false, {{"ok", "ok"}}, {"long", "after"}},
        {"negative offset", negative, false, {{"ok", "z"}}, {"neg"}},
        {"negative size", negativeSize, false, {}, {"neg"}},
        {"offset plus size overflows", overflow, false, {}, {"wrap"}},
        {"name without a zero byte", full32, true, {{std::string(32, 'w'), "q"}}, {}},
        {"empty entry at the end", atEnd, true, {{"none", ""}}, {}},
        {"data inside the head", anywhere, true, {{"head", std::string("\1\0\0\0", 4)}}, {}},
        {"version 2", version2, false, {}, {""}},
        {"wrong magic", wrongMagic, false, {}, {""}},
        {"index cut short", cutIndex, false, {{"one", "d"}}, {}},
        {"count 2^31-1", hugeCount, false, {{"one", "d"}}, {}},
        {"negative count lists nothing", negativeCount, true, {}, {}},
    };
    for (const Case& c : cases) {
        const Bytes content = c.layout.content();
        CFilePackage package;
        EXPECT_EQ(package.LoadFromMemory(content.data(), content.size()), c.loads) << c.what;
        EXPECT_EQ(package.EntryCount(), c.present.size()) << c.what;
        for (const auto& p : c.present) {
            const Bytes* got = package.Get(p.first);
            ASSERT_NE(got, nullptr) << c.what << ": " << p.first;
            EXPECT_EQ(*got, bytesOf(p.second)) << c.what << ": " << p.first;
        }
        for (const auto& name : c.absent)
            EXPECT_EQ(package.Get(name), nullptr) << c.what << ": " << name;
    }
}

TEST(FilePackageTest, ShortContentIsRefused) {
    // With no entries the content is the 12-byte head, so lengths 0 to 11 are tried; the full 12
    // bytes load in the "count 0" case above.
    const Bytes whole = Layout().content();
    for (size_t n = 0; n < whole.size(); ++n) {
        CFilePackage package;
        EXPECT_FALSE(package.LoadFromMemory(whole.data(), n)) << n;
    }
}

using FilePackageFileTest = SearchDirTest;

TEST_F(FilePackageFileTest, LoadReadsThroughSearchPathsAndStartsEmptyEachTime) {
    Bytes framed;
    ASSERT_TRUE(CFilePackage::Build({{"zzz.xml", bytesOf("<r/>")}}, framed, nullptr));
    write("startitems.pkg", framed);
    CFilePackage package;
    ASSERT_TRUE(package.Load("startitems.pkg"));
    ASSERT_NE(package.Get("zzz.xml"), nullptr);
    EXPECT_EQ(*package.Get("zzz.xml"), bytesOf("<r/>"));

    struct Case {
        const char* what;
        Bytes file;
    } refused[] = {
        {"plain content, not enciphered", Layout().content()},
        {"enciphered version 2",
         [] {
             // Properly enciphered, so it is the version check that has to refuse it and not the
             // cipher.
             Layout l;
             l.version = 2;
             return encipher(l.content());
         }()},
        {"a frame with a flipped byte",
         [&framed] {
             // Works on a copy, leaving framed as it was written to startitems.pkg.
             Bytes b = framed;
             b[5] ^= 1;
             return b;
         }()},
        {"empty file", {}},
    };
    for (const Case& c : refused) {
        write("bad.pkg", c.file);
        // Refills the package before each bad load; otherwise the emptiness checked below could be
        // left over from the round before.
        ASSERT_TRUE(package.Load("startitems.pkg"));
        EXPECT_FALSE(package.Load("bad.pkg")) << c.what;
        EXPECT_EQ(package.EntryCount(), 0u) << c.what;
        EXPECT_EQ(package.Get("zzz.xml"), nullptr) << c.what;
    }
    EXPECT_FALSE(package.Load("missing.pkg"));
}

}  // namespace
