#include "cairou-gaussian-blur.h"

#include "parallel-work.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The contiguous share of n items that the calling thread of a parallel region takes: q items
// each, the first n mod T threads one more.
struct ThreadShare {
    long begin;
    long end;
};

ThreadShare threadShare(long n) {
    const long threads = omp_get_num_threads();
    const long thread = omp_get_thread_num();
    const long q = n / threads;
    const long rest = n % threads;
    const long begin = thread * q + std::min(thread, rest);
    return ThreadShare{begin, begin + q + (thread < rest ? 1 : 0)};
}

constexpr int flipTile = 64;

// The running sum before the first output pixel: r + 1 copies of the first pixel and the
// pixels 0 to r - 1, those past the row's end counted as its last pixel.
template <typename T, int C> void initialBoxSum(const T* in, int n, int r, T* acc) {
#pragma GCC unroll 4
    for (int c = 0; c < C; ++c) {
        acc[c] = static_cast<T>(r + 1) * in[c];
    }
    const int inside = std::min(r, n);
    for (int j = 0; j < inside; ++j) {
        const T* p = in + static_cast<std::ptrdiff_t>(j) * C;
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
            acc[c] += p[c];
        }
    }
    if (r > inside) {
        const T* last = in + static_cast<std::ptrdiff_t>(n - 1) * C;
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
            acc[c] += static_cast<T>(r - inside) * last[c];
        }
    }
}

// Box blur of one row, edges extended; the indices are clamped to the row, so rows shorter
// than the box are read and written only within themselves.
template <typename T, int C> void blurRowClamped(const T* in, T* out, int n, int r, T inv) {
    T acc[C];
    initialBoxSum<T, C>(in, n, r, acc);
    for (int x = 0; x < n; ++x) {
        const T* add = in + static_cast<std::ptrdiff_t>(std::min(x + r, n - 1)) * C;
        const T* sub = in + static_cast<std::ptrdiff_t>(std::max(x - r - 1, 0)) * C;
        T* o = out + static_cast<std::ptrdiff_t>(x) * C;
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
            acc[c] += add[c] - sub[c];
            o[c] = acc[c] * inv;
        }
    }
}

// The same for rows of at least 2r + 1 pixels: three segments without clamping.
template <typename T, int C> void blurRowLong(const T* in, T* out, int n, int r, T inv) {
    const T* first = in;
    const T* last = in + static_cast<std::ptrdiff_t>(n - 1) * C;
    T acc[C];
    initialBoxSum<T, C>(in, n, r, acc);
    int x = 0;
    for (; x <= r; ++x) {
        const T* add = in + static_cast<std::ptrdiff_t>(x + r) * C;
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
            acc[c] += add[c] - first[c];
            out[x * C + c] = acc[c] * inv;
        }
    }
    for (; x < n - r; ++x) {
        const T* add = in + static_cast<std::ptrdiff_t>(x + r) * C;
        const T* sub = in + static_cast<std::ptrdiff_t>(x - r - 1) * C;
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
            acc[c] += add[c] - sub[c];
            out[static_cast<std::ptrdiff_t>(x) * C + c] = acc[c] * inv;
        }
    }
    for (; x < n; ++x) {
        const T* sub = in + static_cast<std::ptrdiff_t>(x - r - 1) * C;
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
            acc[c] += last[c] - sub[c];
            out[static_cast<std::ptrdiff_t>(x) * C + c] = acc[c] * inv;
        }
    }
}

// A row shorter than the radius: every window covers the whole row, so each step adds
// last - first.
template <typename T, int C> void blurRowWhole(const T* in, T* out, int n, int r, T inv) {
    const T* last = in + static_cast<std::ptrdiff_t>(n - 1) * C;
    T acc[C];
    initialBoxSum<T, C>(in, n, r, acc);
    for (int x = 0; x < n; ++x) {
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
            acc[c] += last[c] - in[c];
            out[static_cast<std::ptrdiff_t>(x) * C + c] = acc[c] * inv;
        }
    }
}

template <typename T, int C> void blurPass(const T* in, T* out, int n, int rowCount, int r) {
    if (n <= 0 || rowCount <= 0) {
        return;
    }
    if (n < r) {
        horizontal_blur_extend_large_kernel<T, C>(in, out, n, rowCount, r);
    } else {
        horizontal_blur_extend_small_kernel<T, C>(in, out, n, rowCount, r);
    }
}

} // namespace

void setColor(float* pixels, int width, int height, double r, double g, double b, double a) {
    const long count = static_cast<long>(std::max(width, 0)) * std::max(height, 0);
    const float colour[4] = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                             static_cast<float>(a)};
    const int threads = parallelThreads(count);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        const ThreadShare share = threadShare(count);
        for (long i = share.begin; i < share.end; ++i) {
            float* p = pixels + 4 * i;
            if (!(p[3] <= 0.0f)) {
                std::memcpy(p, colour, sizeof colour);
            }
        }
    }
}

