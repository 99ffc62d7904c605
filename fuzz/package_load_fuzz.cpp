// Fuzzes file packages: the parser directly, the cipher frame in front of it,
// and now and then the whole Load from a file.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/crypt.h"
#include "data/file_package.h"

namespace {

void touchEntries(const CFilePackage& package) {
    for (const char* name : {"zzz.xml", "name.xml", "icon.png", ""}) {
        if (const std::vector<unsigned char>* bytes = package.Get(name)) (void)bytes->size();
    }
}

// Keying costs 521 block encryptions; one schedule serves every run.
const Crypt::bf& resourceCipher() {
    static const Crypt::bf cipher = [] {
        Crypt::bf c;
        c.SetKey(Crypt::ResourceKey(), Crypt::kResourceKeyLength);
        return c;
    }();
    return cipher;
}

const std::string& tempPath() {
    static const std::string path =
        "/tmp/hophome_package_fuzz_" + std::to_string(getpid()) + ".pkg";
    return path;
}

}  // namespace

// The first byte picks the route; the rest is the input. The file route keys a
// fresh cipher and touches the disk, so it gets a small share of the runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const uint8_t route = data[0] % 32;
    const unsigned char* body = data + 1;
    const size_t n = size - 1;
    CFilePackage package;
    if (route < 20) {
        // Deciphered content straight into the parser.
        package.LoadFromMemory(body, n);
    } else if (route < 31) {
        // Raw bytes through the cipher frame, then the parser when it passes.
        std::vector<unsigned char> bytes(body, body + n);
        Crypt::bf cipher = resourceCipher();
        int got = bytes.empty() ? 0 : cipher.Decrypt(bytes.data(), static_cast<int>(bytes.size()));
        if (got > 0) package.LoadFromMemory(bytes.data(), static_cast<size_t>(got));
    } else {
        // The input as content, framed for real and loaded from a file.
        Crypt::bf cipher = resourceCipher();
        std::vector<unsigned char> framed(
            static_cast<size_t>(Crypt::bf::GetEncryptLength(static_cast<int>(n))));
        int len = 0;
        cipher.Encrypt(body, static_cast<int>(n), framed.data(), len);
        FILE* f = std::fopen(tempPath().c_str(), "wb");
        if (!f) return 0;
        std::fwrite(framed.data(), 1, static_cast<size_t>(len), f);
        std::fclose(f);
        package.Load(tempPath());
        std::remove(tempPath().c_str());
    }
    touchEntries(package);
    return 0;
}
