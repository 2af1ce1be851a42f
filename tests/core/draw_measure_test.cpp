#include "draw-layout.h"
#include "draw-measure.h"
#include "draw-text-engine.h"
#include "draw_test_fonts.h"
#include "text-layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

BubbleParamsBundle roundedBubble() {
    BubbleParamsBundle bubble{};
    createTailDeltaCells(bubble);
    bubble.tailXScale = 1.0;
    bubble.tailYScale = 1.0;
    return bubble;
}

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size& other) const {
        return width == other.width && height == other.height;
    }
};

class DrawMeasure : public DejaVuText {
protected:
    static Size textSize(const TextParamsBundle& text, const std::string& message) {
        Size size;
        getTextHeightWidth(text, message, &size.width, &size.height, CAIRO_FONT_TYPE_FT);
        return size;
    }
    static Size finalSize(const TextParamsBundle& text, const BubbleParamsBundle& bubble,
                          const std::string& message) {
        Size size;
        getFinalHeightWidth(text, bubble, message, &size.width, &size.height);
        return size;
    }
};

TEST_F(DrawMeasure, TextSizeFollowsFontLinesAndPerRangeAttributes) {
    const TextParamsBundle text = dejaVuText();
    const Size one = textSize(text, "Hello");
    EXPECT_GT(one.width, 30);
    EXPECT_GE(one.height, 20);
    EXPECT_LT(one.height, 30);
    EXPECT_EQ(textSize(text, "Hello\nHello").height, 2 * one.height);

    TextParamsBundle bigger = text;
    bigger.fontSize = 40;
    EXPECT_GT(textSize(bigger, "Hello").width, one.width * 3 / 2);

    // An enlarged range widens the measure.
    TextParamsBundle ranged = text;
    ranged.attrList = "0 2 size 40960\n";
    EXPECT_GT(textSize(ranged, "Hello").width, one.width);
    EXPECT_GT(textSize(ranged, "Hello").height, one.height);

    // Measuring keeps the colour attributes of the pre-colour copy, which change no size.
    TextParamsBundle preColor = ranged;
    preColor.preColorPass = true;
    EXPECT_EQ(textSize(preColor, "Hello"), textSize(ranged, "Hello"));
}

struct MeasuredChange {
    const char* name;
    void (*change)(TextParamsBundle&, std::string&);
};

// A kept measure is given again only for the same message and settings: after each change the
// size is the one measured afresh, and differs from the size before the change.
TEST_F(DrawMeasure, KeptMeasuresFollowEveryMeasuredSetting) {
    const MeasuredChange changes[] = {
        {"message", [](TextParamsBundle&, std::string& m) { m = "Hello there"; }},
        {"fontSize", [](TextParamsBundle& t, std::string&) { t.fontSize = 31; }},
        {"weight", [](TextParamsBundle& t, std::string&) { t.weight = 8; }},
        {"fontFace", [](TextParamsBundle& t, std::string&) { t.fontFace = "Bold"; }},
        {"fontFamily",
         [](TextParamsBundle& t, std::string&) {
             t.fontFamily =
                 fontFamilyNameToIndex(t.fontFamilies, t.fontFamilyCount, "DejaVu Sans Mono");
         }},
        {"letterSpace", [](TextParamsBundle& t, std::string&) { t.letterSpace = 3; }},
        {"lineSpacing", [](TextParamsBundle& t, std::string&) { t.lineSpacing = 9; }},
        {"attrList", [](TextParamsBundle& t, std::string&) { t.attrList = "0 3 size 40960\n"; }},
    };
    const TextParamsBundle base = dejaVuText();
    const std::string baseMessage = "Hello\nworld";
    for (const MeasuredChange& c : changes) {
        forgetTextMeasures();
        const Size before = textSize(base, baseMessage);
        EXPECT_EQ(textSize(base, baseMessage), before) << c.name;
        TextParamsBundle text = base;
        std::string message = baseMessage;
        c.change(text, message);
        const Size after = textSize(text, message);
        forgetTextMeasures();
        EXPECT_EQ(after, textSize(text, message)) << c.name;
        EXPECT_FALSE(after == before) << c.name;
    }
}