float sigma_to_box_radius(int* radii, float sigma, int n) {
    // A softness that is not a number acts as none; huge ones are limited so that the box
    // widths stay within int.
    sigma = std::isnan(sigma) ? 0.0f : std::min(std::fabs(sigma), 1.0e8f);
    const float s12 = sigma * sigma * 12.0f;
    const float nf = static_cast<float>(n);
    int w = static_cast<int>(std::sqrt(s12 * (1.0f / nf) + 1.0f));
    if (w % 2 != 0) {
        ++w;
    }
    const int wl = w - 1;
    const int wu = wl + 2;
    const float m_float =
        (s12 - 3.0f * nf -
         (static_cast<float>(1LL * n * wl * wl) + static_cast<float>(4LL * n * wl))) /
            (-4.0f * static_cast<float>(wl + 1)) +
        0.5f;
    const int m = static_cast<int>(m_float);
    const int lower = std::min(std::max(m, 0), n);
    for (int i = 0; i < n; ++i) {
        radii[i] = i < lower ? (wl - 1) / 2 : (wl + 1) / 2;
    }
    const float variance = static_cast<float>(1LL * m * wl * wl + 1LL * (n - m) * wu * wu - n);
    return std::sqrt(variance * 0.083333336f);
}

template <typename T, int C>
void horizontal_blur_extend_small_kernel(const T* in, T* out, int n, int rowCount, int r) {
    const T inv = static_cast<T>(1) / static_cast<T>(2 * r + 1);
    const std::ptrdiff_t rowSize = static_cast<std::ptrdiff_t>(n) * C;
    const int threads = parallelThreads(static_cast<long>(n) * rowCount);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        const ThreadShare share = threadShare(rowCount);
        for (long row = share.begin; row < share.end; ++row) {
            const T* src = in + row * rowSize;
            T* dst = out + row * rowSize;
            if (n >= 2 * r + 1) {
                blurRowLong<T, C>(src, dst, n, r, inv);
            } else {
                blurRowClamped<T, C>(src, dst, n, r, inv);
            }
        }
    }
}

template <typename T, int C>
void horizontal_blur_extend_large_kernel(const T* in, T* out, int n, int rowCount, int r) {
    const T inv = static_cast<T>(1) / static_cast<T>(2 * r + 1);
    const std::ptrdiff_t rowSize = static_cast<std::ptrdiff_t>(n) * C;
    const int threads = parallelThreads(static_cast<long>(n) * rowCount);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        const ThreadShare share = threadShare(rowCount);
        for (long row = share.begin; row < share.end; ++row) {
            const T* src = in + row * rowSize;
            T* dst = out + row * rowSize;
            if (r < n) {
                blurRowClamped<T, C>(src, dst, n, r, inv);
                continue;
            }
            blurRowWhole<T, C>(src, dst, n, r, inv);
        }
    }
}

template <typename T, int C> void flip_block(const T* in, T* out, int w, int h) {
    if (w <= 0 || h <= 0) {
        return;
    }
    const long tilesX = (w + flipTile - 1) / flipTile;
    const long tilesY = (h + flipTile - 1) / flipTile;
    const int threads = parallelThreads(static_cast<long>(w) * h);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        const ThreadShare share = threadShare(tilesX * tilesY);
        for (long tile = share.begin; tile < share.end; ++tile) {
            const int x0 = static_cast<int>(tile % tilesX) * flipTile;
            const int y0 = static_cast<int>(tile / tilesX) * flipTile;
            const int x1 = std::min(x0 + flipTile, w);
            const int y1 = std::min(y0 + flipTile, h);
            // Writes run along the destination rows.
            for (int x = x0; x < x1; ++x) {
                T* dst = out + static_cast<std::ptrdiff_t>(x) * h * C;
                for (int y = y0; y < y1; ++y) {
                    const T* src = in + (static_cast<std::ptrdiff_t>(y) * w + x) * C;
#pragma GCC unroll 4
                    for (int c = 0; c < C; ++c) {
                        dst[static_cast<std::ptrdiff_t>(y) * C + c] = src[c];
                    }
                }
            }
        }
    }
}

template void horizontal_blur_extend_small_kernel<float, 4>(const float*, float*, int, int, int);
template void horizontal_blur_extend_large_kernel<float, 4>(const float*, float*, int, int, int);
template void flip_block<float, 1>(const float*, float*, int, int);
template void flip_block<float, 2>(const float*, float*, int, int);
template void flip_block<float, 3>(const float*, float*, int, int);
template void flip_block<float, 4>(const float*, float*, int, int);

