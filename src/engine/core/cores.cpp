/*
 * Counts the processors open to the calling thread, and starts threads that hold back their work
 * until their affinity is settled.
 */
#include "engine/core/cores.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace engine {

unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
#endif
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

std::thread startHelperThread(std::function<void()> work) {
    // The work waits for the placement, so it always runs where it was put.
    auto placed = std::make_shared<std::atomic<bool>>(false);
    // Shares ownership of the flag, since the helper may read it after this function returns.
    std::thread helper([placed, work = std::move(work)] {
        while (!placed->load(std::memory_order_acquire)) std::this_thread::yield();
        work();
    });
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    const int here = sched_getcpu();
    // With {0, 1} allowed and the caller on 0, the helper gets {1}; a single-processor mask stays,
    // as clearing it would leave none.
    if (here >= 0 && here < CPU_SETSIZE && sched_getaffinity(0, sizeof set, &set) == 0 &&
        CPU_ISSET(here, &set) && CPU_COUNT(&set) > 1) {
        CPU_CLR(here, &set);
        pthread_setaffinity_np(helper.native_handle(), sizeof set, &set);
    }
#endif
    // Needed even when no mask was set, or the helper would spin forever.
    placed->store(true, std::memory_order_release);
    return helper;
}

}  // namespace engine
