#include "pixel-transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

TEST(PixelTransfer, ClampAndCharToFloat) {
    const std::pair<float, int> clamps[] = {{1.0f, 255},
                                            {3.2f, 255},
                                            {0.0f, 0},
                                            {-0.5f, 0},
                                            {0.5f, 127},
                                            {0.999f, 254},
                                            {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& [in, out] : clamps) {
        EXPECT_EQ(clamp(in), out) << in;
    }
    EXPECT_EQ(charToFloat(255), 1.0f);
    EXPECT_EQ(charToFloat(0), 0.0f);
    EXPECT_FLOAT_EQ(charToFloat(128), 0.5019608f);
}

TEST(PixelTransfer, PixelAddressInsideSurfaceOnly) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 5, 3);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    EXPECT_EQ(getPixelDataForCairoSurface(surface, 0, 0), data);
    EXPECT_EQ(getPixelDataForCairoSurface(surface, 4, 2), data + 4 * (stride / 5) + 2 * stride);
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {5, 0}, {0, 3}};
    for (const auto& [x, y] : outside) {
        EXPECT_EQ(getPixelDataForCairoSurface(surface, x, y), nullptr) << x << "," << y;
    }
    cairo_surface_destroy(surface);
}

TEST(PixelTransfer, BrightenScalesColourOnly) {
    std::vector<float> pixels = {0.4f, 0.2f, 0.1f, 0.5f, 0.6f, 0.0f, 1.0f, 1.0f};
    brightenFloatImage(FloatImageView{pixels.data(), 2, 1, 8}, 2.0, 1.0, 1.0);
    const std::vector<float> expected = {0.8f, 0.2f, 0.1f, 0.5f, 1.2f, 0.0f, 1.0f, 1.0f};
    EXPECT_EQ(pixels, expected);
    brightenFloatImage(FloatImageView{pixels.data(), 1, 1, 4}, 10000.0, 1.0, 1.0);
    EXPECT_FLOAT_EQ(pixels[0], 8000.0f);
}

namespace {

// A float RGBA image of w x h pixels whose lowest row is y0 and leftmost column x0.
struct TestImage {
    int x0, y0, w, h;
    std::vector<float> data;
    TestImage(int x0_, int y0_, int w_, int h_, float fill)
        : x0(x0_), y0(y0_), w(w_), h(h_), data(static_cast<size_t>(4 * w_ * h_), fill) {}
    float* at(int x, int y) {
        if (x < x0 || y < y0 || x >= x0 + w || y >= y0 + h) {
            return nullptr;
        }
        return &data[static_cast<size_t>(4 * ((y - y0) * w + (x - x0)))];
    }
};

} // namespace

TEST(PixelTransfer, CompositeOverFloatPlacesAndBlends) {
    TestImage image(0, 0, 40, 40, 0.25f);
    // 3 x 2 layer: transparent, opaque red, half-covered grey; second row opaque green.
    std::vector<float> layer = {0, 0, 0, 0, 1, 0, 0, 1, 0.25f, 0.25f, 0.25f, 0.5f,
                                0, 1, 0, 1, 0, 1, 0, 1, 0,     1,     0,     1};
    compositeFloatImageOverFloat(FloatImageView{layer.data(), 3, 2, 12}, 10.7, 20.2,
                                 [&](int x, int y) { return image.at(x, y); });
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(image.at(10, 20)[k], 0.25f); // transparent leaves the image
    }
    EXPECT_FLOAT_EQ(image.at(11, 20)[0], 1.0f); // opaque replaces it
    EXPECT_FLOAT_EQ(image.at(11, 20)[1], 0.0f);
    EXPECT_FLOAT_EQ(image.at(11, 20)[3], 1.0f);
    EXPECT_FLOAT_EQ(image.at(12, 20)[0], 0.5f * 0.25f + 0.25f);
    EXPECT_FLOAT_EQ(image.at(12, 20)[3], 0.5f * 0.25f + 0.5f);
    EXPECT_FLOAT_EQ(image.at(10, 21)[1], 1.0f); // row 1 lands on image row 21
    EXPECT_FLOAT_EQ(image.at(10, 22)[1], 0.25f);
    EXPECT_FLOAT_EQ(image.at(9, 20)[1], 0.25f);
}

