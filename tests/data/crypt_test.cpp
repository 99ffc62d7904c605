/*
 * Pins down three layers byte by byte: the raw block cipher, the CRC-16, and the frame built from
 * both. A frame is the payload, its CRC with the high byte first, zero padding and a last byte
 * holding the payload length modulo 8, all enciphered in 8-byte blocks. Frame tests open a frame
 * with DecryptData to inspect or alter that layout, seal it again with EncryptData, and let
 * Decrypt return the payload length or -1. Random payloads use fixed seeds, so every run sees the
 * same bytes.
 */
#include "data/crypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes fromHex(const std::string& hex) {
    Bytes out;
    // Writing the bound as i + 1 < size keeps an empty string out of the loop, where size() - 1
    // would wrap around, and drops an odd last digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Standard Blowfish output as this cipher stores it: each 4-byte half reversed.
Bytes storedForm(Bytes standard) {
    // For example 4E F9 97 45 61 98 DD 78 becomes 45 97 F9 4E 78 DD 98 61.
    for (size_t i = 0; i + 4 <= standard.size(); i += 4)
        std::reverse(&standard[i], &standard[i + 4]);
    return standard;
}

Bytes randomBytes(std::mt19937& rng, size_t n) {
    Bytes b(n);
    for (auto& c : b) c = static_cast<unsigned char>(rng());
    return b;
}

const unsigned char kKey[8] = {0x6B, 0x3F, 0x1D, 0x92, 0xC4, 0x7A, 0x08, 0x5E};

// Some callers pass the data of a temporary vector that is gone after the statement, so SetKey
// must take all it needs from the key during the call.
Crypt::bf keyed(const unsigned char* key = kKey, unsigned len = 8) {
    Crypt::bf c;
    c.SetKey(key, len);
    return c;
}

Bytes encrypt(Crypt::bf& c, const Bytes& payload) {
    Bytes out(Crypt::bf::GetEncryptLength(static_cast<int>(payload.size())));
    // Starts at a value no frame can have, so an Encrypt that never set it would fail the check
    // below.
    int outLen = -1;
    c.Encrypt(payload.data(), static_cast<int>(payload.size()), out.data(), outLen);
    EXPECT_EQ(outLen, static_cast<int>(out.size()));
    return out;
}

// Published Blowfish ECB vectors (key, plaintext, standard ciphertext), the
// last ones with keys of other lengths taken from one 24-byte key.
struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};
// Key length follows from the hex string. The 1-byte and 9-byte keys matter because Blowfish
// repeats the key across 32-bit words, and these do not line up with them.
const Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
    {"F0E1D2C3B4A5968778", "FEDCBA9876543210", "15750E7A4F4EC577"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
};

TEST(BlowfishTest, PublishedVectorsWithHalvesStoredLittleEndian) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(std::string(v.key) + " / " + v.plain);
        Bytes key = fromHex(v.key);
        Crypt::bf c = keyed(key.data(), static_cast<unsigned>(key.size()));
        Bytes block = fromHex(v.plain);
        c.EncryptData(block.data(), 8);
        // Only the ciphertext is reordered; the plaintext goes in and comes back in the published
        // byte order.
        EXPECT_EQ(block, storedForm(fromHex(v.cipher)));
        c.DecryptData(block.data(), 8);
        EXPECT_EQ(block, fromHex(v.plain));
    }
}

TEST(BlowfishTest, LongBuffersMatchTheSingleBlockResultAndSkipTheTail) {
    // 11 blocks exercise the several-blocks-at-once path and its remainder.
    Crypt::bf c = keyed(fromHex("0123456789ABCDEF").data());
    const Bytes expected = storedForm(fromHex("61F9C3802281B096"));
    for (unsigned blocks : {1u, 3u, 4u, 5u, 8u, 11u}) {
        // Three bytes follow the last whole block, so 11 blocks make 91 bytes. Identical plaintext
        // blocks must all give the same ciphertext, as the blocks are not chained.
        Bytes buf(blocks * 8 + 3, 0x11);
        c.EncryptData(buf.data(), static_cast<unsigned>(buf.size()));
        for (unsigned b = 0; b < blocks; ++b)
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buf.begin() + 8 * b))
                << blocks;
        EXPECT_EQ(Bytes(buf.end() - 3, buf.end()), Bytes(3, 0x11));
        c.DecryptData(buf.data(), static_cast<unsigned>(buf.size()));
        EXPECT_EQ(buf, Bytes(blocks * 8 + 3, 0x11));
    }
}