static void blurContiguous(float* pixels, int width, int height, float sigma, double r, double g,
                           double b, double a) {
    FloatImage temporary(width, height);
    float* temp = temporary.view().pixels;

    setColor(pixels, width, height, r, g, b, a);
    int radii[3];
    sigma_to_box_radius(radii, sigma, 3);

    blurPass<float, 4>(pixels, temp, width, height, radii[0]);
    blurPass<float, 4>(temp, pixels, width, height, radii[1]);
    blurPass<float, 4>(pixels, temp, width, height, radii[2]);
    flip_block<float, 4>(temp, pixels, width, height);

    blurPass<float, 4>(pixels, temp, height, width, radii[0]);
    blurPass<float, 4>(temp, pixels, height, width, radii[1]);
    blurPass<float, 4>(pixels, temp, height, width, radii[2]);
    flip_block<float, 4>(temp, pixels, height, width);
}

void gaussblur_1(const FloatImageView& image, float sigma, double r, double g, double b, double a) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) {
        return;
    }
    if (image.isContiguous()) {
        blurContiguous(image.pixels, image.width, image.height, sigma, r, g, b, a);
        return;
    }
    // Padded rows: blur a contiguous copy.
    FloatImage copy(image.width, image.height);
    const FloatImageView work = copy.view();
    const std::size_t rowBytes = sizeof(float) * 4 * image.width;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(work.row(y), image.row(y), rowBytes);
    }
    blurContiguous(work.pixels, work.width, work.height, sigma, r, g, b, a);
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(image.row(y), work.row(y), rowBytes);
    }
}

namespace {

// One box blur of one row, with the kernel blurPass picks for that row length and radius.
template <typename T, int C> void blurRow(const T* src, T* dst, int n, int r) {
    const T inv = static_cast<T>(1) / static_cast<T>(2 * r + 1);
    if (n >= r && n >= 2 * r + 1) {
        blurRowLong<T, C>(src, dst, n, r, inv);
    } else if (n >= r) {
        blurRowClamped<T, C>(src, dst, n, r, inv);
    } else {
        blurRowWhole<T, C>(src, dst, n, r, inv);
    }
}

bool hasBits(float value, float reference) {
    std::uint32_t a, b;
    std::memcpy(&a, &value, sizeof a);
    std::memcpy(&b, &reference, sizeof b);
    return a == b;
}

// The shadow colour as floats, and its ARGB32 words for coverage 0 and 1.
struct ShadowColour {
    float rgba[4];
    std::uint32_t words[2] = {0, 0};

    ShadowColour(double r, double g, double b, double a)
        : rgba{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
               static_cast<float>(a)} {
        for (int k = 0; k < 2; ++k) {
            const float coverage = static_cast<float>(k);
            float pixel[4];
            for (int c = 0; c < 4; ++c) {
                pixel[c] = rgba[c] * coverage;
            }
            floatRowToArgb32(pixel, reinterpret_cast<unsigned char*>(&words[k]), 1);
        }
    }
};

#ifdef __SSE2__
// The ARGB32 word floatRowToArgb32 stores for the colour, in B, G, R, A order, times the
// coverage m: each product times 255, rounded half up, 0 for products not above 0 (NaN
// included) and 255 from 1 on. The fraction is exact, so the rounding is that of adding 0.5.
inline std::uint32_t shadowWord(__m128 bgra, float m) {
    const __m128 value = _mm_mul_ps(bgra, _mm_set1_ps(m));
    const __m128 scaled = _mm_mul_ps(value, _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(scaled);
    const __m128 fraction = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
    // The comparison's all-ones lanes are -1.
    const __m128i rounded =
        _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f))));
    const __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(value, _mm_setzero_ps()));
    const __m128i full = _mm_castps_si128(_mm_cmpge_ps(value, _mm_set1_ps(1.0f)));
    const __m128i bytes = _mm_or_si128(_mm_andnot_si128(full, _mm_and_si128(rounded, positive)),
                                       _mm_and_si128(full, _mm_set1_epi32(255)));
    const __m128i packed = _mm_packs_epi32(bytes, bytes);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
}
#endif

// One row of the blurred mask times the colour, stored as ARGB32. Coverage of exactly 0 or 1
// takes the word precomputed for it; other values go through shadowWord, or without SSE2 in
// runs through the float row.
void maskRowToArgb32(const float* m, unsigned char* row, int width, const float* colour,
                     const std::uint32_t* words, float* pixels) {
#ifdef __SSE2__
    (void)pixels;
    const __m128 bgra = _mm_setr_ps(colour[2], colour[1], colour[0], colour[3]);
    for (int x = 0; x < width; ++x) {
        const std::uint32_t word = hasBits(m[x], 0.0f)   ? words[0]
                                   : hasBits(m[x], 1.0f) ? words[1]
                                                         : shadowWord(bgra, m[x]);
        std::memcpy(row + 4 * static_cast<std::ptrdiff_t>(x), &word, sizeof word);
    }
#else
    int x = 0;
    while (x < width) {
        if (hasBits(m[x], 0.0f) || hasBits(m[x], 1.0f)) {
            const std::uint32_t word = hasBits(m[x], 0.0f) ? words[0] : words[1];
            std::memcpy(row + 4 * static_cast<std::ptrdiff_t>(x), &word, sizeof word);
            ++x;
            continue;
        }
        int end = x + 1;
        while (end < width && !hasBits(m[end], 0.0f) && !hasBits(m[end], 1.0f)) {
            ++end;
        }
        for (int i = x; i < end; ++i) {
#pragma GCC unroll 4
            for (int c = 0; c < 4; ++c) {
                pixels[4 * (i - x) + c] = colour[c] * m[i];
            }
        }
        floatRowToArgb32(pixels, row + 4 * static_cast<std::ptrdiff_t>(x), end - x);
        x = end;
    }
#endif
}