struct PlacementContext {
    const char* name;
    double deviceScale;
    void (*setUp)(cairo_t*, cairo_surface_t*);
};

// The placement of the text on a drawing context, kept or measured afresh on it.
Size placementOn(const PlacementContext& c, const TextParamsBundle& text,
                 const std::string& message, bool fresh) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_surface_set_device_scale(surface, c.deviceScale, c.deviceScale);
    cairo_t* context = cairo_create(surface);
    c.setUp(context, surface);
    installTextFontMap(CAIRO_FONT_TYPE_FT);
    Size size;
    {
        TextLayout layout(context, message, text);
        const PangoRectangle logical =
            fresh ? layout.pixelExtents() : textPlacementExtents(context, layout, text, message);
        size = Size{logical.width, logical.height};
    }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    return size;
}

// A kept placement is given again only on a context that lays the text out alike: after a
// placement on a plain context, each other context gives what a fresh layout on it gives.
TEST_F(DrawMeasure, KeptPlacementsFollowTheDrawingContext) {
    const PlacementContext contexts[] = {
        {"plain", 1.0, [](cairo_t*, cairo_surface_t*) {}},
        {"flipped", 1.0,
         [](cairo_t* context, cairo_surface_t*) {
             cairo_scale(context, 1, -1);
             cairo_translate(context, 0, -64);
         }},
        {"scaled", 1.0,
         [](cairo_t* context, cairo_surface_t*) { cairo_scale(context, 1.37, 1.37); }},
        {"device scale", 0.37, [](cairo_t*, cairo_surface_t*) {}},
        {"device offset", 1.0,
         [](cairo_t*, cairo_surface_t* surface) {
             cairo_surface_set_device_offset(surface, -10.25, 3.5);
         }},
    };
    const TextParamsBundle text = dejaVuText();
    const std::string message = "Hello, placed text";
    int differing = 0;
    for (const PlacementContext& c : contexts) {
        forgetTextMeasures();
        const Size plain = placementOn(contexts[0], text, message, false);
        EXPECT_EQ(placementOn(contexts[0], text, message, false), plain) << c.name;
        const Size kept = placementOn(c, text, message, false);
        const Size fresh = placementOn(c, text, message, true);
        EXPECT_EQ(kept, fresh) << c.name;
        differing += fresh == plain ? 0 : 1;
    }
    // Some contexts lay the text out differently, so a placement kept for one would show.
    EXPECT_GT(differing, 0);

    // And a kept placement follows the record like a measure.
    forgetTextMeasures();
    placementOn(contexts[0], text, message, false);
    TextParamsBundle bigger = text;
    bigger.fontSize = 31;
    EXPECT_EQ(placementOn(contexts[0], bigger, message, false),
              placementOn(contexts[0], bigger, message, true));
}

// The measure on a scratch surface of the project's size, as the steps describe it.
Size measureOnProjectSizedSurface(const TextParamsBundle& text, const std::string& message) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, text.projectSizeX, text.projectSizeY);
    cairo_t* context = cairo_create(surface);
    installTextFontMap(CAIRO_FONT_TYPE_FT);
    PangoLayout* layout = pangoLayoutFromOfxParams(context, message, text);
    PangoAttrList* attributes = layoutAttrListFromOfxParams(text, false);
    pango_layout_set_attributes(layout, attributes);
    pango_cairo_update_layout(context, layout);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    if (attributes) {
        pango_attr_list_unref(attributes);
    }
    g_object_unref(layout);
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    return Size{logical.width, logical.height};
}

TEST_F(DrawMeasure, ScratchSurfaceSizeDoesNotChangeTheMeasure) {
    TextParamsBundle text = dejaVuText();
    text.projectSizeX = 1920;
    text.projectSizeY = 1080;
    text.letterSpace = 0.7;
    text.lineSpacing = 1.5;
    text.attrList = "2 6 size 30720\n3 9 weight bold\n";
    for (const std::string message : {"Hello", "Two\nlines of text", "x"}) {
        EXPECT_EQ(textSize(text, message), measureOnProjectSizedSurface(text, message)) << message;
    }
}