TEST(BlowfishTest, SetKeyAgainStartsFromTheInitialSchedule) {
    Crypt::bf c = keyed();
    // Key setup mixes the key into the schedule and then overwrites it, so starting from what kKey
    // left behind would miss the published result below.
    c.SetKey(fromHex("FEDCBA9876543210").data(), 8);
    Bytes block = fromHex("0123456789ABCDEF");
    c.EncryptData(block.data(), 8);
    EXPECT_EQ(block, storedForm(fromHex("0ACEAB0FC6A0A28D")));
}

// Bit by bit, straight from the polynomial: the reference for the fast CRC.
unsigned short referenceCrc(const unsigned char* p, size_t n) {
    unsigned crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= unsigned(p[i]) << 8;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        // The shifts push bits above bit 15, but the 0x8000 test ignores them, so one mask per
        // byte is enough.
        crc &= 0xFFFF;
    }
    return static_cast<unsigned short>(crc);
}

TEST(Crc16Test, KnownValues) {
    const auto* check = reinterpret_cast<const unsigned char*>("123456789");
    // This is the well-known check value for polynomial 0x1021 with a zero start and no final XOR.
    EXPECT_EQ(Crypt::Crc16(check, 9), 0x31C3);
    EXPECT_EQ(Crypt::Crc16(reinterpret_cast<const unsigned char*>("A"), 1), 0x58E5);
    // With no bytes to process the result is the zero start value; a negative length counts as
    // empty too.
    EXPECT_EQ(Crypt::Crc16(check, 0), 0);
    EXPECT_EQ(Crypt::Crc16(check, -5), 0);
    EXPECT_EQ(Crypt::Crc16(nullptr, 0), 0);
}

TEST(Crc16Test, MatchesTheBitwiseCrcOnEveryLengthAndAlignment) {
    std::mt19937 rng(16);
    // The 64 extra bytes leave room for shifted starts: the longest read below ends at 3 + 4096 =
    // 4099.
    const Bytes data = randomBytes(rng, 4096 + 64);
    for (size_t offset = 0; offset < 16; ++offset)
        for (size_t n = 0; n <= 300; ++n)
            ASSERT_EQ(Crypt::Crc16(data.data() + offset, static_cast<int>(n)),
                      referenceCrc(data.data() + offset, n))
                << "offset " << offset << " length " << n;
    EXPECT_EQ(Crypt::Crc16(data.data() + 3, 4096), referenceCrc(data.data() + 3, 4096));
}

TEST(FrameTest, GetEncryptLength) {
    // Totals are n + 3 rounded up to a multiple of 8: 5 gives 8, but 6 needs 9 and so takes 16. A
    // negative length, or one whose total would overflow int, gives 0.
    const struct {
        int n, total;
    } cases[] = {{0, 8},   {5, 8},   {6, 16}, {13, 16},    {14, 24},
                 {21, 24}, {22, 32}, {-1, 0}, {INT_MAX, 0}};
    for (const auto& c : cases) EXPECT_EQ(Crypt::bf::GetEncryptLength(c.n), c.total) << c.n;
}