// The coverage of an ARGB32 row: 1 where a pixel's alpha is not 0, else 0. True when any is 1.
bool coverageOfArgb32Row(const unsigned char* row, float* coverage, int width) {
    int x = 0;
    std::uint32_t any = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128 one = _mm_set1_ps(1.0f);
    __m128i anyAlpha = zero;
    for (; x + 4 <= width; x += 4) {
        const __m128i words = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(row + 4 * static_cast<std::ptrdiff_t>(x)));
        const __m128i alpha = _mm_srli_epi32(words, 24);
        anyAlpha = _mm_or_si128(anyAlpha, alpha);
        const __m128 transparent = _mm_castsi128_ps(_mm_cmpeq_epi32(alpha, zero));
        _mm_storeu_ps(coverage + x, _mm_andnot_ps(transparent, one));
    }
    any = _mm_movemask_epi8(_mm_cmpeq_epi32(anyAlpha, zero)) != 0xffff ? 1u : 0u;
#endif
    for (; x < width; ++x) {
        std::uint32_t word;
        std::memcpy(&word, row + 4 * static_cast<std::ptrdiff_t>(x), sizeof word);
        const std::uint32_t alpha = word >> 24;
        any |= alpha;
        coverage[x] = alpha != 0 ? 1.0f : 0.0f;
    }
    return any != 0;
}

// The same for a row of float RGBA pixels: 1 where alpha is not <= 0 (NaN included).
bool coverageOfFloatRow(const float* row, float* coverage, int width) {
    bool any = false;
    for (int x = 0; x < width; ++x) {
        const bool covered = !(row[4 * static_cast<std::ptrdiff_t>(x) + 3] <= 0.0f);
        any = any || covered;
        coverage[x] = covered ? 1.0f : 0.0f;
    }
    return any;
}

// Four rows of n floats as the four channels of one row of n pixels, and back.
void interleaveFourRows(const float* const* rows, float* quad, int n) {
    int x = 0;
#ifdef __SSE2__
    for (; x + 4 <= n; x += 4) {
        __m128 r0 = _mm_loadu_ps(rows[0] + x), r1 = _mm_loadu_ps(rows[1] + x);
        __m128 r2 = _mm_loadu_ps(rows[2] + x), r3 = _mm_loadu_ps(rows[3] + x);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        float* q = quad + 4 * static_cast<std::ptrdiff_t>(x);
        _mm_storeu_ps(q, r0);
        _mm_storeu_ps(q + 4, r1);
        _mm_storeu_ps(q + 8, r2);
        _mm_storeu_ps(q + 12, r3);
    }
#endif
    for (; x < n; ++x) {
        for (int k = 0; k < 4; ++k) {
            quad[4 * static_cast<std::ptrdiff_t>(x) + k] = rows[k][x];
        }
    }
}

void deinterleaveFourRows(const float* quad, float* out, int n) {
    int x = 0;
#ifdef __SSE2__
    for (; x + 4 <= n; x += 4) {
        const float* q = quad + 4 * static_cast<std::ptrdiff_t>(x);
        __m128 p0 = _mm_loadu_ps(q), p1 = _mm_loadu_ps(q + 4);
        __m128 p2 = _mm_loadu_ps(q + 8), p3 = _mm_loadu_ps(q + 12);
        _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
        _mm_storeu_ps(out + x, p0);
        _mm_storeu_ps(out + static_cast<std::ptrdiff_t>(n) + x, p1);
        _mm_storeu_ps(out + 2 * static_cast<std::ptrdiff_t>(n) + x, p2);
        _mm_storeu_ps(out + 3 * static_cast<std::ptrdiff_t>(n) + x, p3);
    }
#endif
    for (; x < n; ++x) {
        for (int k = 0; k < 4; ++k) {
            out[static_cast<std::ptrdiff_t>(k) * n + x] =
                quad[4 * static_cast<std::ptrdiff_t>(x) + k];
        }
    }
}

