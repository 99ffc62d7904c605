#include "data/crypt.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "data/byte_order.h"
#include "engine/core/log.h"
#include "engine/platform/file_utils.h"

namespace Crypt {

namespace {

#include "data/blowfish_tables.inc"

using ByteOrder::Load32BE;
using ByteOrder::Load32LE;
using ByteOrder::Store32BE;
using ByteOrder::Store32LE;

inline uint32_t feistel(const uint32_t (&s)[4][256], uint32_t x) {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

// Sixteen rounds over n independent blocks at once; a decipher walks the
// P-array backwards. Written without swaps: after an even number of rounds the
// halves come out crossed, which the final XORs account for.
template <bool Decipher, int N>
inline void rounds(const uint32_t (&p)[18], const uint32_t (&s)[4][256], uint32_t* l, uint32_t* r) {
    auto key = [&p](int i) { return Decipher ? p[17 - i] : p[i]; };
#pragma GCC unroll 16
    for (int i = 0; i < 16; i += 2) {
        const uint32_t k0 = key(i), k1 = key(i + 1);
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j) {
            l[j] ^= k0;
            r[j] ^= feistel(s, l[j]);
            r[j] ^= k1;
            l[j] ^= feistel(s, r[j]);
        }
    }
    const uint32_t k16 = key(16), k17 = key(17);
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j) {
        const uint32_t t = l[j];
        l[j] = r[j] ^ k17;
        r[j] = t ^ k16;
    }
}

// Blocks ciphered per loop turn. Each block's rounds form one long chain of
// dependent loads; four chains side by side keep the load and ALU units busy
// (measured: two leave them idle, six and eight spill registers and lose).
constexpr int kLanes = 4;

// CRC-16/XMODEM, sixteen bytes per step. kCrc.t[k][b] is the CRC register after
// byte b followed by k zero bytes, starting from zero; t[0] is the classic
// byte-at-a-time table. The CRC is linear, so the register after sixteen bytes
// is the XOR of each byte's contribution once the old register has been folded
// into the first two of them.
struct CrcTables {
    uint16_t t[16][256];
};

constexpr CrcTables makeCrcTables() {
    CrcTables c{};
    for (int b = 0; b < 256; ++b) {
        uint16_t crc = static_cast<uint16_t>(b << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        c.t[0][b] = crc;
    }
    for (int k = 1; k < 16; ++k)
        for (int b = 0; b < 256; ++b) {
            const uint16_t prev = c.t[k - 1][b];
            c.t[k][b] = static_cast<uint16_t>(c.t[0][prev >> 8] ^ (prev << 8));
        }
    return c;
}

constexpr CrcTables kCrc = makeCrcTables();

inline uint64_t load64le(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// The table CRC from register crc over n bytes: the portable path, and the
// tail of the carry-less one.
uint32_t crcSliced(uint32_t crc, const unsigned char* p, size_t n) {
    const auto& t = kCrc.t;
    for (; n >= 16; n -= 16, p += 16) {
        // The register's high byte meets the first data byte, its low byte the second.
        const uint64_t a = load64le(p) ^ ((crc >> 8) | (crc & 0xFF) << 8);
        const uint64_t b = load64le(p + 8);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^
              t[12][(a >> 24) & 0xFF] ^ t[11][(a >> 32) & 0xFF] ^ t[10][(a >> 40) & 0xFF] ^
              t[9][(a >> 48) & 0xFF] ^ t[8][a >> 56] ^ t[7][b & 0xFF] ^ t[6][(b >> 8) & 0xFF] ^
              t[5][(b >> 16) & 0xFF] ^ t[4][(b >> 24) & 0xFF] ^ t[3][(b >> 32) & 0xFF] ^
              t[2][(b >> 40) & 0xFF] ^ t[1][(b >> 48) & 0xFF] ^ t[0][b >> 56];
    }
    for (; n > 0; --n, ++p) crc = (t[0][(*p ^ (crc >> 8)) & 0xFF] ^ (crc << 8)) & 0xFFFF;
    return crc;
}

#if defined(__x86_64__) || defined(__i386__)
#define HOPHOME_CRC_CLMUL 1

// Carry-less folding, for x86 processors that have PCLMULQDQ (checked at run
// time). With the data read as one polynomial, first bit highest, the CRC is
// M(x) * x^16 mod P(x). Sixteen bytes are a 128-bit polynomial A; moving A on
// by n bits only matters mod P, so A * x^n is replaced by
// A_hi * (x^(n+64) mod P) + A_lo * (x^n mod P), which is under 80 bits: four
// accumulators move on 64 bytes a step, then merge into one whose CRC the
// table finishes. Measured on 4 MiB: the slicing tables run about 7 times as
// fast as the byte-at-a-time table, this about 20 times.
constexpr uint64_t xPowModP(int n) {
    uint32_t r = 1;
    for (int i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x10000) r ^= 0x11021;
    }
    return r;
}

#define HOPHOME_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))

HOPHOME_CLMUL_TARGET inline __m128i loadReversed(const unsigned char* p) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// a * x^n mod P up to a multiple of P, for k = {x^n mod P, x^(n+64) mod P}.
HOPHOME_CLMUL_TARGET inline __m128i shiftOn(__m128i a, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11));
}

