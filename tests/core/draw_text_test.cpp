#include "colorspace.h"
#include "layer-surface.h"
#include "precolor-pass.h"
#include "text_test_support.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace textdrawing;

class DrawTextTest : public TextDrawingTest {};

TEST_F(DrawTextTest, PlacementFollowsShapeAndSizing) {
    const std::string wide = "Hxg";
    const std::string tall = "H\nx\ng";
    int wideW, wideH, tallW, tallH;
    layoutSize(wide, &wideW, &wideH);
    layoutSize(tall, &tallW, &tallH);
    ASSERT_GT(wideW, wideH);
    ASSERT_LT(tallW, tallH);

    struct Case {
        const char* name;
        std::string message;
        int shape, sizing, expansion, margins, border, tailTop, ox, oy, w, h;
        int x, y;
    };
    const Case cases[] = {
        {"rounded rectangle", wide, 0, 0, 0, 10, 2, 0, 0, 0, 300, 300, 12, 12},
        {"rounded rectangle, top tail", wide, 0, 0, 0, 10, 2, 30, 0, 0, 300, 300, 12, 42},
        {"rounded rectangle, offsets", wide, 0, 0, 0, 10, 2, 0, 5, 3, 300, 300, 17, 9},
        {"circle, wider", wide, 1, 0, 20, 0, 2, 0, 5, 0, 224, 224, 17, 112 - wideH / 2},
        {"circle, taller", tall, 1, 0, 20, 0, 2, 0, 5, 3, 300, 300, 150 - tallW / 2 - 5, 9},
        {"fixed", wide, 0, 1, 0, 0, 2, 0, 3, 4, 400, 100, 200 - wideW / 2 - 3, 50 - wideH / 2 - 4},
        {"fixed circle", wide, 1, 1, 20, 10, 2, 0, 3, 4, 400, 100, 200 - wideW / 2 - 3,
         50 - wideH / 2 - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bubble.bubbleShape = c.shape;
        bubble.bubbleSizing = c.sizing;
        bubble.bubbleExpansion = c.expansion;
        bubble.topExpansion = bubble.bottomExpansion = c.margins;
        bubble.leftExpansion = bubble.rightExpansion = c.margins;
        bubble.borderWidth = c.border;
        *bubble.tailDeltaTop = c.tailTop;
        text.textCenterOffsetX = c.ox;
        text.textCenterOffsetY = c.oy;
        const Box reference = inkAtOrigin(c.message, c.w, c.h);
        cairo_surface_t* surface = draw(c.message, c.w, c.h);
        const Box box = inkBox(surface);
        cairo_surface_destroy(surface);
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(box.x1 - reference.x1, c.x);
        EXPECT_EQ(box.y1 - reference.y1, c.y);
        EXPECT_EQ(box.x2 - box.x1, reference.x2 - reference.x1);
    }
}

TEST_F(DrawTextTest, MarginsOfDifferentParityLandHalfAPixelOff) {
    bubble.leftExpansion = 14;
    bubble.rightExpansion = 17;
    text.textColorA = 1.0;
    cairo_surface_t* odd = draw("l", 200, 100);
    bubble.rightExpansion = 16;
    cairo_surface_t* even = draw("l", 200, 100);
    // x = (14 - 17) / 2 + 15.5 = 14.5 against (14 - 16) / 2 + 15 = 14.
    int oddSum = 0, evenSum = 0;
    for (int x = 0; x < 200; ++x) {
        oddSum += x * pixelAt(odd, x, 30).a;
        evenSum += x * pixelAt(even, x, 30).a;
    }
    EXPECT_GT(oddSum, evenSum);
    cairo_surface_destroy(odd);
    cairo_surface_destroy(even);
}

TEST_F(DrawTextTest, PlacementIsMeasuredWithoutAttributes) {
    bubble.bubbleSizing = 1;
    const std::string message = "Hello";
    cairo_surface_t* plain = draw(message, 400, 200);
    text.attrList = "3 5 size 81920";
    cairo_surface_t* enlarged = draw(message, 400, 200);
    const Box a = inkBox(plain), b = inkBox(enlarged);
    EXPECT_EQ(a.x1, b.x1);
    EXPECT_GT(b.x2, a.x2);
    EXPECT_GT(b.y2 - b.y1, a.y2 - a.y1);
    cairo_surface_destroy(plain);
    cairo_surface_destroy(enlarged);
}

TEST_F(DrawTextTest, GradientIsTheSourceOfTheGlyphs) {
    text.textColorR = 0.0;
    text.textColorG = 1.0;
    text.enableTextGradient = true;
    text.textGradientType = 0;
    text.gradTextStartXPosition = 0;
    text.gradTextEndXPosition = 100;
    text.gradTextColorMidpoint = 1.0;
    text.gradTextStartColorR = text.gradTextStartColorA = 1.0; // red at the end point
    text.gradTextEndColorB = text.gradTextEndColorA = 1.0;     // blue at the start point
    cairo_surface_t* surface = draw("\u2588\u2588\u2588\u2588\u2588\u2588", 200, 60);
    const Box box = inkBox(surface);
    ASSERT_FALSE(box.empty());
    const int y = (box.y1 + box.y2) / 2;
    const Pixel left = pixelAt(surface, box.x1 + 2, y);
    const Pixel right = pixelAt(surface, box.x2 - 3, y);
    EXPECT_EQ(left.a, 255);
    EXPECT_GT(left.b, 200);
    EXPECT_LT(left.r, 60);
    EXPECT_GT(right.r, right.b);
    for (const Pixel& p : {left, right}) {
        EXPECT_EQ(p.g, 0);
    }
    cairo_surface_destroy(surface);
}

TEST_F(DrawTextTest, StrokeWidensTheGlyphsByAQuarterOfItsWidth) {
    const std::string message = "\u2588";
    bubble.leftExpansion = bubble.topExpansion = 20;
    cairo_surface_t* plain = draw(message, 120, 100);
    const Box base = inkBox(plain, [](const Pixel& p) { return p.a > 128; });
    text.enableTextStroke = true;
    text.strokeB = text.strokeA = 1.0;
    for (int width : {8, 16}) {
        SCOPED_TRACE(width);
        text.strokeWidth = width;
        cairo_surface_t* stroked = draw(message, 120, 100);
        const Box box = inkBox(stroked, [](const Pixel& p) { return p.a > 128; });
        EXPECT_EQ(base.x1 - box.x1, width / 4);
        EXPECT_EQ(box.x2 - base.x2, width / 4);
        EXPECT_EQ(base.y1 - box.y1, width / 4);
        // The stroke colour lies on the outline, the text colour inside it.
        const Pixel edge = pixelAt(stroked, base.x1, (base.y1 + base.y2) / 2);
        const Pixel inside = pixelAt(stroked, (base.x1 + base.x2) / 2, (base.y1 + base.y2) / 2);
        EXPECT_EQ(edge.b, 255);
        EXPECT_EQ(inside.r, 255);
        EXPECT_EQ(inside.b, 0);
        cairo_surface_destroy(stroked);
    }
    cairo_surface_destroy(plain);
}

TEST_F(DrawTextTest, StrokeLeavesColourEmojiUntouched) {
    const std::string emoji = "\xF0\x9F\x98\x80"; // grinning face
    cairo_surface_t* plain = draw("H" + emoji, 200, 100);
    text.enableTextStroke = true;
    text.strokeWidth = 4;
    text.strokeB = text.strokeA = 1.0;
    cairo_surface_t* stroked = draw("H" + emoji, 200, 100);
    int hWidth, hHeight;
    layoutSize("H", &hWidth, &hHeight);
    // Every pixel right of the letter's stroke is the emoji's own.
    int differing = 0, emojiPixels = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = hWidth + 4; x < 200; ++x) {
            const Pixel a = pixelAt(plain, x, y), b = pixelAt(stroked, x, y);
            emojiPixels += a.a > 0;
            differing += a.a != b.a || a.r != b.r || a.g != b.g || a.b != b.b;
        }
    }
    EXPECT_GT(emojiPixels, 400);
    EXPECT_EQ(differing, 0);
    // The letter is still stroked.
    const Box letter =
        inkBox(stroked, [](const Pixel& p) { return p.b == 255 && p.r == 0 && p.g == 0; });
    EXPECT_FALSE(letter.empty());
    EXPECT_LT(letter.x2, hWidth + 4);
    cairo_surface_destroy(plain);
    cairo_surface_destroy(stroked);
}

