// Deciphers arbitrary bytes as a frame, round-trips them as a payload and checks their CRC.
#include <cstdint>
#include <cstring>
#include <memory>

#include "data/crypt.h"

namespace {

// A key of the fuzzer's own, so the seed frames stay valid whatever the build's key.
const unsigned char kFuzzKey[8] = {'h', 'o', 'p', 'f', 'u', 'z', 'z', '8'};

Crypt::bf& cipher() {
    static Crypt::bf c = [] {
        Crypt::bf k;
        k.SetKey(kFuzzKey, sizeof kFuzzKey);
        return k;
    }();
    return c;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Bit by bit from the polynomial, against the fast paths of Crc16.
unsigned short referenceCrc(const uint8_t* p, size_t n) {
    unsigned crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= unsigned(p[i]) << 8;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    }
    return static_cast<unsigned short>(crc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int len = static_cast<int>(size);

    // Exact-size heap copies, so any read or write past the end is caught.
    std::unique_ptr<unsigned char[]> frame(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(frame.get(), data, size);
    const int n = cipher().Decrypt(frame.get(), len);
    if (len == 0) check(n == 0);
    if (len % 8 != 0) check(n == -1 && std::memcmp(frame.get(), data, size) == 0);
    if (n >= 0 && len > 0) {
        check(n <= len - 3);
        const unsigned stored = unsigned(frame[n]) << 8 | frame[n + 1];
        check(stored == Crypt::Crc16(frame.get(), n));
    }

    check(Crypt::Crc16(data, len) == referenceCrc(data, size));

    const int total = Crypt::bf::GetEncryptLength(len);
    check(total % 8 == 0 && total >= len + 3 && total <= len + 10);
    std::unique_ptr<unsigned char[]> sealed(new unsigned char[total]);
    int outLen = -1;
    cipher().Encrypt(data, len, sealed.get(), outLen);
    check(outLen == total);
    check(cipher().Decrypt(sealed.get(), total) == len);
    check(std::memcmp(sealed.get(), data, size) == 0);
    return 0;
}
