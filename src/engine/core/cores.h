// How many processors this process may run on, and helper threads placed on
// them.
#pragma once

#include <functional>
#include <thread>

namespace engine {

// The processors the process may use: its CPU affinity where the system
// reports one (a run under taskset -c 0,1 gets 2, where
// std::thread::hardware_concurrency still counts the whole machine), else
// the machine's count; at least 1.
unsigned usableCores();

// A thread running work, kept off the processor the calling thread is on
// when another one is usable, so that it starts at once beside a caller that
// keeps working. On the virtual machines the launch is measured on, a new
// thread otherwise waits on its creator's processor until the creator blocks
// or the scheduler's next balancing: a helper started by a busy main thread
// began about a millisecond late, after the work it was meant to share.
// Placed off it, it started in about 50 us. Join it as any std::thread.
std::thread startHelperThread(std::function<void()> work);

}  // namespace engine