TEST(PixelTransfer, CompositeSkipsPixelsOutsideTheImage) {
    TestImage image(2, 2, 2, 2, 0.0f);
    std::vector<float> layer(4 * 6 * 6, 1.0f);
    int visited = 0;
    compositeFloatImageOverFloat(FloatImageView{layer.data(), 6, 6, 24}, 0.0, 0.0,
                                 [&](int x, int y) {
                                     float* p = image.at(x, y);
#pragma omp atomic
                                     visited += p ? 1 : 0;
                                     return p;
                                 });
    EXPECT_EQ(visited, 4);
    for (float v : image.data) {
        EXPECT_EQ(v, 1.0f);
    }
}

TEST(PixelTransfer, CompositeBeyondTheIntRangeReachesNoPixel) {
    TestImage image(0, 0, 4, 4, 0.0f);
    std::vector<float> layer(4 * 2 * 2, 1.0f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, double> origins[] = {{1e12, 0.0}, {0.0, -1e12}, {-3e9, 3e9}};
    for (const auto& [x1, y1] : origins) {
        compositeFloatImageOverFloat(FloatImageView{layer.data(), 2, 2, 8}, x1, y1,
                                     [&](int x, int y) { return image.at(x, y); });
    }
    for (float v : image.data) {
        EXPECT_EQ(v, 0.0f);
    }
    // A coordinate that is not a number lands on 0.
    compositeFloatImageOverFloat(FloatImageView{layer.data(), 2, 2, 8}, nan, 2.0,
                                 [&](int x, int y) { return image.at(x, y); });
    EXPECT_EQ(image.at(0, 2)[3], 1.0f);
}

TEST(PixelTransfer, CompositeOverBytesClampsEveryChannel) {
    unsigned char pixel[4] = {255, 128, 0, 255};
    // Half-covered layer pixel whose red exceeds 1 after brightening.
    float layer[4] = {2.0f, 0.25f, 0.25f, 0.5f};
    compositeFloatImageOverBytes(FloatImageView{layer, 1, 1, 4}, 0.0, 0.0,
                                 [&](int x, int y) { return x == 0 && y == 0 ? pixel : nullptr; });
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], clamp(charToFloat(128) * 0.5f + 0.25f));
    EXPECT_EQ(pixel[2], clamp(0.25f));
    EXPECT_EQ(pixel[3], 255);
}

TEST(PixelTransfer, BrightenedLayerKeepsValuesAboveOneThroughItsFloatView) {
    cairo_surface_t* surface = createLayerSurface(4, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 1.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    LayerPixels layer(surface);
    brightenFloatImage(layer.view(), 10000.0, 1.0, 1.0);
    TestImage image(0, 0, 4, 4, 0.0f);
    compositeFloatImageOverFloat(layer.view(), 0.0, 0.0,
                                 [&](int x, int y) { return image.at(x, y); });
    EXPECT_NEAR(image.at(3, 3)[0], 5000.0f, 50.0f);
    EXPECT_NEAR(image.at(3, 3)[1], 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(image.at(3, 3)[3], 1.0f);
    cairo_surface_destroy(surface);
}

TEST(PixelTransfer, LayerRowsOnOneImageRowAreCompositedByOneThreadInOrder) {
    // Rows 0 and 1 of a layer placed at y1 = -0.5 both truncate to image row 0; the layer is
    // large enough to be split over a team.
    const int width = 1 << 18;
    std::vector<float> layer(static_cast<size_t>(4 * width * 2));
    for (int c = 0; c < width; ++c) {
        const float first[4] = {0.5f, 0.0f, 0.0f, 0.5f}, second[4] = {0.0f, 0.25f, 0.0f, 0.5f};
        std::copy(first, first + 4, &layer[4 * c]);
        std::copy(second, second + 4, &layer[4 * (width + c)]);
    }
    std::vector<float> image(static_cast<size_t>(4 * width), 0.0f);
    std::mutex mutex;
    std::set<std::thread::id> writers;
    compositeFloatImageOverFloat(FloatImageView{layer.data(), width, 2, 4 * width}, 0.0, -0.5,
                                 [&](int x, int y) -> float* {
                                     if (y != 0 || x < 0 || x >= width) {
                                         return nullptr;
                                     }
                                     std::lock_guard<std::mutex> lock(mutex);
                                     writers.insert(std::this_thread::get_id());
                                     return &image[static_cast<size_t>(4 * x)];
                                 });
    EXPECT_EQ(writers.size(), 1u);
    // Row 0 first, then row 1 over it.
    const float expected[4] = {0.25f, 0.25f, 0.0f, 0.75f};
    for (int c : {0, width / 2, width - 1}) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(image[static_cast<size_t>(4 * c + k)], expected[k]) << c << "," << k;
        }
    }
}
