#include "cairou-gaussian-blur.h"
#include "draw-text.h"
#include "layer-surface.h"
#include "parallel-work.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

struct RadiiCase {
    float sigma;
    int radii[3];
};

TEST(BoxRadii, ThreeBoxesForSigma) {
    const RadiiCase cases[] = {{4.0f, {3, 3, 4}}, {1.0f, {0, 0, 1}}, {0.001f, {0, 0, 0}}};
    for (const RadiiCase& c : cases) {
        int radii[3] = {-1, -1, -1};
        sigma_to_box_radius(radii, c.sigma, 3);
        EXPECT_EQ(radii[0], c.radii[0]) << c.sigma;
        EXPECT_EQ(radii[1], c.radii[1]) << c.sigma;
        EXPECT_EQ(radii[2], c.radii[2]) << c.sigma;
    }
}

TEST(BoxRadii, SoftnessThatIsNotANumberActsAsNoneAndHugeOnesStayInRange) {
    int radii[3] = {-1, -1, -1};
    sigma_to_box_radius(radii, std::nanf(""), 3);
    EXPECT_EQ(radii[0], 0);
    EXPECT_EQ(radii[1], 0);
    EXPECT_EQ(radii[2], 0);
    for (float huge : {1.0e12f, INFINITY}) {
        sigma_to_box_radius(radii, huge, 3);
        for (int r : radii) {
            EXPECT_GE(r, 90000000);
            EXPECT_LE(r, 110000000);
        }
    }
}

TEST(BoxRadii, ReturnsTheSigmaTheBoxesAchieve) {
    int radii[3];
    // Boxes 7, 7 and 9 wide: variance (2 * 48 + 80) / 12.
    EXPECT_NEAR(sigma_to_box_radius(radii, 4.0f, 3), std::sqrt(176.0 / 12.0), 1e-5);
    int five[5];
    const float achieved = sigma_to_box_radius(five, 10.0f, 5);
    EXPECT_NEAR(achieved, 10.0f, 0.5f);
    for (int r : five) {
        EXPECT_TRUE(r == five[0] || r == five[0] + 1);
    }
}

TEST(Silhouette, CoveredPixelsTakeTheShadowColourUnpremultiplied) {
    const float nan = std::nanf("");
    std::vector<float> pixels = {0.1f, 0.1f, 0.1f, 0.2f, 0.5f, 0.6f, 0.7f, 0.0f,
                                 0.3f, 0.3f, 0.3f, -1.f, 0.0f, 0.0f, 0.0f, nan};
    setColor(pixels.data(), 2, 2, 1.0, 0.5, 0.25, 0.5);
    const std::vector<float> expected = {1.0f, 0.5f, 0.25f, 0.5f, 0.5f, 0.6f, 0.7f,  0.0f,
                                         0.3f, 0.3f, 0.3f,  -1.f, 1.0f, 0.5f, 0.25f, 0.5f};
    EXPECT_EQ(pixels, expected);
}

TEST(Blur, TinySigmaLeavesTheSilhouette) {
    FloatImage image(9, 7);
    const FloatImageView view = image.view();
    float* p = view.pixel(4, 3);
    p[0] = p[1] = p[2] = p[3] = 0.7f;
    gaussblur_1(view, 0.001f, 0.2, 0.3, 0.4, 0.9);
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            const float* q = view.pixel(x, y);
            if (x == 4 && y == 3) {
                EXPECT_FLOAT_EQ(q[0], 0.2f);
                EXPECT_FLOAT_EQ(q[1], 0.3f);
                EXPECT_FLOAT_EQ(q[2], 0.4f);
                EXPECT_FLOAT_EQ(q[3], 0.9f);
            } else {
                EXPECT_EQ(q[3], 0.0f) << x << "," << y;
            }
        }
    }
}

// The discrete convolution of boxes of the given widths, normalised.
std::vector<double> boxProfile(const std::vector<int>& widths) {
    std::vector<double> profile = {1.0};
    for (int width : widths) {
        std::vector<double> next(profile.size() + width - 1, 0.0);
        for (std::size_t i = 0; i < profile.size(); ++i) {
            for (int k = 0; k < width; ++k) {
                next[i + k] += profile[i] / width;
            }
        }
        profile = next;
    }
    return profile;
}

TEST(Blur, VerticalLineGetsTheThreeBoxProfileOnEveryRow) {
    FloatImage image(100, 100);
    const FloatImageView view = image.view();
    for (int y = 0; y < 100; ++y) {
        view.pixel(50, y)[3] = 1.0f;
    }
    const double alpha = 0.8;
    gaussblur_1(view, 4.0f, 0.0, 0.0, 0.0, alpha);

    // Radii 3, 3 and 4: boxes 7, 7 and 9 wide reach 10 pixels to each side.
    const std::vector<double> profile = boxProfile({7, 7, 9});
    ASSERT_EQ(profile.size(), 21u);
    for (int y = 0; y < 100; ++y) {
        double sum = 0.0;
        for (int x = 0; x < 100; ++x) {
            const double value = view.pixel(x, y)[3];
            sum += value;
            const int k = x - 40;
            const double expected = (k >= 0 && k < 21) ? profile[k] * alpha : 0.0;
            ASSERT_NEAR(value, expected, 1e-6) << x << "," << y;
        }
        EXPECT_NEAR(sum, alpha, 1e-5) << y;
    }
}