TEST(FrameTest, FiveBytePayloadLayout) {
    Crypt::bf c = keyed();
    const Bytes payload = {'h', 'e', 'l', 'l', 'o'};
    Bytes frame = encrypt(c, payload);
    ASSERT_EQ(frame.size(), 8u);
    // DecryptData works in place, so a copy is opened here and frame stays enciphered for Decrypt.
    Bytes plain = frame;
    c.DecryptData(plain.data(), 8);
    const unsigned short crc = Crypt::Crc16(payload.data(), 5);
    // 5 payload bytes, 2 CRC bytes and the length byte fill the block exactly, leaving no padding.
    EXPECT_EQ(plain, (Bytes{'h', 'e', 'l', 'l', 'o', static_cast<unsigned char>(crc >> 8),
                            static_cast<unsigned char>(crc & 0xFF), 5}));
    EXPECT_EQ(c.Decrypt(frame.data(), 8), 5);
}

TEST(FrameTest, EveryLengthSurvivesARoundTrip) {
    Crypt::bf c = keyed();
    std::mt19937 rng(7);
    for (size_t n = 0; n <= 100; ++n) {
        const Bytes payload = randomBytes(rng, n);
        Bytes frame = encrypt(c, payload);
        Bytes plain = frame;
        c.DecryptData(plain.data(), static_cast<unsigned>(plain.size()));
        // Padding is zero and the last byte carries n mod 8.
        EXPECT_EQ(Bytes(plain.begin() + n + 2, plain.end() - 1), Bytes(plain.size() - n - 3, 0))
            << n;
        // The frame size supplies the rest of the length: 16 bytes ending in 0 hold 8 payload
        // bytes, while 16 ending in 6 hold 6.
        EXPECT_EQ(plain.back(), n % 8);
        ASSERT_EQ(c.Decrypt(frame.data(), static_cast<int>(frame.size())), static_cast<int>(n));
        // Decrypt leaves the payload at the front of the buffer it was given.
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), frame.begin())) << n;
    }
}

TEST(FrameTest, EncryptInPlace) {
    Crypt::bf c = keyed();
    const Bytes payload = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Bytes buf = payload;
    // The buffer must reach full frame size, 16 bytes here, before the call, because Encrypt
    // writes past the 9 payload bytes.
    buf.resize(Crypt::bf::GetEncryptLength(9));
    int outLen = 0;
    c.Encrypt(buf.data(), 9, buf.data(), outLen);
    EXPECT_EQ(buf, encrypt(c, payload));
}

// Re-enciphers a changed copy of a valid plaintext frame and deciphers it.
int decryptChangedPlain(Crypt::bf& c, Bytes plain, size_t at, unsigned char value) {
    // plain is a by-value copy, so callers can probe one opened frame again and again.
    plain[at] = value;
    c.EncryptData(plain.data(), static_cast<unsigned>(plain.size()));
    return c.Decrypt(plain.data(), static_cast<int>(plain.size()));
}

TEST(FrameTest, AnyChangedPayloadOrCrcByteIsRefused) {
    Crypt::bf c = keyed();
    std::mt19937 rng(3);
    for (size_t n : {0, 1, 5, 6, 7, 8, 13, 14, 40}) {
        Bytes plain = encrypt(c, randomBytes(rng, n));
        c.DecryptData(plain.data(), static_cast<unsigned>(plain.size()));
        // Stops short of the length byte, which follows other rules and has its own test.
        for (size_t at = 0; at + 1 < plain.size(); ++at) {
            const bool padding = at >= n + 2;
            for (unsigned x : {0x01u, 0x80u, 0xFFu}) {
                const unsigned char value = plain[at] ^ static_cast<unsigned char>(x);
                // Padding bytes are not part of the check.
                EXPECT_EQ(decryptChangedPlain(c, plain, at, value),
                          padding ? static_cast<int>(n) : -1)
                    << "payload " << n << " byte " << at << " xor " << x;
            }
        }
    }
}

