/*
 * Decodes the build's hexadecimal key text into bytes once, on first use, and recognises ciphered
 * files by their name ending.
 */
#include "data/resource_key.h"

#include <cstring>

#include "data/crypt.h"

namespace Crypt {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;  // CMake only lets hex digits through
}

struct Key {
    unsigned char bytes[kResourceKeyLength];
    Key() {
        const char* hex = HOPHOME_RESOURCE_KEY_HEX;
        // Two digits make one byte, the high one first: "3f" gives 3 * 16 + 15 = 63.
        for (unsigned i = 0; i < kResourceKeyLength; ++i)
            bytes[i] =
                static_cast<unsigned char>(hexValue(hex[2 * i]) * 16 + hexValue(hex[2 * i + 1]));
    }
};

}  // namespace

const unsigned char* ResourceKey() {
    static const Key key;
    return key.bytes;
}

bool IsCipheredName(const char* name) {
    if (!name) return false;
    size_t len = std::strlen(name);
    // The length must exceed 4, so a bare ".cpt" does not count; case matters.
    return len > 4 && std::memcmp(name + len - 4, ".cpt", 4) == 0;
}

}  // namespace Crypt