TEST_F(DrawMeasure, AutomaticRoundedRectangleAddsMarginsAndBorder) {
    const TextParamsBundle text = dejaVuText();
    BubbleParamsBundle bubble = roundedBubble();
    bubble.leftExpansion = 10;
    bubble.rightExpansion = 14;
    bubble.topExpansion = 6;
    bubble.bottomExpansion = 8;
    bubble.borderWidth = 3;
    *bubble.tailDeltaLeft = 5;
    const Size inner = textSize(text, "Hello");
    const Size size = finalSize(text, bubble, "Hello");
    EXPECT_EQ(size.width, inner.width + 24 + 6);
    EXPECT_EQ(size.height, inner.height + 14 + 6);
    EXPECT_EQ(*bubble.tailDeltaLeft, 0);
}

TEST_F(DrawMeasure, FixedSizeMeasuresNothing) {
    const TextParamsBundle text = dejaVuText();
    BubbleParamsBundle bubble = roundedBubble();
    bubble.bubbleSizing = 1;
    bubble.bubbleSizeX = 300;
    bubble.bubbleSizeY = 100;
    bubble.enableTail = true;
    *bubble.tailDeltaBottom = 9;
    EXPECT_EQ(finalSize(text, bubble, "Anything at all"), (Size{300, 100}));
    EXPECT_EQ(*bubble.tailDeltaBottom, 9);
}

TEST_F(DrawMeasure, CircleIsTheSquareOfTheLongerSide) {
    const TextParamsBundle text = dejaVuText();
    BubbleParamsBundle bubble = roundedBubble();
    bubble.bubbleShape = 1;
    bubble.bubbleExpansion = 10;
    bubble.borderWidth = 2;
    bubble.leftExpansion = 50;
    bubble.enableTail = true;
    *bubble.tailDeltaTop = 7;
    for (const std::string message : {"A wide line of text", "a\nb\nc\nd\ne"}) {
        const Size inner = textSize(text, message);
        const int side = 10 + 4 + std::max(inner.width, inner.height);
        EXPECT_EQ(finalSize(text, bubble, message), (Size{side, side})) << message;
    }
    EXPECT_EQ(*bubble.tailDeltaTop, 7);
}

struct TailCase {
    int style, side;
    int bottomLeft, bottomRight, topRight, topLeft;
    double yScale;
    int width, height;
    int left, right, bottom, top;
};

TEST(SetTailDelta, RoomForEachTail) {
    const TailCase cases[] = {
        {0, 1, 0, 0, 0, 0, 1.0, 400, 100, 0, 0, 30, 0},  // triangle, bottom right
        {0, 0, 0, 0, 0, 0, 0.5, 400, 100, 0, 0, 15, 0},  // triangle, bottom left, half height
        {0, 2, 0, 0, 0, 0, 1.0, 400, 81, 0, 0, 0, 24},   // triangle, top right
        {0, 3, 0, 0, 0, 0, 1.0, 400, 100, 0, 0, 0, 30},  // triangle, top left
        {0, 9, 0, 0, 0, 0, 1.0, 400, 100, 0, 0, 0, 30},  // other sides count as top
        {1, 3, 0, 0, 0, 25, 1.0, 400, 100, 17, 0, 0, 0}, // wavey, top left
        {1, 3, 0, 0, 0, 80, 1.0, 400, 100, 35, 0, 0, 0}, // radius limited to 50
        {1, 0, 30, 0, 0, 0, 1.0, 400, 100, 21, 0, 0, 0}, // wavey, bottom left
        {1, 1, 0, 40, 0, 0, 1.0, 400, 100, 0, 28, 0, 0}, // wavey, bottom right
        {1, 2, 0, 0, 60, 0, 1.0, 90, 300, 0, 31, 0, 0},  // limited to half the width, 45
        {1, 7, 0, 0, 0, 30, 1.0, 400, 100, 0, 0, 0, 0},  // other sides: nothing
        {2, 0, 30, 0, 0, 0, 1.0, 400, 100, 0, 0, 0, 0},  // other styles: nothing
    };
    for (const TailCase& c : cases) {
        BubbleParamsBundle bubble = roundedBubble();
        bubble.enableTail = true;
        bubble.tailStyle = c.style;
        bubble.tailSide = c.side;
        bubble.tailYScale = c.yScale;
        bubble.bottomLeftRadius = c.bottomLeft;
        bubble.bottomRightRadius = c.bottomRight;
        bubble.topRightRadius = c.topRight;
        bubble.topLeftRadius = c.topLeft;
        *bubble.tailDeltaLeft = *bubble.tailDeltaRight = 99;
        *bubble.tailDeltaBottom = *bubble.tailDeltaTop = 99;
        setTailDelta(c.width, c.height, bubble);
        const std::string name = std::to_string(c.style) + "/" + std::to_string(c.side);
        EXPECT_EQ(*bubble.tailDeltaLeft, c.left) << name;
        EXPECT_EQ(*bubble.tailDeltaRight, c.right) << name;
        EXPECT_EQ(*bubble.tailDeltaBottom, c.bottom) << name;
        EXPECT_EQ(*bubble.tailDeltaTop, c.top) << name;
    }
    BubbleParamsBundle off = roundedBubble();
    *off.tailDeltaTop = 5;
    setTailDelta(400, 100, off);
    EXPECT_EQ(*off.tailDeltaTop, 0);
}

