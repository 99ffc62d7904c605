// Small shared helpers: white space, the millisecond tick and byte order.
#pragma once

#include <cstdint>
#include <limits>

namespace fund {

// a + b, held at the int range instead of overflowing: totals read from a
// save file may already be near the limit.
inline int SaturatingAdd(int a, int b) {
    int sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

// False for exactly tab, line feed, carriage return and blank; true otherwise.
inline bool IsNotSpace(int c) {
    return !(c == '\t' || c == '\n' || c == '\r' || c == ' ');
}

// Wall-clock milliseconds (seconds x 1000 + microseconds / 1000) as an
// unsigned 32-bit count that wraps; compare two ticks by unsigned subtraction.
uint32_t GetTickCount();

// In-place conversion between host order and big-endian (network) order for
// 16- and 32-bit unsigned values. The targets are little-endian, so both
// directions reverse the bytes.
struct Convert {
    static void ToNetOrder(uint16_t& v) { v = swap(v); }
    static void ToNetOrder(uint32_t& v) { v = swap(v); }
    static void ToHostOrder(uint16_t& v) { v = swap(v); }
    static void ToHostOrder(uint32_t& v) { v = swap(v); }

private:
    static uint16_t swap(uint16_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return v;
#else
        return static_cast<uint16_t>((v >> 8) | (v << 8));
#endif
    }
    static uint32_t swap(uint32_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return v;
#else
        return __builtin_bswap32(v);
#endif
    }
};

}  // namespace fund