TEST_F(DrawTextTest, DropShadowOffsetAndPlaceBehindTheGlyphs) {
    text.enableDropShadow = true;
    text.dropShadowSoftness = 0; // the silhouette, unblurred
    text.dropShadowColorB = text.dropShadowColorA = 1.0;
    const std::string message = "\u2588";
    bubble.leftExpansion = bubble.topExpansion = 30;
    struct Case {
        double direction, distance;
        int dx, dy; // in the drawing space, y down
    };
    const Case cases[] = {{0, 7.9, 7, 0}, {90, 10, 0, -10}, {90, -10, 0, 10}};
    for (bool flipped : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(flipped ? "flipped " : "unflipped ") +
                         std::to_string(c.direction));
            text.dropShadowDirection = c.direction;
            text.dropShadowDistance = c.distance;
            text.enableDropShadow = false;
            cairo_surface_t* plain = draw(message, 120, 120, flipped);
            text.enableDropShadow = true;
            cairo_surface_t* shadowed = draw(message, 120, 120, flipped);
            const Box glyph = inkBox(plain);
            const Box all = inkBox(shadowed);
            // Memory rows run against the drawing space when flipped.
            const int dy = flipped ? -c.dy : c.dy;
            EXPECT_EQ(all.x1, glyph.x1 + std::min(c.dx, 0));
            EXPECT_EQ(all.x2, glyph.x2 + std::max(c.dx, 0));
            EXPECT_EQ(all.y1, glyph.y1 + std::min(dy, 0));
            EXPECT_EQ(all.y2, glyph.y2 + std::max(dy, 0));
            // The far edge of the shadow shows the shadow colour alone.
            const int cx = (glyph.x1 + glyph.x2) / 2, cy = (glyph.y1 + glyph.y2) / 2;
            const Pixel edge = c.dx > 0 ? pixelAt(shadowed, glyph.x2 + c.dx - 1, cy)
                               : dy > 0 ? pixelAt(shadowed, cx, glyph.y2 + dy - 1)
                                        : pixelAt(shadowed, cx, glyph.y1 + dy);
            EXPECT_EQ(edge.b, 255);
            EXPECT_EQ(edge.r, 0);
            // Inside the glyph the glyph stays on top.
            const Pixel centre =
                pixelAt(shadowed, (glyph.x1 + glyph.x2) / 2, (glyph.y1 + glyph.y2) / 2);
            EXPECT_EQ(centre.r, 255);
            EXPECT_EQ(centre.b, 0);
            cairo_surface_destroy(plain);
            cairo_surface_destroy(shadowed);
        }
    }
}

