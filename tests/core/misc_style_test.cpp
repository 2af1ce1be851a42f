#include "misc-style.h"

#include <gtest/gtest.h>

TEST(StyleConversions, WeightTableBothWays) {
    const int weights[] = {100, 200, 300, 350, 380, 400, 500, 600, 700, 800, 900, 1000};
    for (int index = 0; index < 12; ++index) {
        EXPECT_EQ(weightIndexToPangoWeight(index), weights[index]) << index;
        EXPECT_EQ(pangoWeightToIndex(static_cast<PangoWeight>(weights[index])), index) << index;
    }
    EXPECT_EQ(weightIndexToPangoWeight(12), PANGO_WEIGHT_NORMAL);
    EXPECT_EQ(weightIndexToPangoWeight(-1), PANGO_WEIGHT_NORMAL);
    EXPECT_EQ(pangoWeightToIndex(static_cast<PangoWeight>(550)), 5);
    EXPECT_EQ(pangoWeightToIndex(static_cast<PangoWeight>(0)), 5);
}

TEST(StyleConversions, StretchTableBothWays) {
    for (int index = 0; index < 9; ++index) {
        EXPECT_EQ(strechIndexToPangoStretch(index), static_cast<PangoStretch>(index));
        EXPECT_EQ(pangoStretchToIndex(static_cast<PangoStretch>(index)), index);
    }
    EXPECT_EQ(strechIndexToPangoStretch(-1), PANGO_STRETCH_NORMAL);
    EXPECT_EQ(strechIndexToPangoStretch(9), PANGO_STRETCH_NORMAL);
    EXPECT_EQ(pangoStretchToIndex(static_cast<PangoStretch>(9)), 4);
    EXPECT_EQ(pangoStretchToIndex(static_cast<PangoStretch>(-3)), 4);
}

TEST(StyleConversions, SlantAlignmentAndGravity) {
    struct Case {
        int index;
        PangoStyle style;
        PangoAlignment alignment;
        PangoGravity gravity;
    };
    const Case cases[] = {
        {0, PANGO_STYLE_NORMAL, PANGO_ALIGN_LEFT, PANGO_GRAVITY_SOUTH},
        {1, PANGO_STYLE_ITALIC, PANGO_ALIGN_CENTER, PANGO_GRAVITY_EAST},
        {2, PANGO_STYLE_OBLIQUE, PANGO_ALIGN_RIGHT, PANGO_GRAVITY_NORTH},
        {3, PANGO_STYLE_NORMAL, PANGO_ALIGN_LEFT, PANGO_GRAVITY_WEST},
        {4, PANGO_STYLE_NORMAL, PANGO_ALIGN_LEFT, PANGO_GRAVITY_SOUTH},
        {-1, PANGO_STYLE_NORMAL, PANGO_ALIGN_LEFT, PANGO_GRAVITY_SOUTH},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slantIndexToAttr(c.index), c.style) << c.index;
        EXPECT_EQ(alignIndexToPangoAlign(c.index), c.alignment) << c.index;
        EXPECT_EQ(gravityIndexToPangoGravity(c.index), c.gravity) << c.index;
    }
    EXPECT_EQ(pangoSlantToIndex(PANGO_STYLE_NORMAL), 0);
    EXPECT_EQ(pangoSlantToIndex(PANGO_STYLE_ITALIC), 1);
    EXPECT_EQ(pangoSlantToIndex(PANGO_STYLE_OBLIQUE), 2);
    EXPECT_EQ(pangoSlantToIndex(static_cast<PangoStyle>(7)), 0);
}

TEST(ColorConversions, EightBitsToSixteenAndBack) {
    const PangoColorRGBA red = QColorToPangoColor(QColor(128, 0, 255, 64));
    EXPECT_EQ(red.red, 32896);
    EXPECT_EQ(red.green, 0);
    EXPECT_EQ(red.blue, 65535);
    EXPECT_EQ(red.alpha, 64 * 257);

    const QColor back = pangoColorToQColor(PangoColor{red.red, red.green, red.blue});
    EXPECT_EQ(back.red(), 129);
    EXPECT_EQ(back.green(), 0);
    EXPECT_EQ(back.blue(), 255);
    EXPECT_EQ(back.alpha(), 255);

    // Below 128 a value survives the round trip; from 128 to 254 it comes back one higher.
    for (int v = 0; v < 256; ++v) {
        const PangoColorRGBA wide = QColorToPangoColor(QColor(v, v, v));
        const int expected = v < 128 || v == 255 ? v : v + 1;
        EXPECT_EQ(pangoColorToQColor(PangoColor{wide.red, wide.green, wide.blue}).red(), expected)
            << v;
    }
}
