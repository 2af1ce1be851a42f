#pragma once

// Pixel loops are split over the OpenMP team only from this many pixels on. Smaller layers
// run on the calling thread: there, starting the team and waiting for it costs more than the
// split saves, and far more when the machine is busy.
constexpr long kParallelMinPixels = 1L << 18;

// True when a loop over that many pixels is worth a parallel region.
inline bool worthParallel(long pixels) {
    return pixels >= kParallelMinPixels;
}
