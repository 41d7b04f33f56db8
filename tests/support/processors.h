// The first processors of a set, for tests and benchmarks that run the
// library on fewer processors than they may use (it sizes its threads by the
// processors the calling thread may run on).
#pragma once

#include <sched.h>

namespace glint_test {

// The first `count` of the processors in `all` (all of them when it has
// fewer).
inline cpu_set_t first_processors(const cpu_set_t &all, int count)
{
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &some);
            ++taken;
        }
    return some;
}

} // namespace glint_test