TEST(BlurKernels, ConstantRowsStayConstant) {
    const int n = 40;
    for (int r : {0, 1, 3, 19, 39, 40, 100, 1000000000}) {
        std::vector<float> in(n * 4 * 2), out(n * 4 * 2, -1.0f);
        for (int i = 0; i < n * 4; ++i) {
            in[i] = 0.375f;
            in[n * 4 + i] = 1.0f;
        }
        if (n < r) {
            horizontal_blur_extend_large_kernel<float, 4>(in.data(), out.data(), n, 2, r);
        } else {
            horizontal_blur_extend_small_kernel<float, 4>(in.data(), out.data(), n, 2, r);
        }
        for (int row = 0; row < 2; ++row) {
            for (int i = 1; i < n * 4; ++i) {
                ASSERT_EQ(out[row * n * 4 + i], out[row * n * 4]) << r;
            }
            EXPECT_NEAR(out[row * n * 4], in[row * n * 4], 1e-6) << r;
        }
    }
}

// Box average with the row extended by its end pixels, summed directly.
std::vector<float> referenceBox(const std::vector<float>& row, int n, int r) {
    std::vector<float> out(row.size());
    for (int x = 0; x < n; ++x) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = -r; k <= r; ++k) {
                sum += row[std::min(std::max(x + k, 0), n - 1) * 4 + c];
            }
            out[x * 4 + c] = static_cast<float>(sum / (2 * r + 1));
        }
    }
    return out;
}

TEST(BlurKernels, RowsShorterThanTheBoxStayWithinTheirRow) {
    const int r = 4;
    for (int n : {1, 3, 5, 6, 8, 9, 12}) {
        const int rows = 3;
        std::vector<float> in(n * 4 * rows);
        for (std::size_t i = 0; i < in.size(); ++i) {
            in[i] = static_cast<float>((i * 7919) % 97) / 97.0f;
        }
        // One guard pixel on each side of the destination.
        std::vector<float> out(n * 4 * rows + 8, -5.0f);
        if (n < r) {
            horizontal_blur_extend_large_kernel<float, 4>(in.data(), out.data() + 4, n, rows, r);
        } else {
            horizontal_blur_extend_small_kernel<float, 4>(in.data(), out.data() + 4, n, rows, r);
        }
        for (int g = 0; g < 4; ++g) {
            EXPECT_EQ(out[g], -5.0f);
            EXPECT_EQ(out[out.size() - 1 - g], -5.0f);
        }
        for (int row = 0; row < rows; ++row) {
            const std::vector<float> rowIn(in.begin() + row * n * 4,
                                           in.begin() + (row + 1) * n * 4);
            const std::vector<float> expected = referenceBox(rowIn, n, r);
            for (int i = 0; i < n * 4; ++i) {
                ASSERT_NEAR(out[4 + row * n * 4 + i], expected[i], 1e-5) << n << " " << i;
            }
        }
    }
}

template <int C> void checkFlip(int w, int h) {
    std::vector<float> in(w * h * C), out(w * h * C, -1.0f);
    for (std::size_t i = 0; i < in.size(); ++i) {
        in[i] = static_cast<float>(i);
    }
    flip_block<float, C>(in.data(), out.data(), w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < C; ++c) {
                ASSERT_EQ(out[(x * h + y) * C + c], in[(y * w + x) * C + c]);
            }
        }
    }
}

TEST(FlipBlock, TransposesEveryPixelAcrossPartialTiles) {
    checkFlip<1>(130, 70);
    checkFlip<2>(64, 65);
    checkFlip<3>(1, 200);
    checkFlip<4>(150, 129);
}

TEST(Blur, OneThreadAndEightThreadsGiveIdenticalPixels) {
    const int w = 301, h = 203;
    FloatImage original(w, h);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const FloatImageView view = original.view();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            view.pixel(x, y)[3] = unit(random) < 0.2f ? unit(random) : 0.0f;
        }
    }
    const int defaultThreads = omp_get_max_threads();
    std::vector<std::vector<float>> results;
    for (int threads : {1, 8}) {
        FloatImage copy = original;
        omp_set_num_threads(threads);
        gaussblur_1(copy.view(), 6.5f, 0.1, 0.2, 0.3, 0.6);
        const FloatImageView out = copy.view();
        results.emplace_back(out.pixels, out.pixels + w * h * 4);
    }
    omp_set_num_threads(defaultThreads);
    EXPECT_EQ(0, std::memcmp(results[0].data(), results[1].data(), results[0].size() * 4));
}

TEST(Blur, LayersLargeEnoughToSplitGiveIdenticalPixelsOnOneAndEightThreads) {
    // Wide and tall enough that every pass runs in parallel regions.
    const int w = 613, h = static_cast<int>(3 * kParallelMinPixels / 613) + 5;
    ASSERT_TRUE(worthParallel(static_cast<long>(w) * h));
    FloatImage original(w, h);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const FloatImageView view = original.view();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            view.pixel(x, y)[3] = unit(random) < 0.05f ? unit(random) : 0.0f;
        }
    }
    const int defaultThreads = omp_get_max_threads();
    std::vector<std::vector<float>> results;
    for (int threads : {1, 8}) {
        FloatImage copy = original;
        omp_set_num_threads(threads);
        gaussblur_1(copy.view(), 9.0f, 0.4, 0.5, 0.6, 0.8);
        const FloatImageView out = copy.view();
        results.emplace_back(out.pixels, out.pixels + static_cast<std::size_t>(w) * h * 4);
    }
    omp_set_num_threads(defaultThreads);
    EXPECT_EQ(0, std::memcmp(results[0].data(), results[1].data(), results[0].size() * 4));
}

