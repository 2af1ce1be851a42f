#include "colorspace.h"
#include "image-transfer.h"
#include "ofx-precolor-pass.h"
#include "pixel-transfer.h"
#include "precolor-pass.h"

#include "../core/text_test_support.h"

#include "../host/Image.h"
#include "../host/PropertySet.h"
#include "../host/PropertyTables.h"
#include "HostSuites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

using ofxtest::BitDepth;
using ofxtest::Rgba;

// Pixels in host memory seen through an OFX::Image whose bounds may be a part of the memory
// (the rest stays around it as a guard) and whose region of definition is given apart.
class HostImage {
public:
    HostImage(OfxRectI memory, OfxRectI bounds, OfxRectI rod, BitDepth depth, Rgba fill)
        : pixels_(ofxtest::Image::filled(memory, fill, depth)), props_(ofxtest::imageProperties()) {
        props_.setString(kOfxImageEffectPropPixelDepth, ofxtest::bitDepthName(depth));
        props_.setPointer(kOfxImagePropData, byteAddress(bounds.x1, bounds.y1));
        props_.setInts(kOfxImagePropBounds, {bounds.x1, bounds.y1, bounds.x2, bounds.y2});
        props_.setInts(kOfxImagePropRegionOfDefinition, {rod.x1, rod.y1, rod.x2, rod.y2});
        props_.setInt(kOfxImagePropRowBytes, pixels_.rowBytes());
        image_ = std::make_unique<OFX::Image>(props_.handle());
    }
    HostImage(OfxRectI bounds, BitDepth depth, Rgba fill)
        : HostImage(bounds, bounds, bounds, depth, fill) {}

    OFX::Image* get() { return image_.get(); }
    Rgba pixel(int x, int y) const { return pixels_.pixel(x, y); }
    const unsigned char* bytes(int x, int y) { return byteAddress(x, y); }
    float* floats(int x, int y) { return reinterpret_cast<float*>(byteAddress(x, y)); }

private:
    unsigned char* byteAddress(int x, int y) {
        const OfxRectI& m = pixels_.bounds();
        const int pixelBytes = pixels_.depth() == BitDepth::Float ? 16 : 4;
        return static_cast<unsigned char*>(pixels_.data()) +
               static_cast<std::ptrdiff_t>(y - m.y1) * pixels_.rowBytes() +
               static_cast<std::ptrdiff_t>(x - m.x1) * pixelBytes;
    }

    ofxtest::Image pixels_;
    ofxtest::PropertySet props_;
    std::unique_ptr<OFX::Image> image_;
};

// OFX::Image reads its properties through the test host's property suite; with no image-effect
// suite the images are not handed back to a host.
class ImageTransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OFX::Private::gSuites.property = ofxtest::propertySuite(); }
};

void expectPixel(const Rgba& actual, const Rgba& expected, const std::string& where) {
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(actual[k], expected[k]) << where << " component " << k;
    }
}

// A layer surface of w x h with the given pixels painted in (premultiplied, one per call).
cairo_surface_t* layerWith(int w, int h,
                           std::initializer_list<std::pair<std::pair<int, int>, Rgba>> pixels) {
    cairo_surface_t* surface = createLayerSurface(w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const auto& [at, c] : pixels) {
        cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3]);
        cairo_rectangle(cr, at.first, at.second, 1, 1);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return surface;
}

} // namespace

