#include "colorspace.h"
#include "precolor-pass.h"
#include "text_test_support.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Colorspace, TransferFunctionValues) {
    struct Case {
        double in, toLinear, toSRGB;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0},
        {0.5, 0.21404114048223255, 0.7353569830524495},
        {1.0, 1.0, 0.9999999999999999},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(sRGBPixelToLinear(c.in), c.toLinear) << c.in;
        EXPECT_DOUBLE_EQ(linearPixelToSRGB(c.in), c.toSRGB) << c.in;
    }
    EXPECT_DOUBLE_EQ(sRGBPixelToLinear(0.04), 0.0030959752321981426);
    // The linear branch ends exactly at the thresholds.
    EXPECT_DOUBLE_EQ(sRGBPixelToLinear(0.0404482362771082), 0.0404482362771082 / 12.92);
    EXPECT_DOUBLE_EQ(linearPixelToSRGB(0.0031308), 0.0031308 * 12.92);
}

TEST(Colorspace, LinearizeFloatImageLeavesAlphaAndPadding) {
    // Two pixels per row, one padding pixel per row.
    std::vector<float> pixels = {0.5f, 0.04f, 1.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.25f, 9, 9, 9, 9,
                                 1.0f, 1.0f,  1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,  9, 9, 9, 9};
    linearizeFloatImage(FloatImageView{pixels.data(), 2, 2, 12});
    EXPECT_FLOAT_EQ(pixels[0], 0.21404114f);
    EXPECT_FLOAT_EQ(pixels[1], 0.0030959752f);
    EXPECT_FLOAT_EQ(pixels[2], 1.0f);
    EXPECT_FLOAT_EQ(pixels[3], 0.5f);
    EXPECT_FLOAT_EQ(pixels[7], 0.25f);
    EXPECT_FLOAT_EQ(pixels[8], 9.0f);
    EXPECT_FLOAT_EQ(pixels[15], 1.0f);
    EXPECT_FLOAT_EQ(pixels[20], 9.0f);
}

TEST(Colorspace, LinearizeParamBundlesConvertsEveryColour) {
    BubbleParamsBundle bubble{};
    createTailDeltaCells(bubble);
    TextParamsBundle text;
    const auto set = [](double& r, double& g, double& b, double& a) {
        r = 1.0;
        g = 0.5;
        b = 0.0;
        a = 1.0;
    };
    set(bubble.bubbleBGColorR, bubble.bubbleBGColorG, bubble.bubbleBGColorB, bubble.bubbleBGColorA);
    set(bubble.borderColorR, bubble.borderColorG, bubble.borderColorB, bubble.borderColorA);
    set(bubble.borderStartColorR, bubble.borderStartColorG, bubble.borderStartColorB,
        bubble.borderStartColorA);
    set(bubble.borderEndColorR, bubble.borderEndColorG, bubble.borderEndColorB,
        bubble.borderEndColorA);
    set(bubble.gradStartColorR, bubble.gradStartColorG, bubble.gradStartColorB,
        bubble.gradStartColorA);
    set(bubble.gradEndColorR, bubble.gradEndColorG, bubble.gradEndColorB, bubble.gradEndColorA);
    set(text.textColorR, text.textColorG, text.textColorB, text.textColorA);
    set(text.gradTextStartColorR, text.gradTextStartColorG, text.gradTextStartColorB,
        text.gradTextStartColorA);
    set(text.gradTextEndColorR, text.gradTextEndColorG, text.gradTextEndColorB,
        text.gradTextEndColorA);
    set(text.dropShadowColorR, text.dropShadowColorG, text.dropShadowColorB, text.dropShadowColorA);
    set(text.strokeR, text.strokeG, text.strokeB, text.strokeA);
    set(text.cursorColorR, text.cursorColorG, text.cursorColorB, text.cursorColorA);
    bubble.borderGradColorMidpoint = 0.5;
    text.fontSize = 0.5;

    linearizeParamBundles(bubble, text);

    const auto expectConverted = [](double r, double g, double b, double a) {
        EXPECT_DOUBLE_EQ(r, 0.9999999999999999);
        EXPECT_DOUBLE_EQ(g, 0.7353569830524495);
        EXPECT_DOUBLE_EQ(b, 0.0);
        EXPECT_DOUBLE_EQ(a, 0.9999999999999999);
    };
    expectConverted(bubble.bubbleBGColorR, bubble.bubbleBGColorG, bubble.bubbleBGColorB,
                    bubble.bubbleBGColorA);
    expectConverted(bubble.borderColorR, bubble.borderColorG, bubble.borderColorB,
                    bubble.borderColorA);
    expectConverted(bubble.borderStartColorR, bubble.borderStartColorG, bubble.borderStartColorB,
                    bubble.borderStartColorA);
    expectConverted(bubble.borderEndColorR, bubble.borderEndColorG, bubble.borderEndColorB,
                    bubble.borderEndColorA);
    expectConverted(bubble.gradStartColorR, bubble.gradStartColorG, bubble.gradStartColorB,
                    bubble.gradStartColorA);
    expectConverted(bubble.gradEndColorR, bubble.gradEndColorG, bubble.gradEndColorB,
                    bubble.gradEndColorA);
    expectConverted(text.textColorR, text.textColorG, text.textColorB, text.textColorA);
    expectConverted(text.gradTextStartColorR, text.gradTextStartColorG, text.gradTextStartColorB,
                    text.gradTextStartColorA);
    expectConverted(text.gradTextEndColorR, text.gradTextEndColorG, text.gradTextEndColorB,
                    text.gradTextEndColorA);
    expectConverted(text.dropShadowColorR, text.dropShadowColorG, text.dropShadowColorB,
                    text.dropShadowColorA);
    expectConverted(text.strokeR, text.strokeG, text.strokeB, text.strokeA);
    expectConverted(text.cursorColorR, text.cursorColorG, text.cursorColorB, text.cursorColorA);
    // Members that are not colours stay.
    EXPECT_DOUBLE_EQ(bubble.borderGradColorMidpoint, 0.5);
    EXPECT_DOUBLE_EQ(text.fontSize, 0.5);
}

