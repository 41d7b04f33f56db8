// Internal: work on a range of items split into equal shares, one thread per
// share, for passes whose shares write apart.
#pragma once

#include "internal/usable_processors.hpp"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace glint {

// How many shares `count` items make with at least `least` items in each:
// at least one, at most `most` and the processors the calling thread may run
// on.
inline unsigned share_count(uint64_t count, uint64_t least, unsigned most)
{
    return static_cast<unsigned>(std::max<uint64_t>(1, std::min<uint64_t>({count / least, usable_processors(), most})));
}

// Share `share` of `shares` equal shares of [0, count).
struct ShareRange {
    uint64_t begin, end;
};
inline ShareRange share_of(uint64_t count, unsigned share, unsigned shares)
{
    return {count * share / shares, count * (share + 1) / shares};
}

// Calls `work(share)` for `share` from 0 to `shares` - 1: share 0 on this
// thread, the others on threads of their own, or on this one where no thread
// is to be had. Returns when all have returned. `work` must not throw.
template <typename Work> void run_in_shares(unsigned shares, Work work)
{
    std::vector<std::thread> helpers;
    helpers.reserve(shares);
    for (unsigned share = 1; share < shares; share++) {
        try {
            helpers.emplace_back(work, share);
        } catch (const std::system_error &) {
            work(share);
        }
    }
    work(0);
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace glint