// The three box blurs of a pass direction: the same sums as three blurPass calls, in one
// parallel region and with the rows kept in cache. source(row, buffer) gives the row to blur,
// either stored elsewhere or written into buffer (n floats), or null for a row of zeros. Rows
// go four at a time, interleaved as the channels of one four-channel row, so that the four
// running sums advance together; each channel takes the steps of its own row.
template <typename Source>
void blurRowsThriceFrom(Source source, float* out, int n, int rowCount, const int* radii) {
    constexpr int kLanes = 4;
    const int threads = parallelThreads(static_cast<long>(n) * rowCount);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        const std::size_t laneFloats = static_cast<std::size_t>(n) * kLanes;
        std::unique_ptr<float[]> buffers(new float[laneFloats]);
        std::unique_ptr<float[]> first(new float[laneFloats]);
        std::unique_ptr<float[]> second(new float[laneFloats]);
        const ThreadShare share = threadShare((rowCount + kLanes - 1) / kLanes);
        for (long group = share.begin; group < share.end; ++group) {
            const long row0 = group * kLanes;
            const int lanes = static_cast<int>(std::min<long>(kLanes, rowCount - row0));
            float* outRows = out + row0 * static_cast<std::ptrdiff_t>(n);
            const float* rows[kLanes] = {nullptr, nullptr, nullptr, nullptr};
            bool any = false;
            for (int k = 0; k < lanes; ++k) {
                rows[k] = source(row0 + k, buffers.get() + static_cast<std::ptrdiff_t>(k) * n);
                any = any || rows[k];
            }
            // Rows of zeros blur to zeros.
            if (!any) {
                std::memset(outRows, 0, sizeof(float) * n * lanes);
                continue;
            }
            if (lanes < kLanes) {
                for (int k = 0; k < lanes; ++k) {
                    float* o = outRows + static_cast<std::ptrdiff_t>(k) * n;
                    if (!rows[k]) {
                        std::memset(o, 0, sizeof(float) * n);
                        continue;
                    }
                    blurRow<float, 1>(rows[k], first.get(), n, radii[0]);
                    blurRow<float, 1>(first.get(), second.get(), n, radii[1]);
                    blurRow<float, 1>(second.get(), o, n, radii[2]);
                }
                continue;
            }
            for (int k = 0; k < kLanes; ++k) {
                if (!rows[k]) {
                    float* zeros = buffers.get() + static_cast<std::ptrdiff_t>(k) * n;
                    std::memset(zeros, 0, sizeof(float) * n);
                    rows[k] = zeros;
                }
            }
            float* quad = first.get();
            interleaveFourRows(rows, quad, n);
            blurRow<float, kLanes>(quad, second.get(), n, radii[0]);
            blurRow<float, kLanes>(second.get(), quad, n, radii[1]);
            blurRow<float, kLanes>(quad, second.get(), n, radii[2]);
            deinterleaveFourRows(second.get(), outRows, n);
        }
    }
}

constexpr int columnStrip = 64;

// One box blur down the columns [x0, x1) of an image width floats wide, edges extended: for
// each column the same sums, in the same order, as blurRow along a row; acc holds x1 - x0
// floats.
void blurColumns(const float* in, float* out, int width, int height, int r, int x0, int x1,
                 float* acc) {
    const float inv = 1.0f / static_cast<float>(2 * r + 1);
    const int n = x1 - x0;
    const auto row = [in, width, x0](int y) {
        return in + static_cast<std::ptrdiff_t>(y) * width + x0;
    };
    const float* first = row(0);
    const float start = static_cast<float>(r + 1);
    for (int x = 0; x < n; ++x) {
        acc[x] = start * first[x];
    }
    const int inside = std::min(r, height);
    for (int j = 0; j < inside; ++j) {
        const float* p = row(j);
        for (int x = 0; x < n; ++x) {
            acc[x] += p[x];
        }
    }
    if (r > inside) {
        const float* last = row(height - 1);
        const float times = static_cast<float>(r - inside);
        for (int x = 0; x < n; ++x) {
            acc[x] += times * last[x];
        }
    }
    for (int y = 0; y < height; ++y) {
        const float* add = row(std::min(y + r, height - 1));
        const float* sub = row(std::max(y - r - 1, 0));
        float* o = out + static_cast<std::ptrdiff_t>(y) * width + x0;
        int x = 0;
#ifdef __SSE2__
        // Four columns at a time, with the same operations in the same order.
        const __m128 scale = _mm_set1_ps(inv);
        for (; x + 4 <= n; x += 4) {
            const __m128 sum = _mm_add_ps(_mm_loadu_ps(acc + x),
                                          _mm_sub_ps(_mm_loadu_ps(add + x), _mm_loadu_ps(sub + x)));
            _mm_storeu_ps(acc + x, sum);
            _mm_storeu_ps(o + x, _mm_mul_ps(sum, scale));
        }
#endif
        for (; x < n; ++x) {
            acc[x] += add[x] - sub[x];
            o[x] = acc[x] * inv;
        }
    }
}