TEST(FrameTest, ChangedLengthByteIsRefusedUnlessItOnlyGrowsIntoThePadding) {
    // The length byte is outside the CRC. Moving it on by k bytes (modulo a
    // block) with k no more than the padding puts the CRC window on the CRC's
    // own bytes and the zero padding, which pass (a zero-initialised CRC over
    // data and its CRC is 0): the payload grows by k bytes and the format
    // cannot tell. Every other value is refused.
    Crypt::bf c = keyed();
    std::mt19937 rng(4);
    for (size_t n : {0, 3, 5, 6, 13, 14}) {
        Bytes plain = encrypt(c, randomBytes(rng, n));
        c.DecryptData(plain.data(), static_cast<unsigned>(plain.size()));
        const int r = plain.back(), pad = static_cast<int>(plain.size() - n - 3);
        for (int v = 0; v < 256; ++v) {
            if (v == r) continue;
            // Adding 8 keeps the left side of % from going negative. With n = 6 the frame has 7
            // padding bytes, so v = 0 gives k = 2 and a payload of 8.
            const int k = (v - r + 8) % 8;  // growth in bytes, modulo a block
            // With n = 3 there are 2 padding bytes: 4 and 5 are accepted as lengths, while 6 gives
            // k = 3 and is refused.
            const int grown = v < 8 && k <= pad ? static_cast<int>(n) + k : -1;
            EXPECT_EQ(
                decryptChangedPlain(c, plain, plain.size() - 1, static_cast<unsigned char>(v)),
                grown)
                << "payload " << n << " length byte " << v;
        }
    }
}

TEST(FrameTest, AnyChangedCipherByteIsRefused) {
    // Payload lengths whose every block holds payload or CRC bytes, so a
    // garbled block always meets the check.
    Crypt::bf c = keyed();
    std::mt19937 rng(5);
    // Lengths such as 6 or 14 would not do: their CRC ends one block, and the last block holds
    // only padding and the length byte.
    for (size_t n : {0, 3, 5, 8, 21, 64}) {
        const Bytes frame = encrypt(c, randomBytes(rng, n));
        for (size_t at = 0; at < frame.size(); ++at)
            for (unsigned x : {0x01u, 0x80u}) {
                Bytes changed = frame;
                changed[at] ^= static_cast<unsigned char>(x);
                EXPECT_EQ(c.Decrypt(changed.data(), static_cast<int>(changed.size())), -1)
                    << "payload " << n << " byte " << at;
            }
    }
}

TEST(FrameTest, WrongKeyIsRefused) {
    Crypt::bf c = keyed();
    Bytes frame = encrypt(c, Bytes(30, 'x'));
    const unsigned char other[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Crypt::bf wrong = keyed(other);
    // The refusal rests on the garbled length byte or CRC not fitting; fixed keys and payload make
    // the outcome the same on every run.
    EXPECT_EQ(wrong.Decrypt(frame.data(), static_cast<int>(frame.size())), -1);
}

TEST(FrameTest, MalformedLengthsAreRefusedUntouched) {
    Crypt::bf c = keyed();
    const Bytes original(16, 0xA5);
    const struct {
        // Zero is empty input, not an error. -8 is a multiple of 8, so a divisibility check alone
        // would let it through.
        int len, result;
    } cases[] = {{0, 0}, {12, -1}, {7, -1}, {15, -1}, {-8, -1}, {-1, -1}};
    for (const auto& k : cases) {
        Bytes buf = original;
        EXPECT_EQ(c.Decrypt(buf.data(), k.len), k.result) << k.len;
        EXPECT_EQ(buf, original) << k.len;
    }
}

TEST(FrameTest, BadLengthByteIsRefused) {
    // A last byte of 8 or more is never a length; in an 8-byte frame 6 or 7
    // would leave a negative payload length.
    Crypt::bf c = keyed();
    const struct {
        size_t size;
        unsigned char last;
    } cases[] = {{8, 6}, {8, 7}, {8, 8}, {8, 9}, {16, 9}, {16, 0xFF}};
    for (const auto& k : cases) {
        // The CRC of zero bytes is 0, so with zeros elsewhere the CRC would match, and only the
        // length byte can cause the refusal.
        Bytes buf(k.size, 0);
        buf.back() = k.last;
        c.EncryptData(buf.data(), static_cast<unsigned>(buf.size()));
        EXPECT_EQ(c.Decrypt(buf.data(), static_cast<int>(buf.size())), -1)
            << k.size << " bytes, last " << int(k.last);
    }
}

}  // namespace
