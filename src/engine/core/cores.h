// How many processors this process may run on.
#pragma once

namespace engine {

// The processors the process may use: its CPU affinity where the system
// reports one (a run under taskset -c 0,1 gets 2, where
// std::thread::hardware_concurrency still counts the whole machine), else
// the machine's count; at least 1.
unsigned usableCores();

}  // namespace engine
