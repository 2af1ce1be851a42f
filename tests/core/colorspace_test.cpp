#include "colorspace.h"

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
