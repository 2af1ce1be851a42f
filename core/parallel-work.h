#pragma once

#include <omp.h>

#include <algorithm>

// Pixel loops are split over an OpenMP team only from this many pixels on. Smaller layers
// run on the calling thread: there, starting the team and waiting for it costs more than the
// split saves, and far more when the machine is busy.
constexpr long kParallelMinPixels = 1L << 18;

// True when a loop over that many pixels is worth a parallel region.
inline bool worthParallel(long pixels) {
    return pixels >= kParallelMinPixels;
}

// The team for a loop over that many pixels: one thread for every kParallelMinPixels, at most
// the runtime's default, and only the calling thread inside a parallel region. A team no
// larger than its work keeps a frame from waiting at the barrier for threads that had
// nothing to do.
inline int parallelThreads(long pixels) {
    if (pixels < 2 * kParallelMinPixels || omp_in_parallel()) {
        return 1;
    }
    return static_cast<int>(std::min<long>(pixels / kParallelMinPixels, omp_get_max_threads()));
}
