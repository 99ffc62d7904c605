/*
 * Checks the memory stream, the proxies that read and write records on it, and the file streams
 * built on the same interface. A proxy copies records as raw bytes and stops working once its
 * state is bad. Input file streams have their content ready after construction, whereas an output
 * file stream gathers everything in memory and writes the file when it is destroyed. The file
 * tests run in the fixture's own search directory.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/crypt.h"
#include "data/file_stream.h"
#include "data/memory_stream.h"
#include "data/stream_proxy.h"
#include "engine/platform/file_utils.h"
#include "search_dir_test.h"

namespace {

using Bytes = std::vector<unsigned char>;

MemoryStream streamOf(int size, int pos) {
    MemoryStream s;
    for (int i = 0; i < size; ++i) {
        // Each byte holds its own offset, so a copied byte shows where it came from.
        unsigned char b = static_cast<unsigned char>(i);
        s.Write(&b, 1);
    }
    // Writing leaves the position at the end, so the wanted one is set afterwards; it must lie
    // between 0 and size.
    s.SetPos(pos);
    return s;
}

TEST(MemoryStreamTest, ReadCopiesWhatLiesBetweenPositionAndEnd) {
    // A read gives the smaller of the request and what is left: 8 asked of 5 gives 5. A negative
    // count reads nothing and returns 0.
    struct Case {
        int size, pos, n, expectRead, expectPos;
    } cases[] = {
        {5, 0, 8, 5, 5}, {5, 2, 2, 2, 4},  {5, 5, 1, 0, 5},
        {5, 1, 0, 0, 1}, {5, 1, -4, 0, 1}, {0, 0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        MemoryStream s = streamOf(c.size, c.pos);
        unsigned char dst[16];
        // The filler makes a write past the returned count visible.
        std::memset(dst, 0xEE, sizeof dst);
        EXPECT_EQ(s.Read(dst, c.n), c.expectRead) << c.size << "/" << c.pos << "/" << c.n;
        EXPECT_EQ(s.Pos(), c.expectPos);
        for (int i = 0; i < c.expectRead; ++i) EXPECT_EQ(dst[i], c.pos + i);
        EXPECT_EQ(dst[c.expectRead], 0xEE) << "read past the count";
    }
}

TEST(MemoryStreamTest, WriteOverwritesAndGrowsOnlyPastTheEnd) {
    // Writing 4 bytes at 8 in a stream of 10 replaces two and appends two, giving size 12. A
    // negative count writes nothing but is returned as it is.
    struct Case {
        int size, pos, n, expectReturn, expectSize, expectPos;
    } cases[] = {
        {10, 2, 4, 4, 10, 6}, {10, 8, 4, 4, 12, 12},  {10, 10, 3, 3, 13, 13},
        {10, 3, 0, 0, 10, 3}, {10, 3, -2, -2, 10, 3}, {0, 0, 5, 5, 5, 5},
    };
    const unsigned char src[8] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    for (const Case& c : cases) {
        MemoryStream s = streamOf(c.size, c.pos);
        EXPECT_EQ(s.Write(src, c.n), c.expectReturn) << c.size << "/" << c.pos << "/" << c.n;
        EXPECT_EQ(s.Size(), c.expectSize);
        EXPECT_EQ(s.Pos(), c.expectPos);
        for (int i = 0; i < s.Size(); ++i) {
            bool written = c.n > 0 && i >= c.pos && i < c.pos + c.n;
            EXPECT_EQ(s.GetBuf()[i], written ? src[i - c.pos] : i) << "byte " << i;
        }
        EXPECT_TRUE(s.GetState());
    }
}

TEST(MemoryStreamTest, SetPosRefusesOutsideZeroToSize) {
    MemoryStream s = streamOf(6, 3);
    // The size itself is a valid position: it is where the next write appends.
    EXPECT_TRUE(s.SetPos(6));
    EXPECT_EQ(s.Pos(), 6);
    EXPECT_FALSE(s.SetPos(7));
    EXPECT_FALSE(s.SetPos(-1));
    EXPECT_EQ(s.Pos(), 6);
    s.Beg();
    EXPECT_EQ(s.Pos(), 0);
    s.End();
    EXPECT_EQ(s.Pos(), 6);
}

// Two 4-byte fields without padding, so a record takes 8 bytes in a stream.
struct Block {
    int32_t a;
    int32_t b;
};

TEST(StreamProxyTest, ShortBlockTurnsStateBadAndLaterReadsAreSkipped) {
    MemoryStream s = streamOf(5, 0);
    IStreamProxy in(s);
    // The record needs 8 bytes and the stream has 5, so all five are consumed before the state
    // turns bad.
    Block block{-1, -1};
    in >> block;
    EXPECT_FALSE(in.GetState());
    EXPECT_EQ(s.Pos(), 5);
    // The bytes that arrived are already in the block.
    unsigned char expected[4] = {0, 1, 2, 3};
    EXPECT_EQ(std::memcmp(&block.a, expected, 4), 0);

    // Going back to the start makes bytes available again but does not mend the state, so the
    // reads below still do nothing.
    s.Beg();
    unsigned char dst[2] = {0xEE, 0xEE};
    EXPECT_EQ(in.Read(dst, 2), 0);
    EXPECT_EQ(dst[0], 0xEE);
    Bytes bytes(2, 0xEE);
    in >> bytes;
    EXPECT_EQ(bytes, Bytes(2, 0xEE));
    EXPECT_EQ(s.Pos(), 0) << "a bad stream must not move";
}

TEST(StreamProxyTest, RecordsReadInOrderAndVectorReadsItsOwnSize) {
    MemoryStream s;
    OStreamProxy out(s);
    out << Block{7, -9} << Bytes{1, 2, 3};
    // 8 bytes for the record and 3 for the vector: no length is stored, so a reader must size its
    // vector beforehand.
    ASSERT_EQ(s.Size(), 11);
    s.Beg();
    IStreamProxy in(s);
    Block block{};
    Bytes bytes(3);
    in >> block >> bytes;
    EXPECT_TRUE(in.GetState());
    EXPECT_EQ(block.a, 7);
    EXPECT_EQ(block.b, -9);
    EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
    Bytes more(1);
    in >> more;
    // The stream is already at its end, so one more byte turns the state bad.
    EXPECT_FALSE(in.GetState());
}

TEST(StreamProxyTest, WritesStopOnceBadAndNeverTurnItBad) {
    MemoryStream s;
    OStreamProxy out(s);
    out << Block{1, 2};
    EXPECT_TRUE(out.GetState());
    out.SetState(false);
    EXPECT_EQ(out.Write("xy", 2), 0);
    out << Block{3, 4};
    // Only the first record is there; neither later write added anything.
    EXPECT_EQ(s.Size(), 8);
}

class FileStreamTest : public SearchDirTest {
protected:
    // Reads with plain stdio, so the bytes are those on disk, with no search path or deciphering
    // between.
    Bytes read(const std::string& name) {
        Bytes bytes;
        FILE* f = std::fopen(path(name).c_str(), "rb");
        if (!f) return bytes;
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
        return bytes;
    }
    static Bytes frame(const Bytes& payload, const unsigned char* key) {
        Crypt::bf cipher;
        cipher.SetKey(key, Crypt::kResourceKeyLength);
        Bytes out(
            static_cast<size_t>(Crypt::bf::GetEncryptLength(static_cast<int>(payload.size()))));
        int len = 0;
        cipher.Encrypt(payload.data(), static_cast<int>(payload.size()), out.data(), len);
        return out;
    }
};

TEST_F(FileStreamTest, MissingFileIsEmptyAndGoodUntilTheFirstRecord) {
    // A missing file cannot be told from an empty one here; the failure shows when a record finds
    // 0 of its 8 bytes.
    IFStream s("no-such-file");
    EXPECT_EQ(s.Size(), 0);
    EXPECT_TRUE(s.GetState());
    IStreamProxy in(s);
    Block block{};
    in >> block;
    EXPECT_FALSE(in.GetState());
}

TEST_F(FileStreamTest, InputReadsThroughSearchPathsAndDeciphersCptNames) {
    write("plain.bin", {1, 2, 3});
    IFStream plain("plain.bin");
    EXPECT_EQ(Bytes(plain.GetBuf(), plain.GetBuf() + plain.Size()), (Bytes{1, 2, 3}));
    EXPECT_EQ(plain.Pos(), 0);

    write("doc.txt.cpt", frame({'h', 'i'}, Crypt::ResourceKey()));
    IFStream deciphered("doc.txt.cpt");
    EXPECT_EQ(Bytes(deciphered.GetBuf(), deciphered.GetBuf() + deciphered.Size()),
              (Bytes{'h', 'i'}));
}

TEST_F(FileStreamTest, OutputWritesOnDestructionWhateverTheStateAndReplacesAll) {
    write("save.dat", Bytes(100, 0x55));
    {
        // Declared before the proxy and so destroyed after it; the file is written at that point.
        OFStream s(path("save.dat").c_str());
        OStreamProxy out(s);
        out << Block{1, 2};
        out.SetState(false);
        EXPECT_EQ(read("save.dat"), Bytes(100, 0x55)) << "written before destruction";
    }
    // The 8 new bytes replace all 100 old ones, although the state was set to bad.
    EXPECT_EQ(read("save.dat"), (Bytes{1, 0, 0, 0, 2, 0, 0, 0}));
    {
        // The parent directory is missing, so nothing can be written, and the stream must not
        // create it.
        OFStream s(path("missing-dir/save.dat").c_str());
        OStreamProxy(s) << Block{1, 2};
    }
    EXPECT_FALSE(std::filesystem::exists(path("missing-dir")));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "a temporary file was left behind";
}

TEST_F(FileStreamTest, CipheredInputGivesThePayloadOrNothing) {
    const unsigned char key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const unsigned char otherKey[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    const Bytes payload = {'p', 'a', 'y', 'l', 'o', 'a', 'd', '!', '!'};
    struct Case {
        const char* what;
        Bytes file;
        Bytes expect;
    } cases[] = {
        {"valid frame", frame(payload, key), payload},
        {"wrong key", frame(payload, otherKey), {}},
        {"12 bytes", Bytes(12, 0x33), {}},
        {"empty payload", frame({}, key), {}},
        {"empty file", {}, {}},
    };
    for (const Case& c : cases) {
        write("pack.bin", c.file);
        IFileStream s("pack.bin", key, sizeof key);
        // An empty stream is handled apart, so the test does not rely on its buffer pointer.
        Bytes got = s.Size() ? Bytes(s.GetBuf(), s.GetBuf() + s.Size()) : Bytes();
        EXPECT_EQ(got, c.expect) << c.what;
        EXPECT_EQ(s.Pos(), 0) << c.what;
        // A refused frame leaves the state good, so a caller can notice it only by the size of 0,
        // which an empty payload gives as well.
        EXPECT_TRUE(s.GetState()) << c.what;
    }
}

}  // namespace