TEST_F(ImageTransferTest, ClearImageClearsExactlyTheBounds) {
    for (BitDepth depth : {BitDepth::Float, BitDepth::Byte}) {
        SCOPED_TRACE(ofxtest::bitDepthName(depth));
        const Rgba grey{0.6f, 0.6f, 0.6f, 1.0f};
        HostImage image({0, 0, 12, 10}, {1, 1, 11, 9}, {-5, -5, 30, 30}, depth, grey);
        clearImage(image.get());
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= 1 && x < 11 && y >= 1 && y < 9;
                expectPixel(image.pixel(x, y), inside ? Rgba{0, 0, 0, 0} : grey,
                            std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
    clearImage(nullptr);
}

TEST_F(ImageTransferTest, SourceCopyCoversOnlyTheOverlap) {
    const Rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // A Source whose region reaches beyond the Output's bounds.
    HostImage source({0, 0, 20, 20}, BitDepth::Float, red);
    HostImage small({5, 5, 10, 10}, BitDepth::Float, blue);
    copyOfxImageSrctoDst(source.get(), small.get());
    for (int y = 5; y < 10; ++y) {
        for (int x = 5; x < 10; ++x) {
            expectPixel(small.pixel(x, y), red, "small");
        }
    }
    // An Output larger than the Source keeps its pixels outside the Source.
    HostImage large({-5, -5, 30, 30}, BitDepth::Float, blue);
    copyOfxImageSrctoDst(source.get(), large.get());
    expectPixel(large.pixel(0, 0), red, "inside");
    expectPixel(large.pixel(19, 19), red, "inside");
    expectPixel(large.pixel(-1, 0), blue, "left");
    expectPixel(large.pixel(20, 19), blue, "right");
    expectPixel(large.pixel(10, 25), blue, "above");
    // A Source region larger than its bounds reads only pixels that exist.
    HostImage partial({0, 0, 4, 4}, {0, 0, 4, 4}, {-10, -10, 10, 10}, BitDepth::Float, red);
    HostImage target({-10, -10, 10, 10}, BitDepth::Float, blue);
    copyOfxImageSrctoDst(partial.get(), target.get());
    expectPixel(target.pixel(3, 3), red, "copied");
    expectPixel(target.pixel(-1, -1), blue, "missing in the Source");
    copyOfxImageSrctoDst(nullptr, target.get());
    copyOfxImageSrctoDst(source.get(), nullptr);
}

TEST_F(ImageTransferTest, ClearAndCopyInOnePassMatchesClearThenCopy) {
    struct Area {
        OfxRectI memory, bounds, rod;
    };
    struct Case {
        const char* name;
        Area source, output;
    };
    const OfxRectI frame{0, 0, 20, 16};
    const Case cases[] = {
        {"same frame", {frame, frame, frame}, {frame, frame, frame}},
        {"output inside the source", {frame, frame, frame}, {{3, 2, 12, 9}, {4, 3, 11, 8}, frame}},
        {"output around the source",
         {{2, 2, 9, 7}, {2, 2, 9, 7}, {2, 2, 9, 7}},
         {{-4, -3, 25, 20}, {-3, -2, 24, 19}, frame}},
        {"source region past its bounds",
         {{0, 0, 6, 5}, {0, 0, 6, 5}, {-8, -8, 30, 30}},
         {{-2, -2, 10, 10}, {-1, -1, 9, 9}, frame}},
        {"source region within its bounds", {frame, frame, {5, 4, 8, 14}}, {frame, frame, frame}},
        {"no overlap", {{0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 4, 4}}, {frame, {8, 8, 19, 15}, frame}},
    };
    const Rgba red{1, 0.5f, 0.25f, 1}, blue{0, 0, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostImage source(c.source.memory, c.source.bounds, c.source.rod, BitDepth::Float, red);
        HostImage expected(c.output.memory, c.output.bounds, c.output.rod, BitDepth::Float, blue);
        HostImage actual(c.output.memory, c.output.bounds, c.output.rod, BitDepth::Float, blue);
        clearImage(expected.get());
        copyOfxImageSrctoDst(source.get(), expected.get());
        clearImageAndCopySource(source.get(), actual.get());
        const OfxRectI& m = c.output.memory;
        for (int y = m.y1; y < m.y2; ++y) {
            for (int x = m.x1; x < m.x2; ++x) {
                expectPixel(actual.pixel(x, y), expected.pixel(x, y),
                            std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
    // Without a Source the Output is only cleared.
    HostImage output({0, 0, 3, 3}, BitDepth::Float, blue);
    clearImageAndCopySource(nullptr, output.get());
    expectPixel(output.pixel(1, 1), {0, 0, 0, 0}, "cleared");
    clearImageAndCopySource(output.get(), nullptr);
}

TEST_F(ImageTransferTest, CompositingOverAFloatImage) {
    const Rgba grey{0.25f, 0.25f, 0.25f, 0.5f};
    HostImage image({0, 0, 40, 40}, BitDepth::Float, grey);
    cairo_surface_t* layer =
        layerWith(3, 2, {{{1, 0}, {1, 0, 0, 1}}, {{2, 0}, {0, 0, 1, 0.6}}, {{0, 1}, {0, 1, 0, 1}}});
    copyCairoImageToOfx(layer, image.get(), OfxRectD{10.7, 20.2, 0, 0});
    // Surface (0, 0) lands on (10, 20): transparent leaves the image.
    expectPixel(image.pixel(10, 20), grey, "transparent");
    expectPixel(image.pixel(11, 20), {1, 0, 0, 1}, "opaque");
    // Premultiplied OVER with the layer's own value (8-bit on the ARGB32 fallback).
    LayerPixels view(layer);
    const float* s = view.view().pixel(2, 0);
    expectPixel(image.pixel(12, 20),
                {(1 - s[3]) * 0.25f + s[0], (1 - s[3]) * 0.25f + s[1], (1 - s[3]) * 0.25f + s[2],
                 (1 - s[3]) * 0.5f + s[3]},
                "partial");
    expectPixel(image.pixel(10, 21), {0, 1, 0, 1}, "row 1 lands on row 21");
    expectPixel(image.pixel(9, 20), grey, "left of the rectangle");
    expectPixel(image.pixel(10, 19), grey, "below the rectangle");
    cairo_surface_destroy(layer);
}

TEST_F(ImageTransferTest, PixelsOutsideTheBoundsAreSkipped) {
    HostImage image({0, 0, 12, 12}, {2, 2, 10, 10}, {0, 0, 12, 12}, BitDepth::Float, {0, 0, 0, 0});
    cairo_surface_t* layer = createLayerSurface(40, 30);
    cairo_t* cr = cairo_create(layer);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    copyCairoImageToOfx(layer, image.get(), OfxRectD{-7, -3, 0, 0});
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 10 && y >= 2 && y < 10;
            expectPixel(image.pixel(x, y), inside ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 0},
                        std::to_string(x) + "," + std::to_string(y));
        }
    }
    cairo_surface_destroy(layer);
}

TEST_F(ImageTransferTest, CompositingOverAnEightBitImage) {
    HostImage image({0, 0, 4, 1}, BitDepth::Byte, {128 / 255.0f, 1, 0, 1});
    FloatImage layer(3, 1);
    const float values[3][4] = {{0, 0, 0, 0}, {2.0f, 0.25f, 0.25f, 0.5f}, {0, 0, 1, 1}};
    for (int x = 0; x < 3; ++x) {
        std::copy(values[x], values[x] + 4, layer.view().pixel(x, 0));
    }
    copyFloatImageToOfx(layer.view(), image.get(), OfxRectD{0, 0, 0, 0});
    const unsigned char* transparent = image.bytes(0, 0);
    EXPECT_EQ(transparent[0], 128);
    EXPECT_EQ(transparent[1], 255);
    EXPECT_EQ(transparent[2], 0);
    EXPECT_EQ(transparent[3], 255);
    const unsigned char* half = image.bytes(1, 0);
    EXPECT_EQ(half[0], 255); // clamped
    EXPECT_EQ(half[1], clamp(charToFloat(255) * 0.5f + 0.25f));
    EXPECT_EQ(half[2], clamp(0.25f));
    EXPECT_EQ(half[3], 255);
    const unsigned char* opaque = image.bytes(2, 0);
    EXPECT_EQ(opaque[0], 0);
    EXPECT_EQ(opaque[2], 255);
    EXPECT_EQ(image.bytes(3, 0)[0], 128);
}

TEST_F(ImageTransferTest, BrightenedLayerReachesTheImageAboveOne) {
    HostImage image({0, 0, 2, 1}, BitDepth::Float, {0, 0, 0, 0});
    FloatImage layer(1, 1);
    const float pixel[4] = {0.4f, 0.2f, 0.1f, 0.5f};
    std::copy(pixel, pixel + 4, layer.view().pixel(0, 0));
    brightenFloatImage(layer.view(), 2, 1, 1);
    copyFloatImageToOfx(layer.view(), image.get(), OfxRectD{0, 0, 0, 0});
    expectPixel(image.pixel(0, 0), {0.8f, 0.2f, 0.1f, 0.5f}, "(2, 1, 1)");

    // A text layer of the surface format, brightened 10000 times through its float view.
    cairo_surface_t* surface = layerWith(1, 1, {{{0, 0}, {0.5, 0.5, 0.5, 1.0}}});
    LayerPixels view(surface);
    brightenFloatImage(view.view(), 10000, 1, 1);
    copyFloatImageToOfx(view.view(), image.get(), OfxRectD{1, 0, 0, 0});
    EXPECT_GT(image.pixel(1, 0)[0], 4900.0f);
    EXPECT_NEAR(image.pixel(1, 0)[1], 0.5f, 0.01f);

    // The same in one call from the surface.
    HostImage other({0, 0, 1, 1}, BitDepth::Float, {0, 0, 0, 0});
    cairo_surface_t* text = layerWith(1, 1, {{{0, 0}, {0.5, 0.5, 0.5, 1.0}}});
    copyBrightenedCairoImageToOfx(text, other.get(), OfxRectD{0, 0, 0, 0}, 10000, 1, 2);
    EXPECT_GT(other.pixel(0, 0)[0], 4900.0f);
    EXPECT_NEAR(other.pixel(0, 0)[1], 0.5f, 0.01f);
    EXPECT_NEAR(other.pixel(0, 0)[2], 1.0f, 0.02f);
    EXPECT_FLOAT_EQ(other.pixel(0, 0)[3], 1.0f);
    cairo_surface_destroy(text);
    cairo_surface_destroy(surface);
}

namespace {

class OfxPrecolorPassTest : public textdrawing::TextDrawingTest {
protected:
    static void SetUpTestSuite() {
        TextDrawingTest::SetUpTestSuite();
        OFX::Private::gSuites.property = ofxtest::propertySuite();
    }
};

} // namespace

TEST_F(OfxPrecolorPassTest, CompositesOnlyTheEmojiFlippedIntoTheImage) {
    const Rgba clear{0, 0, 0, 0};
    const int w = 200, h = 100;
    for (const char* message : {"plain", "ab\xF0\x9F\x98\x80"}) {
        SCOPED_TRACE(message);
        for (bool linear : {false, true}) {
            text.outputAsLinear = linear;
            HostImage image({0, 0, 300, 200}, BitDepth::Float, clear);
            drawPrecolorPass(nullptr, w, h, message, text, bubble, 1.0, 1.0, image.get(),
                             OfxRectD{50, 40, 250, 140});
            const bool expectPixels = linear && std::string(message) != "plain";
            int letters, lh;
            layoutSize("ab", &letters, &lh);
            int count = 0, top = -1, left = 300;
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 300; ++x) {
                    if (image.pixel(x, y)[3] > 0) {
                        ++count;
                        top = std::max(top, y);
                        left = std::min(left, x);
                    }
                }
            }
            EXPECT_EQ(count > 0, expectPixels);
            if (expectPixels) {
                // The layout's top edge is the rectangle's top row: rows run upward.
                EXPECT_LE(top, 139);
                EXPECT_GT(top, 120);
                EXPECT_GE(left, 50 + letters);
                // Layer pixel (c, r) lands on (50 + c, 40 + r) in linear light.
                cairo_surface_t* layer =
                    drawPrecolorLayer(w, h, message, text, bubble, 1.0, 1.0, true);
                LayerPixels srgb(layer);
                int compared = 0;
                for (int r = 0; r < h; ++r) {
                    for (int c = 0; c < w; ++c) {
                        const float* p = srgb.view().pixel(c, r);
                        if (p[3] < 1.0f) {
                            continue;
                        }
                        ++compared;
                        const Rgba q = image.pixel(50 + c, 40 + r);
                        for (int k = 0; k < 3; ++k) {
                            EXPECT_FLOAT_EQ(q[k], float(sRGBPixelToLinear(p[k])));
                        }
                        EXPECT_FLOAT_EQ(q[3], 1.0f);
                    }
                }
                EXPECT_GT(compared, 100);
                cairo_surface_destroy(layer);
            }
        }
    }
}

// A layer surface, whole or a window of a larger layer, composites into a float image exactly
// as its float view does, wherever it lies against the image's bounds.
TEST_F(ImageTransferTest, LayerSurfaceCompositesLikeItsFloatView) {
    const struct {
        const char* name;
        LayerWindow window;
        OfxRectD rect;
    } cases[] = {
        {"inside", wholeLayer(30, 20), {5.5, 3.25, 0, 0}},
        {"over the left and bottom edges", wholeLayer(30, 20), {-10.7, -6.2, 0, 0}},
        {"past the right and top edges", wholeLayer(30, 20), {60.3, 35.9, 0, 0}},
        {"a window of a wider layer",
         LayerWindow{200, 40, 30, 20, 5000, 300},
         {-190.0, -38.5, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cairo_surface_t* surface = createLayerSurface(c.window, 1.0, 1.0);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, 0.8, 0.3, 0.1, 0.7);
        cairo_arc(cr, c.window.x + 12.3, c.window.y + 9.1, 8.6, 0, 6.3);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0.1, 0.2, 0.9, 1.0);
        cairo_rectangle(cr, c.window.x + 20, c.window.y + 2, 6, 15);
        cairo_fill(cr);
        cairo_destroy(cr);

        const Rgba under{0.25f, 0.5f, 0.75f, 1.0f};
        HostImage direct({0, 0, 70, 50}, BitDepth::Float, under);
        HostImage viaView({0, 0, 70, 50}, BitDepth::Float, under);
        copyCairoImageToOfx(surface, direct.get(), c.rect);
        {
            LayerPixels layer(surface);
            copyFloatImageToOfx(layer.view(), viaView.get(), c.rect);
        }
        int changed = 0;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 70; ++x) {
                const Rgba a = direct.pixel(x, y), b = viaView.pixel(x, y);
                for (int k = 0; k < 4; ++k) {
                    ASSERT_EQ(a[k], b[k]) << x << ", " << y << " component " << k;
                }
                changed += a != under;
            }
        }
        if (std::string(c.name) != "past the right and top edges") {
            EXPECT_GT(changed, 50);
        }

        // Clipped: the pixels inside the clip as before, none outside touched.
        const OfxRectI clip{10, 8, 40, 30};
        HostImage clippedDirect({0, 0, 70, 50}, BitDepth::Float, under);
        HostImage clippedView({0, 0, 70, 50}, BitDepth::Float, under);
        copyCairoImageToOfx(surface, clippedDirect.get(), c.rect, clip);
        {
            LayerPixels layer(surface);
            copyFloatImageToOfx(layer.view(), clippedView.get(), c.rect, clip);
        }
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 70; ++x) {
                const bool inside = x >= clip.x1 && x < clip.x2 && y >= clip.y1 && y < clip.y2;
                const Rgba expected = inside ? direct.pixel(x, y) : under;
                ASSERT_EQ(clippedDirect.pixel(x, y), expected) << x << ", " << y;
                ASSERT_EQ(clippedView.pixel(x, y), expected) << x << ", " << y;
            }
        }
        cairo_surface_destroy(surface);
    }
}