template <int N>
HOPHOME_CLMUL_TARGET inline __m128i foldConstants() {
    constexpr uint64_t lo = xPowModP(N), hi = xPowModP(N + 64);  // computed at compile time
    return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}

// The CRC register after len bytes from zero; len is a multiple of 16, at least 64.
HOPHOME_CLMUL_TARGET uint32_t crcClmul(const unsigned char* p, size_t len) {
    __m128i a0 = loadReversed(p), a1 = loadReversed(p + 16), a2 = loadReversed(p + 32),
            a3 = loadReversed(p + 48);
    p += 64;
    len -= 64;
    const __m128i by512 = foldConstants<512>();
    for (; len >= 64; len -= 64, p += 64) {
        a0 = _mm_xor_si128(shiftOn(a0, by512), loadReversed(p));
        a1 = _mm_xor_si128(shiftOn(a1, by512), loadReversed(p + 16));
        a2 = _mm_xor_si128(shiftOn(a2, by512), loadReversed(p + 32));
        a3 = _mm_xor_si128(shiftOn(a3, by512), loadReversed(p + 48));
    }
    const __m128i by128 = foldConstants<128>();
    __m128i a = _mm_xor_si128(
        _mm_xor_si128(shiftOn(a0, foldConstants<384>()), shiftOn(a1, foldConstants<256>())),
        _mm_xor_si128(shiftOn(a2, by128), a3));
    for (; len >= 16; len -= 16, p += 16) a = _mm_xor_si128(shiftOn(a, by128), loadReversed(p));
    // Back to bytes, first byte highest: their CRC from zero is A * x^16 mod P.
    unsigned char bytes[16];
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(a, reverse));
    return crcSliced(0, bytes, sizeof bytes);
}

bool hasClmul() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return has;
}
#endif

}  // namespace

bf::bf() : P_{}, S_{} {}

bf::~bf() = default;

