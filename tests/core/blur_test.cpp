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
std::vector<unsigned char> plainShadowBlur(cairo_surface_t* surface, float sigma,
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
    int radii[3];
    sigma_to_box_radius(radii, sigma, 3);
    const auto box = [](const float* in, float* out, int n, int rows, int r) {
        if (n < r) {
            horizontal_blur_extend_large_kernel<float, 4>(in, out, n, rows, r);
        } else {
            horizontal_blur_extend_small_kernel<float, 4>(in, out, n, rows, r);
        }
    };
    box(a.data(), b.data(), w, h, radii[0]);
    box(b.data(), a.data(), w, h, radii[1]);
    box(a.data(), b.data(), w, h, radii[2]);
    flip_block<float, 4>(b.data(), a.data(), w, h);
    box(a.data(), b.data(), h, w, radii[0]);
    box(b.data(), a.data(), h, w, radii[1]);
    box(a.data(), b.data(), h, w, radii[2]);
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

        const std::vector<unsigned char> expected = plainShadowBlur(surface, c.sigma, c.colour);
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
    const float sigma = text.dropShadowSoftness <= 0
                            ? 0.001f
                            : static_cast<float>(std::min(text.dropShadowSoftness, 1.0e8));
    const std::vector<unsigned char> blurred = plainShadowBlur(copy, sigma, colour);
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

// Colours with alpha below 1, offsets in several directions, softness values, parts of the
// layer and the render scale 0.5: the shadowed layer is the step-by-step one, byte for byte.
TEST(Blur, DropShadowMatchesTheStepByStepShadowByteForByte) {
    if (layerFormatIsFloat()) {
        GTEST_SKIP() << "float layers";
    }
    const int width = 420, height = 260;
    const struct {
        double scale;
        bool unflipped;
        double direction, distance, softness;
        double colour[4];
        int cut[4]; // x, y, width, height of the part, in the full layer's pixels; 0 width: all
    } cases[] = {
        {1.0, false, 315, 8, 4, {0.0, 0.0, 0.0, 0.6}, {0, 0, 0, 0}},
        {1.0, true, 45, 12, 9, {0.2, 0.4, 0.6, 0.35}, {0, 0, 0, 0}},
        {0.5, false, 200, 7, 3, {0.9, 0.1, 0.3, 0.8}, {0, 0, 0, 0}},
        {0.5, false, 90, 5, 0, {0.1, 0.1, 0.1, 0.25}, {20, 13, 150, 90}},
        {1.0, false, 135, 20, 15, {0.5, 0.5, 0.0, 0.95}, {60, 30, 250, 150}},
        {1.0, false, 0, 0, 1.5, {0.3, 0.2, 0.1, 0.5}, {0, 100, 420, 60}},
        {0.5, true, 270, 11, 25, {0.05, 0.1, 0.2, 0.4}, {101, 0, 109, 77}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " direction " << c.direction
                                        << " softness " << c.softness << " cut " << c.cut[2]);
        TextParamsBundle text;
        text.enableDropShadow = true;
        text.dropShadowDirection = c.direction;
        text.dropShadowDistance = c.distance;
        text.dropShadowSoftness = c.softness;
        text.dropShadowColorR = c.colour[0];
        text.dropShadowColorG = c.colour[1];
        text.dropShadowColorB = c.colour[2];
        text.dropShadowColorA = c.colour[3];
        const int fullWidth = static_cast<int>(std::ceil(width * c.scale));
        const int fullHeight = static_cast<int>(std::ceil(height * c.scale));
        LayerWindow window = wholeLayer(fullWidth, fullHeight);
        if (c.cut[2] > 0) {
            window = LayerWindow{c.cut[0], c.cut[1], c.cut[2], c.cut[3], fullWidth, fullHeight};
        }
        std::vector<unsigned char> results[2];
        for (int k = 0; k < 2; ++k) {
            cairo_surface_t* target = createLayerSurface(window, c.scale, c.scale);
            cairo_t* cr = cairo_create(target);
            if (!c.unflipped) {
                cairo_scale(cr, 1.0, -1.0);
                cairo_translate(cr, 0.0, -height);
            }
            // Lines of text-like marks with gaps between them, of several alphas.
            std::mt19937 random(static_cast<unsigned>(c.direction * 7 + c.softness * 3));
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            for (int line = 0; line < 5; ++line) {
                for (int i = 0; i < 14; ++i) {
                    cairo_set_source_rgba(cr, unit(random), unit(random), unit(random),
                                          i % 4 == 0 ? 1.0 : 0.2 + 0.8 * unit(random));
                    cairo_rectangle(cr, 20 + i * 27 + unit(random) * 5, 25 + line * 45,
                                    4 + unit(random) * 16, 10 + unit(random) * 18);
                    cairo_fill(cr);
                }
            }
            if (k == 0) {
                drawDropShadow(cr, text, c.unflipped, height);
            } else {
                plainDropShadow(cr, text, c.unflipped, height);
            }
            cairo_destroy(cr);
            cairo_surface_flush(target);
            const unsigned char* data = cairo_image_surface_get_data(target);
            results[k].assign(
                data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(target)) *
                                 cairo_image_surface_get_height(target));
            cairo_surface_destroy(target);
        }
        ASSERT_FALSE(results[0].empty());
        EXPECT_TRUE(results[0] == results[1]);
    }
}
