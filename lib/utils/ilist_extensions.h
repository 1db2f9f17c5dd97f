#pragma once
// The in-place list shuffle every random ordering of the game uses.
#include <utility>
#include <vector>

#include "engine/core/random.h"

namespace spectrel::utils {

struct IListExtensions {
    // Forward Fisher-Yates on the global generator: for each i, swap with a j drawn from [i, n-1].
    template <typename T>
    static std::vector<T>& Shuffle(std::vector<T>& list)
    {
        const int n = int(list.size());
        for (int i = 0; i + 1 < n; ++i) {
            const int j = engine::Random::Range(i, n);
            std::swap(list[size_t(i)], list[size_t(j)]);
        }
        return list;
    }
};

} // namespace spectrel::utils
