#include "data/fund.h"

#include <sys/time.h>

namespace fund {

uint32_t GetTickCount() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    // Unsigned arithmetic so the count wraps instead of overflowing.
    return static_cast<uint32_t>(static_cast<uint64_t>(tv.tv_sec) * 1000u +
                                 static_cast<uint64_t>(tv.tv_usec) / 1000u);
}

}  // namespace fund
