// Deciphers arbitrary bytes as a frame, and round-trips them as a payload.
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