TEST(ParallelWork, TeamGrowsWithTheWorkUpToTheRuntimeDefault) {
    const int defaultThreads = omp_get_max_threads();
    omp_set_num_threads(8);
    const struct {
        long pixels;
        int threads;
    } cases[] = {{0, 1},
                 {kParallelMinPixels, 1},
                 {2 * kParallelMinPixels - 1, 1},
                 {2 * kParallelMinPixels, 2},
                 {5 * kParallelMinPixels + 7, 5},
                 {100 * kParallelMinPixels, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(parallelThreads(c.pixels), c.threads) << c.pixels << " pixels";
    }
    int inside = 0;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        inside = parallelThreads(100 * kParallelMinPixels);
    }
    EXPECT_EQ(inside, 1);
    omp_set_num_threads(defaultThreads);
}

// The surface blur multiplies the blurred coverage mask by the colour once; the result is the
// blur of the four-channel silhouette within float rounding.
TEST(Blur, CoverageMaskBlurEqualsTheFourChannelBlur) {
    const struct {
        int width, height;
        float sigma;
    } cases[] = {{97, 61, 4.0f}, {40, 300, 11.0f}, {5, 5, 0.001f}, {120, 9, 30.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        cairo_surface_t* surface = createLayerSurface(c.width, c.height);
        cairo_t* cr = cairo_create(surface);
        std::mt19937 random(5);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < 12; ++i) {
            cairo_set_source_rgba(cr, unit(random), unit(random), unit(random), unit(random));
            cairo_arc(cr, unit(random) * c.width, unit(random) * c.height,
                      1 + unit(random) * c.width / 6, 0, 6.3);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);

        FloatImage fourChannel(c.width, c.height);
        {
            LayerPixels layer(surface);
            for (int y = 0; y < c.height; ++y) {
                std::memcpy(fourChannel.view().row(y), layer.view().row(y),
                            sizeof(float) * 4 * c.width);
            }
        }
        gaussblur_1(fourChannel.view(), c.sigma, 0.3, 0.6, 0.9, 0.75);
        gaussblur_1(surface, c.sigma, 0.3, 0.6, 0.9, 0.75);
        LayerPixels masked(surface);
        // The layer stores 8 bits a component: float rounding may move a value across one
        // rounding boundary.
        const float step = layerFormatIsFloat() ? 1e-5f : 1.0f / 255.0f + 1e-6f;
        int differing = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                for (int k = 0; k < 4; ++k) {
                    const float expected = fourChannel.view().pixel(x, y)[k];
                    const float got = masked.view().pixel(x, y)[k];
                    const float stored =
                        layerFormatIsFloat()
                            ? expected
                            : std::round(std::clamp(expected, 0.0f, 1.0f) * 255.0f) / 255.0f;
                    ASSERT_NEAR(got, expected, step) << x << ", " << y << " component " << k;
                    differing += std::fabs(got - stored) > 1e-6f;
                }
            }
        }
        EXPECT_LE(differing, c.width * c.height * 4 / 100);
        cairo_surface_destroy(surface);
    }
}

TEST(Blur, LayerSurfaceIsBlurredInPlace) {
    cairo_surface_t* surface = createLayerSurface(21, 11);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_rectangle(cr, 10, 5, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);

    gaussblur_1(surface, 0.001f, 0.0, 0.0, 1.0, 1.0);
    {
        LayerPixels layer(surface);
        const FloatImageView view = layer.view();
        ASSERT_NE(view.pixels, nullptr);
        EXPECT_FLOAT_EQ(view.pixel(10, 5)[2], 1.0f);
        EXPECT_FLOAT_EQ(view.pixel(10, 5)[3], 1.0f);
        EXPECT_EQ(view.pixel(9, 5)[3], 0.0f);
    }
    gaussblur_1(surface, 1.0f, 0.0, 0.0, 1.0, 1.0);
    {
        LayerPixels layer(surface);
        const FloatImageView view = layer.view();
        EXPECT_GT(view.pixel(9, 5)[3], 0.0f);
        EXPECT_LT(view.pixel(10, 5)[3], 1.0f);
        EXPECT_EQ(view.pixel(0, 0)[3], 0.0f);
    }
    cairo_surface_destroy(surface);
}

TEST(LayerPixels, WriteBackKeepsThePixelsCairoDrew) {
    cairo_surface_t* surface = createLayerSurface(4, 2);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 1.0, 0.0, 0.0, 0.6);
    cairo_paint(cr);
    {
        LayerPixels layer(surface);
        const FloatImageView view = layer.view();
        ASSERT_EQ(view.width, 4);
        ASSERT_EQ(view.height, 2);
        EXPECT_NEAR(view.pixel(3, 1)[0], 0.6f, 1.0f / 255);
        EXPECT_NEAR(view.pixel(3, 1)[3], 0.6f, 1.0f / 255);
        float* p = view.pixel(0, 0);
        p[0] = 0.0f;
        p[1] = 0.2f;
        p[2] = 0.0f;
        p[3] = 0.2f;
        layer.writeBack();
    }
    // Cairo draws with the written pixels: a copy of the surface shows them.
    cairo_surface_t* copy = createLayerSurface(4, 2);
    cairo_t* copyContext = cairo_create(copy);
    cairo_set_source_surface(copyContext, surface, 0, 0);
    cairo_paint(copyContext);
    cairo_destroy(copyContext);
    {
        LayerPixels layer(copy);
        EXPECT_NEAR(layer.view().pixel(0, 0)[1], 0.2f, 1.0f / 255);
        EXPECT_NEAR(layer.view().pixel(0, 0)[0], 0.0f, 1.0f / 255);
        EXPECT_NEAR(layer.view().pixel(1, 0)[0], 0.6f, 1.0f / 255);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(copy);
    cairo_surface_destroy(surface);
}