// The three box blurs down the columns of in into out, a strip of columns at a time, the second
// one back into in, which is overwritten.
void blurColumnsThrice(float* in, float* out, int width, int height, const int* radii) {
    const long strips = (width + columnStrip - 1) / columnStrip;
    const int threads = parallelThreads(static_cast<long>(width) * height);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        float acc[columnStrip];
        const ThreadShare share = threadShare(strips);
        for (long strip = share.begin; strip < share.end; ++strip) {
            const int x0 = static_cast<int>(strip * columnStrip);
            const int x1 = std::min(x0 + columnStrip, width);
            blurColumns(in, out, width, height, radii[0], x0, x1, acc);
            blurColumns(out, in, width, height, radii[1], x0, x1, acc);
            blurColumns(in, out, width, height, radii[2], x0, x1, acc);
        }
    }
}

// The coverage mask that source's rows give, width by height, blurred by three boxes along the
// rows (radiiX) and three down the columns (radiiY); held in scratch blocks while the object
// lives.
class BlurredCoverage {
public:
    template <typename Source>
    BlurredCoverage(Source source, int width, int height, const int* radiiX, const int* radiiY)
        : rows_(bytesFor(width, height)), mask_(bytesFor(width, height)) {
        blurRowsThriceFrom(source, rows_.as<float>(), width, height, radiiX);
        blurColumnsThrice(rows_.as<float>(), mask_.as<float>(), width, height, radiiY);
    }
    const float* values() const { return mask_.as<float>(); }

private:
    static std::size_t bytesFor(int width, int height) {
        return static_cast<std::size_t>(width) * height * sizeof(float);
    }
    ScratchBlock rows_;
    ScratchBlock mask_;
};

} // namespace

void gaussblur_1(cairo_surface_t* surface, float sigma, double r, double g, double b, double a) {
    gaussblur_1(surface, sigma, sigma, r, g, b, a);
}

void gaussblur_1(cairo_surface_t* surface, float sigmaX, float sigmaY, double r, double g, double b,
                 double a) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const bool bytes = format == CAIRO_FORMAT_ARGB32;
    if (!data || width <= 0 || height <= 0 || (!bytes && !layerFormatIsFloat()) ||
        (!bytes && format != layerSurfaceFormat())) {
        return;
    }

    // The silhouette is the shadow colour times a coverage mask: 1 where the layer has any
    // alpha, 0 elsewhere. Blurring the mask and multiplying once gives the blur of the
    // silhouette's four channels. The coverage rows go straight into the first pass.
    const std::size_t count = static_cast<std::size_t>(width) * height;
    int radiiX[3], radiiY[3];
    sigma_to_box_radius(radiiX, sigmaX, 3);
    sigma_to_box_radius(radiiY, sigmaY, 3);
    const auto coverageRow = [&](long y, float* buffer) -> const float* {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        const bool any =
            bytes ? coverageOfArgb32Row(row, buffer, width)
                  : coverageOfFloatRow(reinterpret_cast<const float*>(row), buffer, width);
        return any ? buffer : nullptr;
    };
    const BlurredCoverage blurred(coverageRow, width, height, radiiX, radiiY);
    const float* mask = blurred.values();
    const int threads = parallelThreads(static_cast<long>(count));

    const ShadowColour colour(r, g, b, a);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        std::vector<float> pixels(bytes ? static_cast<std::size_t>(width) * 4 : 0);
#pragma omp for schedule(static)
        for (int y = 0; y < height; ++y) {
            unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
            const float* m = mask + static_cast<std::ptrdiff_t>(y) * width;
            if (bytes) {
                maskRowToArgb32(m, row, width, colour.rgba, colour.words, pixels.data());
                continue;
            }
            float* out = reinterpret_cast<float*>(row);
            for (int x = 0; x < width; ++x) {
#pragma GCC unroll 4
                for (int c = 0; c < 4; ++c) {
                    out[4 * x + c] = colour.rgba[c] * m[x];
                }
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

namespace {

// s behind d on premultiplied ARGB32, per channel d + s * (255 - alpha of d) / 255 with the
// rounding and the saturating sum of cairo's DEST_OVER, two channels at a time.
inline std::uint32_t destOver(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t ia = ~d >> 24;
    if (ia == 0 || s == 0) {
        return d;
    }
    constexpr std::uint32_t lanes = 0x00ff00ffu;
    std::uint32_t rb = (s & lanes) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & lanes)) >> 8) & lanes;
    std::uint32_t ag = ((s >> 8) & lanes) * ia + 0x00800080u;
    ag = ((ag + ((ag >> 8) & lanes)) >> 8) & lanes;
    rb += d & lanes;
    rb |= 0x01000100u - ((rb >> 8) & lanes);
    ag += (d >> 8) & lanes;
    ag |= 0x01000100u - ((ag >> 8) & lanes);
    return (rb & lanes) | ((ag & lanes) << 8);
}

} // namespace

void shadowRowToArgb32(const float* coverage, unsigned char* out, int width, double r, double g,
                       double b, double a) {
    const ShadowColour colour(r, g, b, a);
    std::vector<float> pixels(static_cast<std::size_t>(std::max(width, 0)) * 4);
    maskRowToArgb32(coverage, out, width, colour.rgba, colour.words, pixels.data());
}

