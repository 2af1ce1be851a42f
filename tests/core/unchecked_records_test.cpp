// Records filled from an unchecked source (the helper's JSON) with values far outside the
// parameter ranges: measuring and drawing stay defined, sizes saturate instead of overflowing.
#include "text_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace textdrawing;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct UncheckedCase {
    const char* name;
    std::function<void(TextParamsBundle&, BubbleParamsBundle&)> apply;
};

const std::vector<UncheckedCase>& uncheckedCases() {
    static const std::vector<UncheckedCase> cases = {
        {"line and letter spacing",
         [](TextParamsBundle& t, BubbleParamsBundle&) {
             t.lineSpacing = 1e12;
             t.letterSpace = -1e12;
         }},
        {"spacing not a number",
         [](TextParamsBundle& t, BubbleParamsBundle&) {
             t.lineSpacing = kInf;
             t.letterSpace = kNaN;
         }},
        {"font size", [](TextParamsBundle& t, BubbleParamsBundle&) { t.fontSize = kNaN; }},
        {"shadow",
         [](TextParamsBundle& t, BubbleParamsBundle&) {
             t.enableDropShadow = true;
             t.dropShadowDirection = kNaN;
             t.dropShadowDistance = 1e300;
             t.dropShadowSoftness = 1e300;
         }},
        {"cursor",
         [](TextParamsBundle& t, BubbleParamsBundle&) {
             t.enableTextCursor = true;
             t.time = 1e300;
             t.cursorBlinkRate = INT_MAX;
             t.cursorCharacterOffset = INT_MIN;
         }},
        {"text offset",
         [](TextParamsBundle& t, BubbleParamsBundle& b) {
             t.textCenterOffsetX = INT_MIN;
             t.textCenterOffsetY = INT_MAX;
             b.leftExpansion = b.topExpansion = INT_MAX;
             b.rightExpansion = b.bottomExpansion = INT_MIN;
             b.borderWidth = INT_MAX;
         }},
        {"expansion and border",
         [](TextParamsBundle&, BubbleParamsBundle& b) {
             b.bubbleExpansion = b.leftExpansion = b.rightExpansion = INT_MAX;
             b.topExpansion = b.bottomExpansion = INT_MAX;
             b.borderWidth = INT_MAX;
         }},
        {"circle",
         [](TextParamsBundle&, BubbleParamsBundle& b) {
             b.bubbleShape = 1;
             b.bubbleExpansion = INT_MAX;
             b.borderWidth = INT_MAX;
         }},
        {"radii",
         [](TextParamsBundle&, BubbleParamsBundle& b) {
             b.topLeftRadius = b.bottomLeftRadius = INT_MIN;
             b.topRightRadius = b.bottomRightRadius = INT_MAX;
         }},
        {"tail scales",
         [](TextParamsBundle&, BubbleParamsBundle& b) {
             b.tailYScale = 1e300;
             b.tailXScale = kNaN;
         }},
    };
    return cases;
}

class UncheckedRecords : public TextDrawingTest {};

TEST_F(UncheckedRecords, MeasureAndDrawStayDefined) {
    const TextParamsBundle baseText = text;
    const BubbleParamsBundle baseBubble = bubble;
    for (const UncheckedCase& c : uncheckedCases()) {
        // Without a tail, then each tail style on each side.
        for (int variant = 0; variant < 9; ++variant) {
            SCOPED_TRACE(std::string(c.name) + ", tail variant " + std::to_string(variant));
            text = baseText;
            bubble = baseBubble;
            bubble.enableTail = variant > 0;
            bubble.tailStyle = variant > 4 ? 1 : 0;
            bubble.tailSide = (variant + 3) % 4;
            c.apply(text, bubble);
            OfxRectD rod{0, 0, 0, 0};
            getTextMessageRod(rod, text, bubble);
            EXPECT_TRUE(std::isfinite(rod.x1) && std::isfinite(rod.x2) && std::isfinite(rod.y1) &&
                        std::isfinite(rod.y2));
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
            cairo_t* cr = cairo_create(surface);
            drawBubble(cr, 64, 64, bubble);
            drawText(cr, 64, 64, "Hi there", text, bubble, true);
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    }
}

} // namespace