TEST(LayerPixels, Argb32RowsRoundTripAndSaturate) {
    const float in[12] = {0.2f,          0.4f, 0.6f, 0.8f, 1.5f, -0.5f,
                          std::nanf(""), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    unsigned char bytes[12];
    floatRowToArgb32(in, bytes, 3);
    float out[12];
    argb32RowToFloat(bytes, out, 3);
    const float expected[12] = {51 / 255.f, 102 / 255.f, 153 / 255.f, 204 / 255.f, 1.0f, 0.0f,
                                0.0f,       1.0f,        0.0f,        0.0f,        0.0f, 0.0f};
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    }
}

} // namespace

TEST(LayerPixels, Argb32StoreRoundsHalfAwayFromZero) {
    // Every float from 0 to 1 in steps of a few ulps near each rounding boundary.
    std::vector<float> values;
    for (int k = 0; k < 255; ++k) {
        const float half = (k + 0.5f) / 255.0f;
        float v = half;
        for (int i = 0; i < 8; ++i) {
            v = std::nextafter(v, 0.0f);
        }
        for (int i = 0; i < 16; ++i, v = std::nextafter(v, 1.0f)) {
            values.push_back(v);
        }
    }
    for (float v : values) {
        const float pixel[4] = {v, v, v, v};
        unsigned char out[4];
        floatRowToArgb32(pixel, out, 1);
        std::uint32_t word;
        std::memcpy(&word, out, sizeof word);
        ASSERT_EQ(word & 0xffu, static_cast<std::uint32_t>(std::lround(v * 255.0f))) << v;
    }
}

namespace {

// The surface blur written out plainly: a coverage mask of the layer's alpha, the three boxes
// along the rows and then along the columns (on four equal channels), times the colour, stored
// as ARGB32.
std::vector<unsigned char> plainShadowBlur(cairo_surface_t* surface, float sigmaX, float sigmaY,
                                           const double colour[4]) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<float> a(static_cast<std::size_t>(w) * h * 4), b(a.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t word;
            std::memcpy(&word, data + y * stride + 4 * x, sizeof word);
            for (int c = 0; c < 4; ++c) {
                a[(static_cast<std::size_t>(y) * w + x) * 4 + c] = (word >> 24) != 0 ? 1.0f : 0.0f;
            }
        }
    }
    int radiiX[3], radiiY[3];
    sigma_to_box_radius(radiiX, sigmaX, 3);
    sigma_to_box_radius(radiiY, sigmaY, 3);
    const auto box = [](const float* in, float* out, int n, int rows, int r) {
        if (n < r) {
            horizontal_blur_extend_large_kernel<float, 4>(in, out, n, rows, r);
        } else {
            horizontal_blur_extend_small_kernel<float, 4>(in, out, n, rows, r);
        }
    };
    box(a.data(), b.data(), w, h, radiiX[0]);
    box(b.data(), a.data(), w, h, radiiX[1]);
    box(a.data(), b.data(), w, h, radiiX[2]);
    flip_block<float, 4>(b.data(), a.data(), w, h);
    box(a.data(), b.data(), h, w, radiiY[0]);
    box(b.data(), a.data(), h, w, radiiY[1]);
    box(a.data(), b.data(), h, w, radiiY[2]);
    flip_block<float, 4>(b.data(), a.data(), h, w);

    const float rgba[4] = {static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                           static_cast<float>(colour[2]), static_cast<float>(colour[3])};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(stride) * h, 0);
    std::vector<float> row(static_cast<std::size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float m = a[(static_cast<std::size_t>(y) * w + x) * 4];
            for (int c = 0; c < 4; ++c) {
                row[4 * x + c] = rgba[c] * m;
            }
        }
        floatRowToArgb32(row.data(), bytes.data() + y * stride, w);
    }
    return bytes;
}

} // namespace

// Empty rows and columns, full coverage, shadow colours with alpha below 1 and a range of
// softness values: the ARGB32 shadow is the plain sequence's, byte for byte.
TEST(Blur, Argb32ShadowMatchesThePlainSequenceByteForByte) {
    const struct {
        int width, height;
        float sigma;
        double colour[4];
        int shapes;
    } cases[] = {
        {97, 61, 4.0f, {0.3, 0.6, 0.9, 0.75}, 12},
        {40, 300, 11.0f, {0.05, 0.1, 0.15, 0.2}, 5},
        {5, 5, 0.001f, {1.0, 1.0, 1.0, 1.0}, 2},
        {120, 9, 30.0f, {0.2, 0.0, 0.4, 0.5}, 3},
        {300, 200, 2.5f, {0.0, 0.0, 0.0, 0.6}, 40},
        {257, 140, 0.5f, {0.45, 0.3, 0.15, 0.9}, 0},
        {64, 64, 100.0f, {0.1, 0.2, 0.3, 0.35}, 1},
        {613, 400, 7.0f, {0.01, 0.02, 0.03, 0.04}, 60},
        // Large enough for the passes to split among threads.
        {1500, 900, 5.0f, {0.3, 0.2, 0.1, 0.7}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " sigma " << c.sigma);
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.width, c.height);
        cairo_t* cr = cairo_create(surface);
        std::mt19937 random(c.width * 31 + c.height);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // Bands of rows left empty, shapes of every alpha, and some fully covered areas.
        for (int i = 0; i < c.shapes; ++i) {
            cairo_set_source_rgba(cr, unit(random), unit(random), unit(random),
                                  i % 3 == 0 ? 1.0 : unit(random));
            const double y = (unit(random) < 0.5 ? 0.2 : 0.7) * c.height;
            cairo_arc(cr, unit(random) * c.width, y, 1 + unit(random) * c.height / 8, 0, 6.3);
            cairo_fill(cr);
        }
        if (c.shapes > 0) {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_rectangle(cr, 0, 0, c.width / 2.0, 2);
            cairo_fill(cr);
        }
        cairo_destroy(cr);

        const std::vector<unsigned char> expected =
            plainShadowBlur(surface, c.sigma, c.sigma, c.colour);
        gaussblur_1(surface, c.sigma, c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
        cairo_surface_flush(surface);
        const unsigned char* got = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < c.height; ++y) {
            ASSERT_EQ(0, std::memcmp(got + y * stride, expected.data() + y * stride, 4 * c.width))
                << "row " << y;
        }
        cairo_surface_destroy(surface);
    }
}