namespace {

// A layer surface for that window of a full layer, drawn in the full layer's coordinates:
// a gradient from transparent to opaque across it, an opaque bar and a transparent hole.
cairo_surface_t* drawnLayer(const LayerWindow& window, double r, double g, double b) {
    if (window.empty()) {
        return nullptr;
    }
    cairo_surface_t* surface = createLayerSurface(window, 1.0, 1.0);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, window.fullWidth, window.fullHeight);
    cairo_pattern_add_color_stop_rgba(ramp, 0, r, g, b, 0);
    cairo_pattern_add_color_stop_rgba(ramp, 1, b, r, g, 1);
    cairo_set_source(cr, ramp);
    cairo_paint(cr);
    cairo_pattern_destroy(ramp);
    cairo_set_source_rgba(cr, g, b, r, 1);
    cairo_rectangle(cr, window.fullWidth * 0.3, 0, window.fullWidth * 0.1, window.fullHeight);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, window.fullWidth * 0.6, window.fullHeight * 0.2, window.fullWidth * 0.2,
                    window.fullHeight * 0.3);
    cairo_fill(cr);
    cairo_destroy(cr);
    return surface;
}

struct TwoLayerCase {
    const char* name;
    int fullWidth, fullHeight;
    OfxRectD rect;
    OfxRectI bounds;
    OfxRectI area; // the layers' windows are drawn over it
    OfxRectI clip;
    int textMargin;
    bool bubble, text;
    bool changes;
    BitDepth depth = BitDepth::Float;
};

} // namespace