TEST_F(DrawTextTest, TranslucentLightDropShadowIsPremultiplied) {
    bubble.leftExpansion = bubble.topExpansion = 30;
    text.enableDropShadow = true;
    text.dropShadowSoftness = 0;
    text.dropShadowDirection = 0;
    text.dropShadowDistance = 20;
    text.dropShadowColorR = text.dropShadowColorG = text.dropShadowColorB = 1.0;
    text.dropShadowColorA = 0.5;
    cairo_surface_t* surface = createLayerSurface(120, 120);
    cairo_t* cr = cairo_create(surface);
    drawText(cr, 120, 120, "\u2588", text, bubble, true);
    cairo_destroy(cr);
    {
        LayerPixels layer(surface);
        const FloatImageView view = layer.view();
        ASSERT_NE(view.pixels, nullptr);
        int shadowX = -1, shadowY = 60;
        for (int y = 0; y < view.height; ++y) {
            for (int x = 0; x < view.width; ++x) {
                const float* p = view.pixel(x, y);
                for (int k = 0; k < 3; ++k) {
                    ASSERT_LE(p[k], p[3] + 1e-6f) << x << "," << y << " component " << k;
                }
                if (y == shadowY && p[3] > 0.0f) {
                    shadowX = x; // the last inked pixel of the row: shadow only
                }
            }
        }
        ASSERT_GT(shadowX, 0);
        const float* p = view.pixel(shadowX, shadowY);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(p[k], 0.5f, 1.0f / 255) << "component " << k; // 8-bit layers round
        }
    }
    cairo_surface_destroy(surface);
}