namespace {

// The drop shadow step by step as drawDropShadow takes it, with the plain blur: a copy of the
// target (flipped upright when the context is flipped), its shadow, painted behind the target.
void plainDropShadow(cairo_t* context, const TextParamsBundle& text, bool unflipped, int height) {
    cairo_surface_t* target = cairo_get_target(context);
    cairo_surface_flush(target);
    double sx = 1.0, sy = 1.0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    const LayerWindow window = layerWindowOf(target);
    LayerWindow copyWindow = window;
    if (!unflipped) {
        const double flip = height * sy;
        const int y1 = window.y, y2 = window.y + window.height, full = window.fullHeight;
        const double lo = y2 >= full ? 0.0 : std::floor(flip - y2);
        const double hi = y1 <= 0 ? full : std::ceil(flip - y1);
        const int first = static_cast<int>(std::clamp(lo, 0.0, static_cast<double>(full)));
        const int end = static_cast<int>(std::clamp(hi, 0.0, static_cast<double>(full)));
        copyWindow.y = first;
        copyWindow.height = std::max(end, first) - first;
    }
    cairo_surface_t* copy = createLayerSurface(copyWindow, sx, sy, false);
    cairo_t* cr = cairo_create(copy);
    if (!unflipped) {
        cairo_scale(cr, 1.0, -1.0);
        cairo_translate(cr, 0.0, -height);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, target, 0.0, 0.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy);

    const double a = text.dropShadowColorA;
    const double colour[4] = {text.dropShadowColorR * a, text.dropShadowColorG * a,
                              text.dropShadowColorB * a, a};
    // The softness is in user units: the sigma in pixels is the softness times the device scale.
    const auto sigma = [&](double scale) {
        return text.dropShadowSoftness <= 0
                   ? 0.001f
                   : static_cast<float>(std::min(text.dropShadowSoftness * scale, 1.0e8));
    };
    const std::vector<unsigned char> blurred = plainShadowBlur(copy, sigma(sx), sigma(sy), colour);
    std::memcpy(cairo_image_surface_get_data(copy), blurred.data(), blurred.size());
    cairo_surface_mark_dirty(copy);

    // Whole user units, truncated.
    const double angle = text.dropShadowDirection * M_PI / 180.0;
    const int dx = static_cast<int>(std::cos(angle) * text.dropShadowDistance);
    const int dy = static_cast<int>(-(std::sin(angle) * text.dropShadowDistance));
    cairo_set_operator(context, CAIRO_OPERATOR_DEST_OVER);
    cairo_set_source_surface(context, copy, dx, dy);
    cairo_paint(context);
    cairo_surface_destroy(copy);
}

} // namespace

namespace {

// A shadow test case: a layer of width x height user units, drawn at a device scale, the part
// cut[] of it held by the target (x, y, width, height in the full layer's pixels; 0 width: all).
struct DropShadowCase {
    int width, height;
    double scale;
    bool unflipped;
    int clip; // -1: none; else the width x height user rectangle inset by that (the plug-in: 0)
    bool unscaledFull; // the full layer is width x height pixels at any scale, as in the plug-in
    double translate[2];
    double direction, distance, softness;
    double colour[4];
    int cut[4];
    bool direct;
    double scaleY = 0.0; // the device scale of the rows when not 0, else scale
};

// The target's bytes after the shadow, drawn by drawDropShadow or by the step-by-step sequence.
std::vector<unsigned char> shadowedLayer(const DropShadowCase& c, bool stepByStep, bool* direct) {
    TextParamsBundle text;
    text.enableDropShadow = true;
    text.dropShadowDirection = c.direction;
    text.dropShadowDistance = c.distance;
    text.dropShadowSoftness = c.softness;
    text.dropShadowColorR = c.colour[0];
    text.dropShadowColorG = c.colour[1];
    text.dropShadowColorB = c.colour[2];
    text.dropShadowColorA = c.colour[3];
    const int fullWidth = c.unscaledFull ? c.width : static_cast<int>(std::ceil(c.width * c.scale));
    const double scaleY = c.scaleY != 0.0 ? c.scaleY : c.scale;
    const int fullHeight =
        c.unscaledFull ? c.height : static_cast<int>(std::ceil(c.height * scaleY));
    LayerWindow window = wholeLayer(fullWidth, fullHeight);
    if (c.cut[2] > 0) {
        window = LayerWindow{c.cut[0], c.cut[1], c.cut[2], c.cut[3], fullWidth, fullHeight};
    }
    cairo_surface_t* target = createLayerSurface(window, c.scale, scaleY);
    cairo_t* cr = cairo_create(target);
    if (c.clip >= 0) {
        cairo_rectangle(cr, c.clip, c.clip, c.width - 2 * c.clip, c.height - 2 * c.clip);
        cairo_clip(cr);
    }
    if (!c.unflipped) {
        cairo_scale(cr, 1.0, -1.0);
        cairo_translate(cr, 0.0, -c.height);
    }
    cairo_translate(cr, c.translate[0], c.translate[1]);
    // Lines of text-like marks with gaps between them, of several alphas, and marks on the
    // layer's edges.
    std::mt19937 random(static_cast<unsigned>(c.direction * 7 + c.softness * 3 + c.width));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double stepX = (c.width - 40) / 14.0, stepY = (c.height - 50) / 5.0;
    for (int line = 0; line < 5; ++line) {
        for (int i = 0; i < 14; ++i) {
            cairo_set_source_rgba(cr, unit(random), unit(random), unit(random),
                                  i % 4 == 0 ? 1.0 : 0.2 + 0.8 * unit(random));
            cairo_rectangle(cr, 20 + i * stepX + unit(random) * 5, 25 + line * stepY,
                            4 + unit(random) * stepX * 0.6, 10 + unit(random) * stepY * 0.4);
            cairo_fill(cr);
        }
    }
    cairo_set_source_rgba(cr, 0.2, 0.9, 0.4, 0.7);
    cairo_rectangle(cr, 0, 0, 30, 7);
    cairo_rectangle(cr, c.width - 25.5, c.height - 9, 25.5, 9);
    cairo_fill(cr);

    *direct = dropShadowIsDirect(cr, text, c.unflipped, c.height);
    if (stepByStep) {
        plainDropShadow(cr, text, c.unflipped, c.height);
    } else {
        drawDropShadow(cr, text, c.unflipped, c.height);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
    const unsigned char* data = cairo_image_surface_get_data(target);
    std::vector<unsigned char> bytes(
        data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(target)) *
                         cairo_image_surface_get_height(target));
    cairo_surface_destroy(target);
    return bytes;
}

} // namespace