void bf::SetKey(const void* key, unsigned len) {
    std::memcpy(P_, kInitialP, sizeof P_);
    std::memcpy(S_, kInitialS, sizeof S_);
    // An empty key mixes nothing in; beyond 72 bytes nothing more is read.
    const unsigned char* k = static_cast<const unsigned char*>(key);
    if (k && len > 0) {
        unsigned pos = 0;
        for (int i = 0; i < 18; ++i) {
            uint32_t word = 0;
            for (int b = 0; b < 4; ++b) {
                word = word << 8 | k[pos];
                pos = pos + 1 == len ? 0 : pos + 1;
            }
            P_[i] ^= word;
        }
    }
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        encipherBlock(l, r);
        P_[i] = l;
        P_[i + 1] = r;
    }
    for (auto& box : S_)
        for (int i = 0; i < 256; i += 2) {
            encipherBlock(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
}

void bf::encipherBlock(uint32_t& l, uint32_t& r) const {
    rounds<false, 1>(P_, S_, &l, &r);
}

void bf::decipherBlock(uint32_t& l, uint32_t& r) const {
    rounds<true, 1>(P_, S_, &l, &r);
}

template <bool Decipher>
void bf::cipherBlocks(unsigned char* p, unsigned long blocks) const {
    // Plain blocks are read big-endian and cipher blocks little-endian.
    auto load = [](const unsigned char* q) { return Decipher ? Load32LE(q) : Load32BE(q); };
    auto store = [](unsigned char* q, uint32_t v) { Decipher ? Store32BE(q, v) : Store32LE(q, v); };
    for (; blocks >= kLanes; blocks -= kLanes, p += 8 * kLanes) {
        uint32_t l[kLanes], r[kLanes];
        for (int j = 0; j < kLanes; ++j) {
            l[j] = load(p + 8 * j);
            r[j] = load(p + 8 * j + 4);
        }
        rounds<Decipher, kLanes>(P_, S_, l, r);
        for (int j = 0; j < kLanes; ++j) {
            store(p + 8 * j, l[j]);
            store(p + 8 * j + 4, r[j]);
        }
    }
    for (; blocks > 0; --blocks, p += 8) {
        uint32_t l = load(p), r = load(p + 4);
        rounds<Decipher, 1>(P_, S_, &l, &r);
        store(p, l);
        store(p + 4, r);
    }
}

int bf::GetEncryptLength(int n) {
    // Refused lengths (negative, or too large to frame in an int) give 0.
    if (n < 0 || n > INT_MAX - 10) return 0;
    return (n + 3 + 7) / 8 * 8;
}

void bf::Encrypt(const void* src, int n, void* dst, int& outLen) {
    const int total = GetEncryptLength(n);
    outLen = total;
    if (total == 0) return;
    unsigned char* out = static_cast<unsigned char*>(dst);
    if (n > 0) std::memmove(out, src, static_cast<size_t>(n));  // src may be dst
    const unsigned short crc = Crc16(out, n);
    out[n] = static_cast<unsigned char>(crc >> 8);
    out[n + 1] = static_cast<unsigned char>(crc);
    std::memset(out + n + 2, 0, static_cast<size_t>(total - n - 3));
    out[total - 1] = static_cast<unsigned char>(n % 8);
    EncryptData(out, static_cast<unsigned>(total));
}

int bf::Decrypt(void* buf, int len) {
    if (len == 0) return 0;
    if (len < 0 || len % 8 != 0) return -1;
    unsigned char* p = static_cast<unsigned char*>(buf);
    DecryptData(p, static_cast<unsigned>(len));
    const int r = p[len - 1];
    if (r >= 8) return -1;
    // len less the CRC, the length byte and the padding a payload of r mod 8 needs.
    const int n = len - 3 - (13 - r) % 8;
    if (n < 0) return -1;
    const unsigned stored = unsigned(p[n]) << 8 | p[n + 1];
    return stored == Crc16(p, n) ? n : -1;
}

void bf::EncryptData(void* buf, unsigned len) {
    cipherBlocks<false>(static_cast<unsigned char*>(buf), len / 8);
}

void bf::DecryptData(void* buf, unsigned len) {
    cipherBlocks<true>(static_cast<unsigned char*>(buf), len / 8);
}

unsigned short Crc16(const unsigned char* data, int n) {
    if (n <= 0) return 0;
    uint32_t crc = 0;
    size_t left = static_cast<size_t>(n);
#ifdef HOPHOME_CRC_CLMUL
    if (left >= 64 && hasClmul()) {
        const size_t folded = left & ~size_t(15);
        crc = crcClmul(data, folded);
        data += folded;
        left -= folded;
    }
#endif
    return static_cast<unsigned short>(crcSliced(crc, data, left));
}

std::vector<unsigned char> EncipherResource(const void* data, int n) {
    std::vector<unsigned char> out(static_cast<size_t>(bf::GetEncryptLength(n)));
    if (out.empty()) return out;
    bf cipher;
    cipher.SetKey(ResourceKey(), kResourceKeyLength);
    int written = 0;
    cipher.Encrypt(data, n, out.data(), written);
    return out;
}

void InstallResourceCipher() {
    // Capture-free: each read, on whichever thread, deciphers with a cipher of
    // its own, a copy of the resource key's schedule. The schedule (521
    // encipherments) is made once, before the first read returns, and only
    // read afterwards.
    static const bf keyed = [] {
        bf cipher;
        cipher.SetKey(ResourceKey(), kResourceKeyLength);
        return cipher;
    }();
    engine::FileUtils::getInstance()->setContentFilter(
        [](const std::string& name, std::vector<unsigned char>& bytes) {
            if (!IsCipheredName(name.c_str())) return true;
            if (bytes.size() > static_cast<size_t>(INT_MAX)) return false;
            bf cipher(keyed);
            const int n = cipher.Decrypt(bytes.data(), static_cast<int>(bytes.size()));
            if (n < 0) {
                engine::Log::error("data", "refused " + name +
                                               ": its cipher frame does not check (damaged, "
                                               "cut short or not enciphered with our key)");
                return false;
            }
            bytes.resize(static_cast<size_t>(n));
            return true;
        });
}

}  // namespace Crypt
