// Internal: the processors the calling thread may run on, which the passes
// that split their work over threads size themselves by.
#pragma once

#include <sched.h>
#include <thread>

namespace glint {

// A container's or taskset's share, not the machine's count.
inline unsigned usable_processors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

} // namespace glint