TEST_F(DrawMeasure, TailsEnlargeTheMeasuredBubble) {
    const TextParamsBundle text = dejaVuText();
    const Size inner = textSize(text, "Hello");
    BubbleParamsBundle bubble = roundedBubble();
    bubble.enableTail = true;
    bubble.topExpansion = bubble.bottomExpansion = 20;
    bubble.leftExpansion = bubble.rightExpansion = 30;
    bubble.borderWidth = 2;
    const int innerHeight = inner.height + 40;

    bubble.tailSide = 1;
    const int t = static_cast<int>(innerHeight * 0.3);
    EXPECT_EQ(finalSize(text, bubble, "Hello"), (Size{inner.width + 64, innerHeight + 4 + t}));
    EXPECT_EQ(*bubble.tailDeltaBottom, t);

    bubble.tailStyle = 1;
    bubble.tailSide = 3;
    bubble.topLeftRadius = 20;
    EXPECT_EQ(finalSize(text, bubble, "Hello"), (Size{inner.width + 64 + 14, innerHeight + 4}));
    EXPECT_EQ(*bubble.tailDeltaLeft, 14);
    EXPECT_EQ(*bubble.tailDeltaBottom, 0);
}

OfxRectD rodOf(const TextParamsBundle& text, const BubbleParamsBundle& bubble) {
    OfxRectD rod{-1, -1, -1, -1};
    getTextMessageRod(rod, text, bubble);
    return rod;
}

void expectRect(const OfxRectD& rect, double x1, double y1, double x2, double y2,
                const std::string& name = "") {
    EXPECT_DOUBLE_EQ(rect.x1, x1) << name;
    EXPECT_DOUBLE_EQ(rect.y1, y1) << name;
    EXPECT_DOUBLE_EQ(rect.x2, x2) << name;
    EXPECT_DOUBLE_EQ(rect.y2, y2) << name;
}

TEST_F(DrawMeasure, EmptyMessageHasAnEmptyRectangleUnlessTheWholeMessageSizesTheBubble) {
    BubbleParamsBundle bubble = roundedBubble();
    bubble.positionX = 100;
    bubble.positionY = 500;
    TextParamsBundle text = dejaVuText("");
    expectRect(rodOf(text, bubble), 0, 0, 0, 0);

    text = dejaVuText("Hello");
    text.textReveal = 0.0;
    expectRect(rodOf(text, bubble), 0, 0, 0, 0);

    text.revealTextOnly = true;
    const Size whole = textSize(text, "Hello");
    expectRect(rodOf(text, bubble), 104, 496 - whole.height, 104 + whole.width, 496);

    // Fixed sizing gives the fixed rectangle even for an empty message.
    text = dejaVuText("");
    bubble.bubbleSizing = 1;
    bubble.bubbleSizeX = 30;
    bubble.bubbleSizeY = 10;
    expectRect(rodOf(text, bubble), 104, 486, 134, 496);
}

