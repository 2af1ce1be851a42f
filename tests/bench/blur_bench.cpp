// Drop-shadow blur throughput on a 1920 x 1080 float layer, in megapixels per second, for two
// softness values on one thread and on all threads. Run by hand: build/tests/blur_bench
#include "cairou-gaussian-blur.h"
#include "layer-surface.h"

#include <omp.h>

#include <chrono>
#include <cstdio>
#include <random>

int main() {
    const int width = 1920, height = 1080, repeats = 10;
    FloatImage original(width, height);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const FloatImageView source = original.view();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            source.pixel(x, y)[3] = unit(random) < 0.1f ? 1.0f : 0.0f;
        }
    }
    const int allThreads = omp_get_max_threads();
    std::printf("%-8s %-8s %12s\n", "sigma", "threads", "Mpixel/s");
    for (float sigma : {4.0f, 40.0f}) {
        for (int threads : {1, allThreads}) {
            omp_set_num_threads(threads);
            FloatImage work = original;
            gaussblur_1(work.view(), sigma, 0.0, 0.0, 0.0, 1.0); // warm up
            double seconds = 0.0;
            for (int i = 0; i < repeats; ++i) {
                work = original;
                const auto start = std::chrono::steady_clock::now();
                gaussblur_1(work.view(), sigma, 0.0, 0.0, 0.0, 1.0);
                seconds +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            const double megapixels = static_cast<double>(width) * height * repeats / 1e6;
            std::printf("%-8.1f %-8d %12.1f\n", sigma, threads, megapixels / seconds);
        }
    }
    omp_set_num_threads(allThreads);
    return 0;
}