void compositeBehindArgb32(unsigned char* row, const unsigned char* behind, int width) {
    int x = 0;
#ifdef __SSE2__
    // Four pixels at a time: s * ia + 0x80, times 0x101 >> 16 (the same as adding the high byte
    // and shifting by 8), then the saturating sum.
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i spread = _mm_set1_epi16(0x101);
    const __m128i ones = _mm_set1_epi32(-1);
    const auto behindOf = [&](__m128i s, __m128i inverse) {
        const __m128i ia = _mm_shufflehi_epi16(_mm_shufflelo_epi16(inverse, 0xff), 0xff);
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(s, ia), half);
        return _mm_mulhi_epu16(t, spread);
    };
    for (; x + 4 <= width; x += 4) {
        unsigned char* p = row + 4 * static_cast<std::ptrdiff_t>(x);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i s = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(behind + 4 * static_cast<std::ptrdiff_t>(x)));
        const __m128i inverse = _mm_xor_si128(d, ones);
        const __m128i low = behindOf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(inverse, zero));
        const __m128i high = behindOf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(inverse, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                         _mm_adds_epu8(d, _mm_packus_epi16(low, high)));
    }
#endif
    for (; x < width; ++x) {
        std::uint32_t d, s;
        std::memcpy(&d, row + 4 * x, sizeof d);
        std::memcpy(&s, behind + 4 * x, sizeof s);
        d = destOver(d, s);
        std::memcpy(row + 4 * x, &d, sizeof d);
    }
}