TEST_F(DrawTextTest, CursorBlinkPhases) {
    text.textColorA = 0.0;
    text.enableTextCursor = true;
    text.cursorWidth = 3;
    text.cursorColorG = text.cursorColorA = 1.0;
    struct Case {
        int rate;
        double time;
        bool shown;
    };
    const Case cases[] = {{5, 0, false},  {5, 4.9, false}, {5, 5, true},   {5, 9.9, true},
                          {5, 10, false}, {5, 15, true},   {5, -6, false}, {0, 0, true},
                          {0, 3, true},   {-2, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " at " + std::to_string(c.time));
        text.cursorBlinkRate = c.rate;
        text.time = c.time;
        cairo_surface_t* surface = draw("abc", 200, 100);
        EXPECT_EQ(!inkBox(surface).empty(), c.shown);
        cairo_surface_destroy(surface);
    }
}

TEST_F(DrawTextTest, CursorIndexCountsGraphemesFromTheEnd) {
    struct Case {
        std::string message;
        int offset, index;
    };
    const Case cases[] = {
        {"h\xC3\xA9llo", 2, 4},                      // h, é, l
        {"h\xC3\xA9llo", 0, 6},                      // after the last grapheme
        {"h\xC3\xA9llo", 9, 0},                      // beyond the count: before the first
        {"a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 0, 9}, // thumbs up with skin tone is one
        {"a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1, 1},
        {"", 3, 0},
        {"🫠🥹 สวั", 2, 9}, // two emoji and the space: 4 + 4 + 1 bytes
        {"🫠🥹 สวั", 4, 4},
        {"😀 नमस्ते", 1, 11}, // स्ते is one cluster of 12 bytes
        {"👍🏽สวัสดี", 3, 11},
    };
    for (const Case& c : cases) {
        text.cursorCharacterOffset = c.offset;
        EXPECT_EQ(textCursorIndex(text, c.message), c.index) << c.message << " " << c.offset;
    }
}

TEST_F(DrawTextTest, CursorRectangleColourWidthAndPosition) {
    text.textColorA = 0.0;
    text.enableTextCursor = true;
    text.cursorWidth = 3;
    text.cursorColorG = text.cursorColorA = 1.0;
    text.cursorCharacterOffset = 2;
    bubble.leftExpansion = bubble.rightExpansion = bubble.topExpansion = bubble.bottomExpansion =
        10;
    const std::string message = "h\xC3\xA9llo";
    cairo_surface_t* surface = draw(message, 300, 100);
    const Box box = inkBox(surface);

    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = pangoLayoutFromOfxParams(cr, "h\xC3\xA9l", text);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    EXPECT_NEAR(box.x1, 10 + logical.width, 1);
    EXPECT_EQ(box.x2 - box.x1, 3);
    EXPECT_EQ(box.y1, 10);
    EXPECT_GT(box.y2 - box.y1, 30);
    const Pixel p = pixelAt(surface, box.x1 + 1, box.y1 + 5);
    EXPECT_EQ(p.a, 255);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.r, 0);
    cairo_surface_destroy(surface);

    // The offsets move it right and up.
    text.cursorPositionOffsetX = 4;
    text.cursorPositionOffsetY = 2;
    surface = draw(message, 300, 100);
    const Box moved = inkBox(surface);
    EXPECT_EQ(moved.x1 - box.x1, 4);
    EXPECT_EQ(moved.y1 - box.y1, -2);
    cairo_surface_destroy(surface);
}

TEST_F(DrawTextTest, PreColorCopyDrawsOnlyColourGlyphs) {
    text.preColorPass = true;
    text.underline = 1;
    text.enableTextGradient = true;
    text.gradTextEndXPosition = 100;
    text.gradTextColorMidpoint = 1;
    text.gradTextStartColorG = text.gradTextStartColorA = 1.0;
    text.gradTextEndColorG = text.gradTextEndColorA = 1.0;
    text.enableTextStroke = true;
    text.strokeWidth = 4;
    text.strokeA = 1.0;
    text.enableDropShadow = true;
    text.dropShadowDistance = 5;
    text.dropShadowColorA = 1.0;
    text.enableTextCursor = true;
    text.cursorWidth = 4;
    text.cursorColorA = 1.0;
    text.attrList = "0 3 foreground #ff0000\n0 3 background #00ff00\n0 3 foreground-alpha "
                    "65535\n0 3 background-alpha 65535";
    cairo_surface_t* plain = draw("abc", 200, 100);
    EXPECT_TRUE(inkBox(plain).empty());
    cairo_surface_destroy(plain);

    const std::string message = "a\xF0\x9F\x98\x80";
    cairo_surface_t* emoji = draw(message, 200, 100);
    const Box box = inkBox(emoji);
    EXPECT_FALSE(box.empty());
    // The emoji in its own colours, where the full drawing puts it; nothing of the letter.
    int letter, h;
    layoutSize("a", &letter, &h);
    EXPECT_GE(box.x1, letter);
    TextParamsBundle full;
    full = text;
    full.preColorPass = false;
    full.enableTextGradient = full.enableTextStroke = full.enableDropShadow = false;
    full.enableTextCursor = false;
    full.underline = 0;
    full.attrList.clear();
    std::swap(full, text);
    cairo_surface_t* reference = draw(message, 200, 100);
    std::swap(full, text);
    int differing = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = letter; x < 200; ++x) {
            const Pixel a = pixelAt(emoji, x, y), b = pixelAt(reference, x, y);
            differing += a.a != b.a || a.r != b.r || a.g != b.g || a.b != b.b;
        }
    }
    EXPECT_EQ(differing, 0);
    cairo_surface_destroy(reference);
    cairo_surface_destroy(emoji);
}