// Flipped and unflipped targets, offsets in every direction including negative, zero and
// beyond the layer, softness 0 to large, colours with alpha below 1, parts of the layer cut at
// every side, a layer large enough for the passes to split among threads, translated contexts
// and device scales 1, 2 and 0.5: the shadowed layer is the step-by-step one, byte for byte,
// whether the shadow goes straight into the target or through a copy.
TEST(Blur, DropShadowMatchesTheStepByStepShadowByteForByte) {
    if (layerFormatIsFloat()) {
        GTEST_SKIP() << "float layers";
    }
    // clang-format off
    const DropShadowCase cases[] = {
        // width, height, scale, unflipped, clip, unscaledFull, translate, direction,
        // distance, softness, colour, cut, direct
        {420, 260, 1.0, false, 0, false, {0, 0}, 315, 8, 4, {0.0, 0.0, 0.0, 0.6}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, true, 0, false, {0, 0}, 45, 12, 9, {0.2, 0.4, 0.6, 0.35}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, false, -1, false, {0, 0}, 315, 8, 4, {0.9, 0.5, 0.1, 1.0}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, true, -1, false, {0, 0}, 100, 17, 6, {0.3, 0.3, 0.9, 0.5}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, false, 0, false, {0, 0}, 0, 0, 0, {0.3, 0.2, 0.1, 0.5}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, true, 0, false, {0, 0}, 73, 0, 5, {1.0, 1.0, 1.0, 0.8}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, false, 0, false, {0, 0}, 180, -15, 3, {0.6, 0.1, 0.1, 0.9}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, true, 0, false, {0, 0}, 300, -22, 0, {0.1, 0.6, 0.1, 0.45}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, false, 0, false, {0, 0}, 30, 900, 5, {0.0, 0.0, 0.5, 0.7}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, true, 0, false, {0, 0}, 250, 700, 2, {0.5, 0.0, 0.5, 0.3}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, false, 0, false, {0, 0}, 135, 20, 200, {0.5, 0.5, 0.0, 0.95}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, true, 0, false, {0, 0}, 225, 9, 60, {0.25, 0.5, 0.75, 0.65}, {0, 0, 0, 0}, true},
        // Parts of the layer cut at each side and in the middle.
        {420, 260, 1.0, false, 0, false, {0, 0}, 20, 10, 4, {0.4, 0.2, 0.0, 0.8}, {0, 40, 150, 180}, true},
        {420, 260, 1.0, false, 0, false, {0, 0}, 160, 10, 4, {0.4, 0.2, 0.0, 0.8}, {270, 30, 150, 200}, true},
        {420, 260, 1.0, false, 0, false, {0, 0}, 80, 10, 7, {0.4, 0.2, 0.0, 0.8}, {50, 0, 300, 90}, true},
        {420, 260, 1.0, false, 0, false, {0, 0}, 260, 10, 7, {0.4, 0.2, 0.0, 0.8}, {30, 170, 390, 90}, true},
        {420, 260, 1.0, true, 0, false, {0, 0}, 110, 14, 5, {0.1, 0.3, 0.2, 0.55}, {0, 0, 140, 260}, true},
        {420, 260, 1.0, true, 0, false, {0, 0}, 290, 14, 5, {0.1, 0.3, 0.2, 0.55}, {300, 0, 120, 260}, true},
        {420, 260, 1.0, true, 0, false, {0, 0}, 340, 30, 10, {0.1, 0.3, 0.2, 0.55}, {0, 0, 420, 70}, true},
        {420, 260, 1.0, true, 0, false, {0, 0}, 200, 30, 10, {0.1, 0.3, 0.2, 0.55}, {0, 200, 420, 60}, true},
        {420, 260, 1.0, false, 0, false, {0, 0}, 135, 20, 15, {0.5, 0.5, 0.0, 0.95}, {60, 30, 250, 150}, true},
        {420, 260, 1.0, false, 0, false, {0, 0}, 0, 0, 1.5, {0.3, 0.2, 0.1, 0.5}, {0, 100, 420, 60}, true},
        {420, 260, 1.0, false, 0, false, {0, 0}, 45, 300, 3, {0.3, 0.2, 0.1, 0.5}, {100, 50, 200, 100}, true},
        // Clips inside the layer on every side.
        {420, 260, 1.0, false, 13, false, {0, 0}, 30, 25, 6, {0.3, 0.6, 0.2, 0.75}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, true, 13, false, {0, 0}, 210, 25, 6, {0.3, 0.6, 0.2, 0.75}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, false, 40, false, {0, 0}, 100, 60, 0, {0.3, 0.6, 0.2, 0.75}, {30, 20, 300, 200}, true},
        {420, 260, 1.0, true, 40, false, {0, 0}, 280, 60, 0, {0.3, 0.6, 0.2, 0.75}, {30, 20, 300, 200}, true},
        {420, 260, 1.0, false, 13, false, {0, 0}, 210, 25, 6, {0.3, 0.6, 0.2, 0.75}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, true, 13, false, {0, 0}, 150, 25, 6, {0.3, 0.6, 0.2, 0.75}, {0, 0, 0, 0}, true},
        // Translated contexts.
        {420, 260, 1.0, true, 0, false, {7, -5}, 60, 9, 4, {0.7, 0.2, 0.4, 0.6}, {0, 0, 0, 0}, true},
        {420, 260, 1.0, false, 0, false, {-3, 4}, 240, 9, 4, {0.7, 0.2, 0.4, 0.6}, {20, 10, 300, 200}, true},
        // Large enough for every pass to split among threads.
        {1700, 1000, 1.0, false, 0, false, {0, 0}, 300, 14, 6, {0.2, 0.1, 0.3, 0.7}, {0, 0, 0, 0}, true},
        {1700, 1000, 1.0, true, 0, false, {0, 0}, 120, 25, 12, {0.2, 0.1, 0.3, 0.7}, {100, 80, 1500, 900}, true},
        // Scale 2, and even maps at scale 0.5, are whole pixels; the plug-in's layers at scale
        // 0.5 hold more pixels than the clip lets through.
        {420, 260, 2.0, false, 0, false, {0, 0}, 315, 8, 4, {0.0, 0.3, 0.3, 0.6}, {0, 0, 0, 0}, true},
        {420, 260, 2.0, true, 0, false, {0, 0}, 150, 11, 9, {0.0, 0.3, 0.3, 0.6}, {100, 60, 500, 300}, true},
        {420, 260, 0.5, false, -1, false, {0, 0}, 200, 7, 3, {0.9, 0.1, 0.3, 0.8}, {0, 0, 0, 0}, true},
        {420, 260, 0.5, false, 0, true, {0, 0}, 180, 8, 3, {0.9, 0.1, 0.3, 0.8}, {0, 0, 0, 0}, true},
        {420, 260, 0.5, false, 0, true, {0, 0}, 90, 12, 3, {0.9, 0.1, 0.3, 0.8}, {0, 20, 420, 240}, true},
        {420, 260, 0.5, true, 0, true, {0, 0}, 270, 20, 2, {0.9, 0.1, 0.3, 0.8}, {0, 0, 300, 200}, true},
        // Half pixels at scale 0.5 go through the copy: odd offsets, odd sizes, odd clips.
        {420, 260, 0.5, false, -1, false, {0, 0}, 90, 5, 0, {0.1, 0.1, 0.1, 0.25}, {20, 13, 150, 90}, false},
        {420, 260, 0.5, true, -1, false, {0, 0}, 270, 11, 25, {0.05, 0.1, 0.2, 0.4}, {101, 0, 109, 77}, false},
        {421, 261, 0.5, false, 0, true, {0, 0}, 180, 8, 3, {0.9, 0.1, 0.3, 0.8}, {0, 0, 0, 0}, false},
        {421, 260, 0.5, true, 0, true, {0, 0}, 180, 8, 3, {0.9, 0.1, 0.3, 0.8}, {0, 0, 0, 0}, false},
        {420, 260, 0.5, false, 1, true, {0, 0}, 180, 8, 3, {0.9, 0.1, 0.3, 0.8}, {0, 0, 0, 0}, false},
        {420, 261, 0.5, false, -1, false, {0, 0}, 180, 8, 3, {0.9, 0.1, 0.3, 0.8}, {0, 0, 0, 0}, false},
        {420, 261, 0.5, false, -1, false, {0, 1}, 180, 8, 3, {0.9, 0.1, 0.3, 0.8}, {0, 0, 0, 0}, false},
        {420, 260, 0.5, true, -1, false, {0, 0}, 0, 7, 4, {0.2, 0.7, 0.3, 0.5}, {0, 0, 0, 0}, false},
        {420, 260, 0.5, false, 0, true, {0, 0}, 180, 9, 4, {0.2, 0.7, 0.3, 0.5}, {0, 0, 0, 0}, false},
        {420, 260, 1.0, true, 0, false, {0.5, 0}, 60, 9, 4, {0.7, 0.2, 0.4, 0.6}, {0, 0, 0, 0}, false},
        // Device scales that differ between the axes: the blur's sigma differs too.
        {420, 260, 1.0, false, 0, false, {0, 0}, 315, 8, 6, {0.0, 0.3, 0.3, 0.6}, {0, 0, 0, 0}, false, 0.5},
        {420, 260, 0.5, true, 0, false, {0, 0}, 150, 12, 9, {0.9, 0.1, 0.3, 0.8}, {0, 0, 0, 0}, true, 2.0},
        {421, 261, 0.5, false, -1, false, {0, 0}, 45, 7, 10, {0.2, 0.7, 0.3, 0.5}, {0, 0, 0, 0}, true, 1.0},
    };
    // clang-format on
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "case " << index++ << ": " << c.width << "x" << c.height << " scale "
                     << c.scale << " x " << (c.scaleY != 0.0 ? c.scaleY : c.scale)
                     << (c.unflipped ? " unflipped" : " flipped") << " direction " << c.direction
                     << " distance " << c.distance << " softness " << c.softness << " clip "
                     << c.clip << " cut " << c.cut[0] << "," << c.cut[1] << " " << c.cut[2] << "x"
                     << c.cut[3]);
        bool direct = false, plainDirect = false;
        const std::vector<unsigned char> got = shadowedLayer(c, false, &direct);
        const std::vector<unsigned char> expected = shadowedLayer(c, true, &plainDirect);
        EXPECT_EQ(direct, c.direct);
        ASSERT_FALSE(got.empty());
        ASSERT_EQ(got.size(), expected.size());
        std::size_t differing = 0, first = got.size();
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (got[i] != expected[i]) {
                first = std::min(first, i);
                ++differing;
            }
        }
        EXPECT_EQ(differing, 0u) << "first at byte " << first;
    }
}

