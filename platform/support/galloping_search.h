// A lower bound found from a guess: the first index of [0, n) for which
// `below(index)` is false (n when none), where `below` holds for a prefix of
// the range.  Steps that double outwards from `hint` bound the answer, then
// halves find it, so an answer near the guess costs a few calls and one far
// from it about twice a binary search's.  Any hint gives the same answer.
#pragma once

#include <algorithm>
#include <cstddef>

namespace platform {

template <class Below>
std::size_t gallopingLowerBound(std::size_t n, std::size_t hint, const Below &below) {
    hint = std::min(hint, n);
    std::size_t low = 0, high = n;  // the answer lies in [low, high]
    if (hint < n && below(hint)) {
        low = hint + 1;
        for (std::size_t step = 1; hint + step < n; step *= 2) {
            if (!below(hint + step)) {
                high = hint + step;
                break;
            }
            low = hint + step + 1;
        }
    } else {
        high = hint;
        for (std::size_t step = 1; step <= hint; step *= 2) {
            if (below(hint - step)) {
                low = hint - step + 1;
                break;
            }
            high = hint - step;
        }
    }
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (below(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace platform