TEST_F(DrawTextTest, PreColorPassLinearizesDecorationsThatCarryTheirOwnColour) {
    text.outputAsLinear = true;
    const char* decorations[] = {"0 3 underline single\n0 3 underline-color #808080",
                                 "0 3 strikethrough true\n0 3 strikethrough-color #808080",
                                 "0 3 overline single\n0 3 overline-color #808080"};
    const float encoded = 128.0f / 255, linear = float(sRGBPixelToLinear(128.0 / 255));
    for (const char* attrs : decorations) {
        SCOPED_TRACE(attrs);
        text.attrList = attrs;
        cairo_surface_t* surface = createLayerSurface(200, 100);
        cairo_t* cr = cairo_create(surface);
        drawText(cr, 200, 100, "abc", text, bubble, true);
        // The opaque grey pixels of the decoration (the glyphs are red).
        std::vector<int> grey;
        {
            LayerPixels layer(surface);
            const FloatImageView view = layer.view();
            for (int i = 0; i < view.width * view.height; ++i) {
                const float* p = view.pixel(i % view.width, i / view.width);
                if (p[3] > 0.999f && std::abs(p[1] - encoded) < 0.5f / 255) {
                    grey.push_back(i);
                }
            }
        }
        EXPECT_GT(grey.size(), 20u);
        drawPrecolorPass(cr, 200, 100, "abc", text, bubble, 1.0, 1.0);
        cairo_destroy(cr);
        {
            LayerPixels layer(surface);
            const FloatImageView view = layer.view();
            for (int i : grey) {
                const float* p = view.pixel(i % view.width, i / view.width);
                for (int k = 0; k < 3; ++k) {
                    ASSERT_NEAR(p[k], linear, 1.0f / 255) << "pixel " << i << " component " << k;
                }
            }
        }
        cairo_surface_destroy(surface);
    }
}

TEST(DegreesToRadians, Values) {
    EXPECT_DOUBLE_EQ(degreesToRadians(180.0), 3.141592653589793);
    EXPECT_DOUBLE_EQ(degreesToRadians(90.0), 90 * 0.017453292519943295);
    EXPECT_DOUBLE_EQ(degreesToRadians(0.0), 0.0);
}