// Every pair of alphas of the layer's pixel and the pixel behind it, colour components at and
// below them, and arbitrary words with components above their alpha: the shadow composite is
// cairo's DEST_OVER byte for byte.
TEST(ShadowComposite, BehindIsCairosDestOverForEveryAlphaPair) {
    const int size = 256;
    std::vector<std::uint32_t> layer(static_cast<std::size_t>(size) * size * 2);
    std::vector<std::uint32_t> behind(layer.size());
    std::mt19937 random(11);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t da = x, sa = y;
            const std::size_t i = static_cast<std::size_t>(y) * size + x;
            layer[i] = da << 24 | da << 16 | (da * y / 255) << 8 | (da * (255 - y) / 255);
            behind[i] = sa << 24 | sa << 16 | (sa * x / 255) << 8 | (sa / 3);
            // Anything at all, components above alpha included.
            layer[i + layer.size() / 2] = random();
            behind[i + layer.size() / 2] = random();
        }
    }
    const int width = size, height = size * 2;
    const int stride = 4 * width;
    std::vector<std::uint32_t> expected = layer;
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(expected.data()),
                                            CAIRO_FORMAT_ARGB32, width, height, stride);
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(behind.data()),
                                            CAIRO_FORMAT_ARGB32, width, height, stride);
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(source);
    cairo_surface_destroy(target);

    // Whole rows, and one pixel at a time.
    for (int piece : {width, 1}) {
        SCOPED_TRACE(piece);
        std::vector<std::uint32_t> got = layer;
        for (std::size_t i = 0; i < got.size(); i += piece) {
            compositeBehindArgb32(reinterpret_cast<unsigned char*>(got.data() + i),
                                  reinterpret_cast<const unsigned char*>(behind.data() + i), piece);
        }
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], expected[i])
                << "layer " << std::hex << layer[i] << " behind " << behind[i];
        }
    }
}