// Both layers in one pass give the bytes of compositing them one after the other (straight
// from the layers and through their float views), wherever their rows and columns land,
// several on one image row or column included, over any float value.
TEST_F(ImageTransferTest, TwoLayersInOnePassMatchTwoPassesByteForByte) {
    const OfxRectI frame{-8, -6, 70, 50};
    const OfxRectI part{10, 8, 40, 30};
    const OfxRectI big{-4, -3, 905, 650};
    const TwoLayerCase cases[] = {
        {"windows of a part", 50, 36, {5.5, 4.25, 0, 0}, frame, part, part, 4, true, true, true},
        {"whole image", 50, 36, {5.5, 4.25, 0, 0}, frame, frame, frame, 3, true, true, true},
        {"clip within the windows",
         50,
         36,
         {5.5, 4.25, 0, 0},
         frame,
         frame,
         part,
         3,
         true,
         true,
         true},
        {"fractional negative corner",
         50,
         36,
         {-0.6, -0.4, 0, 0},
         frame,
         frame,
         frame,
         5,
         true,
         true,
         true},
        {"corner left of and below the image",
         90,
         70,
         {-30.7, -20.3, 0, 0},
         frame,
         {-3, -2, 66, 44},
         {-3, -2, 66, 44},
         6,
         true,
         true,
         true},
        {"past the right and top edges",
         50,
         36,
         {45.2, 30.8, 0, 0},
         frame,
         frame,
         frame,
         4,
         true,
         true,
         true},
        {"no bubble", 50, 36, {-0.5, 2.5, 0, 0}, frame, frame, frame, 4, false, true, true},
        {"no text", 50, 36, {-0.5, 2.5, 0, 0}, frame, frame, frame, 4, true, false, true},
        {"neither", 50, 36, {-0.5, 2.5, 0, 0}, frame, frame, frame, 4, false, false, false},
        {"clip beside the layers",
         50,
         36,
         {5.5, 4.25, 0, 0},
         frame,
         frame,
         {60, 40, 70, 50},
         0,
         true,
         true,
         false},
        {"eight-bit image",
         50,
         36,
         {-0.6, -0.4, 0, 0},
         frame,
         frame,
         {0, 0, 40, 30},
         4,
         true,
         true,
         true,
         BitDepth::Byte},
        {"large enough for threads",
         900,
         640,
         {-0.75, -0.5, 0, 0},
         big,
         big,
         big,
         8,
         true,
         true,
         true},
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Rgba odd[] = {
        {nan, 0.5f, 0.0f, 1.0f}, {inf, -inf, 0.25f, 0.5f}, {1e-40f, -1e-40f, 3.0f, -2.0f}};
    for (const TwoLayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OfxRectI memory{c.bounds.x1 - 2, c.bounds.y1 - 2, c.bounds.x2 + 2, c.bounds.y2 + 2};
        const auto window = [&](int margin) {
            return layerWindowOver(c.fullWidth, c.fullHeight, c.rect.x1, c.rect.y1, c.area.x1,
                                   c.area.y1, c.area.x2, c.area.y2, margin);
        };
        cairo_surface_t* bubble = c.bubble ? drawnLayer(window(0), 0.9, 0.4, 0.1) : nullptr;
        cairo_surface_t* text = c.text ? drawnLayer(window(c.textMargin), 0.1, 0.7, 0.8) : nullptr;
        ASSERT_EQ(bubble != nullptr, c.bubble);
        ASSERT_EQ(text != nullptr, c.text);

        const Rgba under{0.25f, 0.5f, 0.75f, 0.6f};
        HostImage before(memory, c.bounds, c.bounds, c.depth, under);
        HostImage twoPasses(memory, c.bounds, c.bounds, c.depth, under);
        HostImage onePass(memory, c.bounds, c.bounds, c.depth, under);
        HostImage viaViews(memory, c.bounds, c.bounds, c.depth, under);
        if (c.depth == BitDepth::Float) {
            // Values a Source may bring: NaN, infinities, denormals. No -0: the float view's
            // OVER of a transparent pixel makes it +0, where the straight composite skips it.
            for (int j = 0; j < c.bounds.y2 - c.bounds.y1; ++j) {
                for (int i = j % 5; i < c.bounds.x2 - c.bounds.x1; i += 5) {
                    for (HostImage* image : {&before, &twoPasses, &onePass, &viaViews}) {
                        std::memcpy(image->floats(c.bounds.x1 + i, c.bounds.y1 + j),
                                    odd[(i + j) % 3].data(), sizeof(Rgba));
                    }
                }
            }
        }
        copyCairoImageToOfx(bubble, twoPasses.get(), c.rect, c.clip);
        copyCairoImageToOfx(text, twoPasses.get(), c.rect, c.clip);
        copyCairoImagesToOfx(bubble, text, onePass.get(), c.rect, c.clip);
        // The float views' composite, the reference for the straight one.
        for (cairo_surface_t* layer : {bubble, text}) {
            if (layer) {
                LayerPixels view(layer);
                copyFloatImageToOfx(view.view(), viaViews.get(), c.rect, c.clip);
            }
        }

        const std::size_t pixelBytes = c.depth == BitDepth::Float ? 16 : 4;
        const std::size_t rowBytes = static_cast<std::size_t>(memory.x2 - memory.x1) * pixelBytes;
        int changed = 0, differentRows = 0;
        for (int y = memory.y1; y < memory.y2; ++y) {
            differentRows += std::memcmp(onePass.bytes(memory.x1, y), twoPasses.bytes(memory.x1, y),
                                         rowBytes) != 0;
            differentRows += std::memcmp(onePass.bytes(memory.x1, y), viaViews.bytes(memory.x1, y),
                                         rowBytes) != 0;
            for (int x = memory.x1; x < memory.x2; ++x) {
                changed += std::memcmp(twoPasses.bytes(x, y), before.bytes(x, y), pixelBytes) != 0;
            }
        }
        EXPECT_EQ(differentRows, 0);
        EXPECT_EQ(changed > 0, c.changes) << changed;
        for (cairo_surface_t* layer : {bubble, text}) {
            if (layer) {
                cairo_surface_destroy(layer);
            }
        }
    }
}
