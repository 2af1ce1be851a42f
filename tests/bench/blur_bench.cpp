// Drop-shadow blur throughput on a 1920 x 1080 float layer, in megapixels per second, for two
// softness values. Run by hand: build/tests/blur_bench [thread counts...] (default: 1 and all).
// Each figure is the best of ten runs, so other load on the machine disturbs it less.
#include "cairou-gaussian-blur.h"
#include "layer-surface.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    const int width = 1920, height = 1080, repeats = 10;
    const int allThreads = omp_get_max_threads();
    std::vector<int> threadCounts;
    for (int i = 1; i < argc; ++i) {
        threadCounts.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (threadCounts.empty()) {
        threadCounts = {1, allThreads};
    }

    FloatImage original(width, height);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const FloatImageView source = original.view();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            source.pixel(x, y)[3] = unit(random) < 0.1f ? 1.0f : 0.0f;
        }
    }

    std::printf("%-8s %-8s %12s %10s\n", "sigma", "threads", "Mpixel/s", "ms/frame");
    for (float sigma : {4.0f, 40.0f}) {
        for (int threads : threadCounts) {
            omp_set_num_threads(threads);
            FloatImage work = original;
            gaussblur_1(work.view(), sigma, 0.0, 0.0, 0.0, 1.0); // warm up
            double best = 1e30;
            for (int i = 0; i < repeats; ++i) {
                work = original;
                const auto start = std::chrono::steady_clock::now();
                gaussblur_1(work.view(), sigma, 0.0, 0.0, 0.0, 1.0);
                const std::chrono::duration<double> elapsed =
                    std::chrono::steady_clock::now() - start;
                best = std::min(best, elapsed.count());
            }
            const double megapixels = static_cast<double>(width) * height / 1e6;
            std::printf("%-8.1f %-8d %12.1f %10.2f\n", sigma, threads, megapixels / best,
                        best * 1e3);
        }
    }
    omp_set_num_threads(allThreads);
    return 0;
}
