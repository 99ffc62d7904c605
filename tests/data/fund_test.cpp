#include "data/fund.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// After ToNetOrder the value's bytes in memory read high byte first, whatever
// the host; ToHostOrder brings the value back.
template <typename T>
void expectNetOrder(T v) {
    T x = v;
    fund::Convert::ToNetOrder(x);
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &x, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        EXPECT_EQ(bytes[i], static_cast<unsigned char>(v >> (8 * (sizeof(T) - 1 - i))))
            << std::hex << v;
    fund::Convert::ToHostOrder(x);
    EXPECT_EQ(x, v);
}

TEST(ConvertTest, NetOrderIsBigEndianInMemory) {
    for (uint16_t v : {0x0000, 0x1234, 0xFF00, 0xABCD}) expectNetOrder<uint16_t>(v);
    for (uint32_t v : {0x00000000u, 0x12345678u, 0xFF000001u, 0xDEADBEEFu})
        expectNetOrder<uint32_t>(v);
}

}  // namespace