void shadowBehindArgb32(cairo_surface_t* surface, const ShadowPlacement& placement, float sigmaX,
                        float sigmaY, double r, double g, double b, double a) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        return;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int maskHeight = placement.maskHeight;
    if (!data || width <= 0 || height <= 0 || maskHeight <= 0) {
        return;
    }

    // The coverage rows come straight from the layer's alpha into the first pass.
    int radiiX[3], radiiY[3];
    sigma_to_box_radius(radiiX, sigmaX, 3);
    sigma_to_box_radius(radiiY, sigmaY, 3);
    const auto coverageRow = [&](long y, float* buffer) -> const float* {
        const long long source =
            placement.sourceSign * static_cast<long long>(y) + placement.sourceRow;
        if (source < 0 || source >= height) {
            return nullptr;
        }
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(source) * stride;
        return coverageOfArgb32Row(row, buffer, width) ? buffer : nullptr;
    };
    const BlurredCoverage blurred(coverageRow, width, maskHeight, radiiX, radiiY);
    const float* mask = blurred.values();

    // The layer's columns and rows that the mask reaches, within the clip and the layer.
    const long long x1 = std::max({placement.clipX1, 0LL, placement.offsetX});
    const long long x2 =
        std::min({placement.clipX2, static_cast<long long>(width), placement.offsetX + width});
    long long y1 = std::max(placement.clipY1, 0LL);
    long long y2 = std::min(placement.clipY2, static_cast<long long>(height));
    if (placement.paintSign > 0) {
        y1 = std::max(y1, -placement.paintRow);
        y2 = std::min(y2, maskHeight - placement.paintRow);
    } else {
        y1 = std::max(y1, placement.paintRow - maskHeight + 1);
        y2 = std::min(y2, placement.paintRow + 1);
    }
    if (x2 > x1 && y2 > y1) {
        const int n = static_cast<int>(x2 - x1);
        const int first = static_cast<int>(y1), end = static_cast<int>(y2);
        const ShadowColour colour(r, g, b, a);
        const int threads = parallelThreads(static_cast<long>(n) * (end - first));
#pragma omp parallel num_threads(threads) if (threads > 1)
        {
            std::vector<std::uint32_t> words(static_cast<std::size_t>(n));
            std::vector<float> pixels(static_cast<std::size_t>(n) * 4);
#pragma omp for schedule(static)
            for (int y = first; y < end; ++y) {
                const long long maskRow =
                    placement.paintSign * static_cast<long long>(y) + placement.paintRow;
                const float* m = mask + static_cast<std::ptrdiff_t>(maskRow) * width +
                                 static_cast<std::ptrdiff_t>(x1 - placement.offsetX);
                maskRowToArgb32(m, reinterpret_cast<unsigned char*>(words.data()), n, colour.rgba,
                                colour.words, pixels.data());
                compositeBehindArgb32(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x1,
                                      reinterpret_cast<const unsigned char*>(words.data()), n);
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

namespace {

// The grid cell on either side of a sample point along one axis and the weight of the second.
struct SampleTap {
    int first;
    int second;
    float weight;
};

// Outside the source span both taps weigh nothing.
SampleTap sampleTap(long long pixel, double shift, int factor, int cells, double source1,
                    double source2, bool* inside) {
    const double point = static_cast<double>(pixel) + 0.5 + shift;
    *inside = point >= source1 && point < source2;
    const double u = point / factor - 0.5;
    const double below = std::floor(u);
    const double lo = std::min(std::max(below, 0.0), static_cast<double>(cells - 1));
    const double hi = std::min(std::max(below + 1.0, 0.0), static_cast<double>(cells - 1));
    const double weight = std::isfinite(u) ? u - below : 0.0;
    return SampleTap{static_cast<int>(lo), static_cast<int>(hi), static_cast<float>(weight)};
}

} // namespace

void coarseShadowBehind(cairo_surface_t* surface, const unsigned char* alpha, int stride, int width,
                        int height, bool binary, const int* radiiX, const int* radiiY,
                        const CoarseShadowPlacement& placement, double r, double g, double b,
                        double a) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE || !alpha ||
        width <= 0 || height <= 0 || placement.factor <= 0) {
        return;
    }
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const bool bytes = format == CAIRO_FORMAT_ARGB32;
    if (!bytes && (!layerFormatIsFloat() || format != layerSurfaceFormat())) {
        return;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int targetWidth = cairo_image_surface_get_width(surface);
    const int targetHeight = cairo_image_surface_get_height(surface);
    const int targetStride = cairo_image_surface_get_stride(surface);
    if (!data) {
        return;
    }

    const float scale = binary ? 0.0f : 1.0f / 255.0f;
    const auto coverageRow = [&](long y, float* buffer) -> const float* {
        const unsigned char* row = alpha + static_cast<std::ptrdiff_t>(y) * stride;
        unsigned any = 0;
        for (int x = 0; x < width; ++x) {
            any |= row[x];
            buffer[x] = binary ? (row[x] != 0 ? 1.0f : 0.0f) : static_cast<float>(row[x]) * scale;
        }
        return any != 0 ? buffer : nullptr;
    };
    const BlurredCoverage blurred(coverageRow, width, height, radiiX, radiiY);
    const float* mask = blurred.values();

    const long long x1 = std::max(placement.clipX1, 0LL);
    const long long x2 = std::min(placement.clipX2, static_cast<long long>(targetWidth));
    const long long y1 = std::max(placement.clipY1, 0LL);
    const long long y2 = std::min(placement.clipY2, static_cast<long long>(targetHeight));
    if (x2 > x1 && y2 > y1) {
        const int n = static_cast<int>(x2 - x1);
        std::vector<SampleTap> columns(static_cast<std::size_t>(n));
        std::vector<char> insideColumns(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            bool inside = false;
            columns[i] = sampleTap(x1 + i, placement.shiftX, placement.factor, width,
                                   placement.sourceX1, placement.sourceX2, &inside);
            insideColumns[i] = inside;
        }
        const ShadowColour colour(r, g, b, a);
        const int first = static_cast<int>(y1), end = static_cast<int>(y2);
        const int threads = parallelThreads(static_cast<long>(n) * (end - first));
#pragma omp parallel num_threads(threads) if (threads > 1)
        {
            std::vector<float> values(static_cast<std::size_t>(n));
            std::vector<std::uint32_t> words(bytes ? static_cast<std::size_t>(n) : 0);
            std::vector<float> pixels(bytes ? static_cast<std::size_t>(n) * 4 : 0);
#pragma omp for schedule(static)
            for (int y = first; y < end; ++y) {
                bool insideRow = false;
                const SampleTap tap = sampleTap(y, placement.shiftY, placement.factor, height,
                                                placement.sourceY1, placement.sourceY2, &insideRow);
                const float* top = mask + static_cast<std::ptrdiff_t>(tap.first) * width;
                const float* bottom = mask + static_cast<std::ptrdiff_t>(tap.second) * width;
                for (int i = 0; i < n; ++i) {
                    if (!insideRow || !insideColumns[i]) {
                        values[i] = 0.0f;
                        continue;
                    }
                    const SampleTap& c = columns[i];
                    const float upper = top[c.first] + c.weight * (top[c.second] - top[c.first]);
                    const float lower =
                        bottom[c.first] + c.weight * (bottom[c.second] - bottom[c.first]);
                    values[i] = tap.weight == 0.0f ? upper : upper + tap.weight * (lower - upper);
                }
                unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * targetStride;
                if (bytes) {
                    maskRowToArgb32(values.data(), reinterpret_cast<unsigned char*>(words.data()),
                                    n, colour.rgba, colour.words, pixels.data());
                    compositeBehindArgb32(row + 4 * x1,
                                          reinterpret_cast<const unsigned char*>(words.data()), n);
                    continue;
                }
                float* out = reinterpret_cast<float*>(row) + 4 * x1;
                for (int i = 0; i < n; ++i) {
                    const float behind = 1.0f - out[4 * i + 3];
#pragma GCC unroll 4
                    for (int c = 0; c < 4; ++c) {
                        out[4 * i + c] += colour.rgba[c] * values[i] * behind;
                    }
                }
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}