// Coverage values on both sides of every rounding boundary of several colours, outside 0..1,
// not numbers and infinite, with colour components above 1 and below 0: a shadow row holds
// the bytes floatRowToArgb32 stores for the colour times each coverage value.
TEST(ShadowComposite, ShadowRowIsTheStoredColourTimesTheCoverage) {
    const double colours[][4] = {{1.0, 1.0, 1.0, 1.0},
                                 {0.3, 0.6, 0.9, 0.75},
                                 {0.05, 0.1, 0.15, 0.2},
                                 {0.45, 0.3, 0.15, 0.9},
                                 {0.0, 0.0, 0.0, 0.6},
                                 {1.5, -0.2, 0.7, 1.2},
                                 {1.0 / 3, 2.0 / 7, 0.999, 0.501}};
    std::vector<float> coverage;
    for (int j = 0; j <= 255; ++j) {
        for (const auto& colour : colours) {
            for (int c = 0; c < 4; ++c) {
                const float product = static_cast<float>(colour[c]);
                if (!(product > 0.0f)) {
                    continue;
                }
                // The coverage whose product with the component lands on j + 0.5 after * 255.
                float v = (j + 0.5f) / 255.0f / product;
                for (int k = 0; k < 6; ++k) {
                    v = std::nextafter(v, 0.0f);
                }
                for (int k = 0; k < 12; ++k, v = std::nextafter(v, 2.0f)) {
                    coverage.push_back(v);
                }
            }
        }
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 5000; ++i) {
        coverage.push_back(unit(random));
    }
    for (float v : {0.0f, -0.0f, 1.0f, -0.5f, 1.5f, 1e-30f, 1e-45f, 0.99999994f, 1.0000001f,
                    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
        coverage.push_back(v);
    }
    const int width = static_cast<int>(coverage.size());
    for (const auto& colour : colours) {
        SCOPED_TRACE(testing::Message()
                     << colour[0] << " " << colour[1] << " " << colour[2] << " " << colour[3]);
        std::vector<float> products(coverage.size() * 4);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                products[4 * x + c] = static_cast<float>(colour[c]) * coverage[x];
            }
        }
        std::vector<unsigned char> expected(coverage.size() * 4), got(coverage.size() * 4);
        floatRowToArgb32(products.data(), expected.data(), width);
        shadowRowToArgb32(coverage.data(), got.data(), width, colour[0], colour[1], colour[2],
                          colour[3]);
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(0, std::memcmp(&got[4 * x], &expected[4 * x], 4))
                << "coverage " << coverage[x] << " at " << x;
        }
    }
}