TEST_F(DrawMeasure, RevealTextOnlySizesTheBubbleForTheWholeMessage) {
    TextParamsBundle text = dejaVuText("Hello wide world");
    BubbleParamsBundle bubble = roundedBubble();
    const OfxRectD whole = rodOf(text, bubble);
    text.textReveal = 0.3;
    text.revealType = 0;
    const OfxRectD partial = rodOf(text, bubble);
    EXPECT_LT(partial.x2 - partial.x1, whole.x2 - whole.x1);
    text.revealTextOnly = true;
    const OfxRectD kept = rodOf(text, bubble);
    expectRect(kept, whole.x1, whole.y1, whole.x2, whole.y2);
}

TEST_F(DrawMeasure, HumanizedTypingMeasuresTheTypedTextAtTheRecordsTime) {
    TextParamsBundle text = dejaVuText("Hello wide world");
    text.enableHumanize = true;
    text.textReveal = 0.1; // not applied under humanized typing
    text.typeWriter.setupTypewriterTable(40, "Hello wide world", 3, 1.0, 1.0, "");
    BubbleParamsBundle bubble = roundedBubble();
    double previousWidth = 0;
    for (double t : {8.0, 20.0, 41.0}) {
        SCOPED_TRACE(t);
        text.time = t;
        const std::string typed = text.typeWriter.getMessageAtFrameTime(t);
        ASSERT_FALSE(typed.empty());
        const OfxRectD expected = rodOf(dejaVuText(typed), bubble);
        const OfxRectD rod = rodOf(text, bubble);
        expectRect(rod, expected.x1, expected.y1, expected.x2, expected.y2);
        EXPECT_EQ(textMessageAtTime(text), typed);
        EXPECT_GT(rod.x2 - rod.x1, previousWidth) << "more is typed later";
        previousWidth = rod.x2 - rod.x1;
    }
}

TEST_F(DrawMeasure, JustificationsPlaceTheRectangleAroundTheAnchor) {
    struct Case {
        int horizontal, vertical;
        double x1, y1, x2, y2;
    };
    // Fixed 301 x 101 at (100, 500): x0 = 104, y0 = 496; odd halves truncate to 150 and 50.
    const Case cases[] = {
        {0, 0, 104, 395, 405, 496}, {1, 0, -46, 395, 254, 496}, {2, 0, -197, 395, 104, 496},
        {0, 1, 104, 446, 405, 546}, {1, 1, -46, 446, 254, 546}, {2, 2, -197, 496, 104, 597},
        {7, 2, 104, 496, 405, 597},
    };
    BubbleParamsBundle bubble = roundedBubble();
    bubble.bubbleSizing = 1;
    bubble.bubbleSizeX = 301;
    bubble.bubbleSizeY = 101;
    bubble.positionX = 100;
    bubble.positionY = 500;
    const TextParamsBundle text = dejaVuText("whatever");
    for (const Case& c : cases) {
        bubble.horizontalJustify = c.horizontal;
        bubble.verticalJustify = c.vertical;
        expectRect(rodOf(text, bubble), c.x1, c.y1, c.x2, c.y2,
                   std::to_string(c.horizontal) + "/" + std::to_string(c.vertical));
    }
    bubble.bubbleSizeX = 300;
    bubble.bubbleSizeY = 100;
    bubble.horizontalJustify = 0;
    bubble.verticalJustify = 0;
    expectRect(rodOf(text, bubble), 104, 396, 404, 496);
}

TEST(RectBoundingBox, UnionIgnoresEmptyRectangles) {
    struct Case {
        OfxRectD a, b, expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, {5, 5, 5, 9}, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, {-1, 3, 2, 10}, {-1, 2, 3, 10}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        OfxRectD a = c.a;
        OfxRectD out{};
        rectBoundingBox(a, c.b, &out);
        expectRect(out, c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2);
    }
    EXPECT_TRUE(rectIsEmpty({1, 0, 1, 5}));
    EXPECT_TRUE(rectIsEmpty({0, 3, 1, 2}));
    EXPECT_FALSE(rectIsEmpty({0, 0, 1, 1}));
}

TEST(HasEnding, SuffixAtTheEnd) {
    EXPECT_TRUE(hasEnding("preset.json", ".json"));
    EXPECT_TRUE(hasEnding("abc", ""));
    EXPECT_FALSE(hasEnding("json", ".json"));
    EXPECT_FALSE(hasEnding("a.jsonx", ".json"));
}

} // namespace