// The plug-in's choice for a 1920 x 1080 frame: a shadow whose reach would grow the text layer
// past the budget is drawn from the text drawn again; the softness of the reference frames and of
// the window tests, and distances up to 150 at softness 2, keep the layer grown by the reach.
TEST(WideDropShadow, OnlyShadowsReachingPastTheBudgetAreDrawnAgain) {
    struct Case {
        const char* name;
        int layerWidth, layerHeight;
        double x1, y1; // where the layer's corner lands in the frame
        double softness, distance, direction, scale;
        bool wide;
    };
    // clang-format off
    const Case cases[] = {
        {"reference frame, softness 6", 700, 300, 600, 400, 6, -10, 90, 1.0, false},
        {"reference frame at half scale", 700, 300, 300, 200, 6, -10, 90, 0.5, false},
        {"window test, softness 7, off the edge", 1400, 400, 1500, 900, 7, 14, 300, 1.0, false},
        {"distance 150, softness 2, off every edge", 3000, 1600, -500, -300, 2, 150, 45, 1.0, false},
        {"a layer larger than the frame, softness 6", 4000, 1800, -1000, -300, 6, 10, 90, 1.0, false},
        {"softness 300 on a layer larger than the frame", 4000, 1800, -1000, -300, 300, 10, 90, 1.0, true},
        // The softness is in the project's pixels: at half scale the reach is half as wide.
        {"softness 450 on a layer larger than the frame, half scale", 4000, 1800, -1000, -300, 450, 10, 90, 0.5, false},
        {"distance 3000 on a layer larger than the frame", 6000, 1800, -2000, -300, 4, 3000, 0, 1.0, true},
        {"softness 10000 on a small layer", 600, 200, 600, 400, 10000, 5000, 90, 1.0, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextParamsBundle text;
        text.enableDropShadow = true;
        text.dropShadowSoftness = c.softness;
        text.dropShadowDistance = c.distance;
        text.dropShadowDirection = c.direction;
        const int reach = dropShadowReach(text, c.scale, c.scale);
        const auto window = [&](int margin) {
            return layerWindowOver(c.layerWidth, c.layerHeight, c.x1 * c.scale, c.y1 * c.scale, 0,
                                   0, static_cast<int>(1920 * c.scale),
                                   static_cast<int>(1080 * c.scale), margin);
        };
        EXPECT_EQ(dropShadowAtReducedResolution(window(reach), window(0)), c.wide);
    }
}

// Glyphs too large for cairo's images of whole glyphs, drawn on parts of a layer: the picture
// of cairo's own glyph images there (filled outlines within a step, colour glyphs scaled from
// 1024 pixels within the filtering's spread), and the same on a part as on a larger part.
TEST_F(DrawTextTest, LargeGlyphsMatchCairosGlyphImagesOnAnyPart) {
    struct Case {
        const char* name;
        const char* message;
        double size;
        // Where the window's corner lies in the ink box: fractions of its width and height.
        double at[2];
        int tolerance, meanTolerance; // largest and mean difference, in 8-bit steps
    };
    // clang-format off
    const Case cases[] = {
        {"outline at 6000 px, left edge", "H", 6000, {0.0, 0.5}, 1, 1},
        {"outline at 6000 px, top edge", "H", 6000, {0.1, 0.0}, 1, 1},
        {"outline at 3000 px, as before", "H", 3000, {0.0, 0.5}, 0, 0},
        {"emoji at 2000 px, right edge", "\xF0\x9F\x98\x80", 2000, {0.97, 0.5}, 24, 2},
        {"emoji at 6000 px, an eye", "\xF0\x9F\x98\x80", 6000, {0.3, 0.3}, 24, 2},
        {"emoji at 800 px, as before", "\xF0\x9F\x98\x80", 800, {0.9, 0.5}, 0, 0},
        // Runs whose last emoji lies beyond the part.
        {"two emoji at 2000 px, the first", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 2000, {0.2, 0.5}, 24, 2},
        {"three emoji at 1500 px, the second", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82", 1500, {0.5, 0.6}, 24, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* measure = cairo_create(scratch);
        PangoLayout* layout = pango_cairo_create_layout(measure);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
        pango_font_description_set_absolute_size(font, c.size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_text(layout, c.message, -1);
        PangoRectangle ink;
        pango_layout_get_pixel_extents(layout, &ink, nullptr);
        const int x = ink.x + int(c.at[0] * ink.width) - 100;
        const int y = ink.y + int(c.at[1] * ink.height) - 100;

        // A 200 x 200 part of the layer at (wx, wy), drawn one way or the other.
        const auto part = [&](int wx, int wy, int size, bool own) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
            cairo_surface_set_device_offset(surface, -wx, -wy);
            cairo_t* cr = cairo_create(surface);
            cairo_set_source_rgba(cr, 0.1, 0.2, 0.7, 1.0);
            cairo_move_to(cr, 0, 0);
            if (own) {
                pango_cairo_show_layout(cr, layout);
            } else {
                showTextLayout(cr, layout);
            }
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            return surface;
        };
        cairo_surface_t* cairos = part(x, y, 200, true);
        cairo_surface_t* drawn = part(x, y, 200, false);
        cairo_surface_t* larger = part(x - 37, y - 41, 300, false);
        int worst = 0, worstAgainstLarger = 0, inked = 0;
        long total = 0;
        for (int py = 0; py < 200; ++py) {
            for (int px = 0; px < 200; ++px) {
                const Pixel p = pixelAt(drawn, px, py);
                const Pixel q = pixelAt(cairos, px, py);
                const Pixel r = pixelAt(larger, px + 37, py + 41);
                const int pc[4] = {p.a, p.r, p.g, p.b}, qc[4] = {q.a, q.r, q.g, q.b};
                const int rc[4] = {r.a, r.r, r.g, r.b};
                for (int k = 0; k < 4; ++k) {
                    worst = std::max(worst, std::abs(pc[k] - qc[k]));
                    total += std::abs(pc[k] - qc[k]);
                    worstAgainstLarger = std::max(worstAgainstLarger, std::abs(pc[k] - rc[k]));
                }
                inked += p.a > 0 ? 1 : 0;
            }
        }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_LE(total / (200.0 * 200.0 * 4.0), c.meanTolerance + 0.0);
        EXPECT_LE(worstAgainstLarger, 1);
        EXPECT_GT(inked, 50) << "the part holds ink";
        cairo_surface_destroy(cairos);
        cairo_surface_destroy(drawn);
        cairo_surface_destroy(larger);
        g_object_unref(layout);
        cairo_destroy(measure);
        cairo_surface_destroy(scratch);
    }
}

TEST_F(DrawTextTest, DropShadowCoversTheWholeScaledSurface) {
    // A half-resolution surface: 240 x 240 in the drawing space, 120 x 120 pixels.
    bubble.leftExpansion = bubble.topExpansion = 160;
    text.enableDropShadow = true;
    text.dropShadowDistance = 8;
    text.dropShadowColorB = text.dropShadowColorA = 1.0;
    cairo_surface_t* shadowed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 120);
    cairo_surface_set_device_scale(shadowed, 0.5, 0.5);
    cairo_t* cr = cairo_create(shadowed);
    drawText(cr, 240, 240, "\u2588", text, bubble, true);
    cairo_destroy(cr);
    text.enableDropShadow = false;
    cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 120);
    cairo_surface_set_device_scale(plain, 0.5, 0.5);
    cr = cairo_create(plain);
    drawText(cr, 240, 240, "\u2588", text, bubble, true);
    cairo_destroy(cr);
    const Box glyph = inkBox(plain);
    const Box all = inkBox(shadowed);
    // The glyph lies beyond the first 120 units, outside a copy sized in pixels as units.
    ASSERT_GE(glyph.x1, 60);
    // Direction 0 by 8 units: 4 pixels to the right at this scale.
    EXPECT_EQ(all.x2 - glyph.x2, 4);
    EXPECT_EQ(all.x1, glyph.x1);
    EXPECT_EQ(pixelAt(shadowed, all.x2 - 1, (glyph.y1 + glyph.y2) / 2).b, 255);
    cairo_surface_destroy(plain);
    cairo_surface_destroy(shadowed);
}

TEST_F(DrawTextTest, EmptyMessageDrawsOnlyTheCursorAtTheLayoutCorner) {
    bubble.leftExpansion = bubble.topExpansion = 20;
    text.enableTextCursor = true;
    text.cursorWidth = 2;
    text.cursorColorB = text.cursorColorA = 1.0;
    cairo_surface_t* surface = draw("", 100, 100);
    const Box box = inkBox(surface);
    EXPECT_EQ(box.x1, 20);
    EXPECT_EQ(box.x2, 22);
    EXPECT_EQ(box.y1, 20);
    cairo_surface_destroy(surface);
}