namespace {

using namespace textdrawing;

class PrecolorPassTest : public TextDrawingTest {
protected:
    // Runs the pre-colour pass onto a new transparent surface through its own context.
    cairo_surface_t* precolor(const std::string& message, int w, int h) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(surface);
        drawPrecolorPass(cr, w, h, message, text, bubble, 1.0, 1.0);
        cairo_destroy(cr);
        return surface;
    }
};

const std::string kGrinningFace = "\xF0\x9F\x98\x80";

} // namespace

TEST_F(PrecolorPassTest, NothingWithoutOutputAsLinear) {
    text.outputAsLinear = false;
    cairo_surface_t* surface = precolor("a" + kGrinningFace, 200, 100);
    EXPECT_TRUE(inkBox(surface).empty());
    cairo_surface_destroy(surface);
}

TEST_F(PrecolorPassTest, PlainTextLeavesNothing) {
    text.outputAsLinear = true;
    text.underline = 1;
    text.attrList = "0 2 foreground #00ff00";
    cairo_surface_t* surface = precolor("plain", 200, 100);
    EXPECT_TRUE(inkBox(surface).empty());
    cairo_surface_destroy(surface);
}

TEST_F(PrecolorPassTest, HoldsOnlyTheEmojiInLinearLight) {
    text.outputAsLinear = true;
    const std::string message = "ab" + kGrinningFace;
    int letters, h;
    layoutSize("ab", &letters, &h);

    cairo_surface_t* surface = precolor(message, 200, 100);
    cairo_surface_t* srgb = drawPrecolorLayer(200, 100, message, text, bubble, 1.0, 1.0, false);
    const Box box = inkBox(surface);
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.x1, letters); // nothing of the letters
    EXPECT_GT(box.x2 - box.x1, 20);

    // Opaque pixels carry the linear value of the emoji's sRGB colour.
    int compared = 0;
    for (int y = box.y1; y < box.y2; ++y) {
        for (int x = box.x1; x < box.x2; ++x) {
            const Pixel p = pixelAt(srgb, x, y), q = pixelAt(surface, x, y);
            if (p.a != 255) {
                continue;
            }
            ++compared;
            EXPECT_EQ(q.a, 255);
            EXPECT_NEAR(q.r, 255 * sRGBPixelToLinear(p.r / 255.0), 1.0);
            EXPECT_NEAR(q.g, 255 * sRGBPixelToLinear(p.g / 255.0), 1.0);
            EXPECT_NEAR(q.b, 255 * sRGBPixelToLinear(p.b / 255.0), 1.0);
        }
    }
    EXPECT_GT(compared, 100);
    cairo_surface_destroy(srgb);
    cairo_surface_destroy(surface);
}
