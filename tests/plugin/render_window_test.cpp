// Layers drawn only over the render window give the pixels of layers drawn over the whole
// text-message rectangle, and a message larger than a cairo surface can be is still drawn.
#include "PinnedFontBundle.h"
#include "TestHost.h"
#include "window_comparison.h"

#include "ofxImageEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

using namespace ofxtest;

namespace {

const Rgba kSourceColour = {0.2f, 0.4f, 0.6f, 1.0f};

class RenderWindow : public ::testing::Test {
protected:
    void SetUp() override {
        instance.emplace(host.createInstance(kOfxImageEffectContextGeneral));
        instance->setSourceImage(Image::filled({0, 0, 1920, 1080}, kSourceColour));
        instance->setParam("fontSize", 60.0);
        instance->setParam("bubbleExpansion", 30);
        instance->setParam("textMessage",
                           std::string("Running off the edge of the frame\n"
                                       "with a shadow \xF0\x9F\x98\x80 and a stroke\n"
                                       "over three lines"));
        instance->setParam("enableDropShadow", true);
        instance->setParam("dropShadowDistance", 14.0);
        instance->setParam("dropShadowDirection", 300.0);
        instance->setParam("dropShadowSoftness", 7.0);
        instance->setParam("enableTextStroke", true);
    }
    void TearDown() override { instance.reset(); }

    // A window holding the whole text-message rectangle at the render scale, and more.
    OfxRectI wholeRectangle(OfxPointD scale) {
        const OfxRectD r = instance->regionOfDefinition(0.0, scale);
        return OfxRectI{int(std::floor(r.x1 * scale.x)) - 16, int(std::floor(r.y1 * scale.y)) - 16,
                        int(std::ceil(r.x2 * scale.x)) + 16, int(std::ceil(r.y2 * scale.y)) + 16};
    }

    // The same fonts whatever the machine has installed.
    PinnedFontBundle bundle;
    TestHost host{bundle.path()};
    std::optional<Instance> instance;
};

struct Shadow {
    double direction, distance, softness;
};

struct WindowCase {
    const char* name;
    OfxPointD scale;
    int position[2];
    int horizontalJustify;
    // The window, in pixels at the render scale; all zero for the project's frame.
    OfxRectI window;
    Shadow shadow;
    bool stroke;
    // The pre-colour pass and brightening on.
    bool linearAndBrightened = false;
};

// Every pixel of the window is the pixel a render over the whole rectangle gives there, also
// where the shadow carries ink from text outside the window across its edge.
TEST_F(RenderWindow, LayersInsideTheWindowMatchTheWholeLayers) {
    const OfxPointD full{1.0, 1.0}, half{0.5, 0.5};
    const OfxRectI frame{0, 0, 0, 0};
    const OfxRectI inside{900, 520, 1010, 580}, insideAtHalf{455, 262, 503, 290};
    // Off the right and top edges: position (1500, 900), left-justified. Off the left and bottom
    // edges: (100, 30), right-justified. Off the top alone: (700, 1060); the bottom: (700, 20).
    const WindowCase cases[] = {
        {"right and top, shadow within its blur", full, {1500, 900}, 0, frame, {300, 14, 7}, true},
        {"right and top, thrown far left", full, {1500, 900}, 0, frame, {180, 150, 2}, true},
        {"right and top, thrown far up-left", full, {1500, 900}, 0, frame, {135, 150, 2}, false},
        {"right and top, thrown down-left", full, {1500, 900}, 0, frame, {225, 60, 10}, false},
        {"left and bottom, shadow within its blur", full, {100, 30}, 2, frame, {300, 14, 7}, true},
        {"left and bottom, thrown far right", full, {100, 30}, 2, frame, {0, 150, 2}, true},
        {"left and bottom, thrown far down-right", full, {100, 30}, 2, frame, {315, 150, 2}, false},
        {"left and bottom, thrown up-right", full, {100, 30}, 2, frame, {45, 40, 3}, true},
        {"top, thrown far down-right", full, {700, 1060}, 0, frame, {300, 150, 2}, true},
        {"top, thrown far down", full, {700, 1060}, 0, frame, {270, 150, 2}, false},
        {"bottom, thrown far up", full, {700, 20}, 0, frame, {90, 150, 2}, false},
        {"bottom, thrown far up-left", full, {700, 20}, 0, frame, {120, 150, 2}, true},
        {"inside the text, no offset", full, {700, 500}, 0, inside, {0, 0, 7}, true},
        {"inside the text, within its blur", full, {700, 500}, 0, inside, {300, 14, 7}, true},
        {"inside the text, thrown far up-right", full, {700, 500}, 0, inside, {45, 150, 2}, true},
        {"inside the text, thrown down-left", full, {700, 500}, 0, inside, {225, 40, 2}, false},
        {"half scale, right, within its blur", half, {1500, 900}, 0, frame, {300, 14, 7}, true},
        {"half scale, right, thrown far left", half, {1500, 900}, 0, frame, {180, 150, 2}, false},
        {"half scale, left, thrown far right", half, {100, 30}, 2, frame, {0, 150, 2}, true},
        {"half scale, top, thrown far down", half, {700, 1060}, 0, frame, {270, 150, 2}, true},
        {"half scale, bottom, thrown far up", half, {700, 20}, 0, frame, {90, 150, 2}, false},
        {"half scale, inside, within its blur",
         half,
         {700, 500},
         0,
         insideAtHalf,
         {300, 14, 7},
         true},
        {"half scale, inside, thrown far up-left",
         half,
         {700, 500},
         0,
         insideAtHalf,
         {135, 150, 2},
         true},
        {"half scale, inside, thrown down-right",
         half,
         {700, 500},
         0,
         insideAtHalf,
         {315, 40, 2},
         false},
        {"linear output, brightened, right, within its blur",
         full,
         {1500, 900},
         0,
         frame,
         {300, 14, 7},
         true,
         true},
        {"linear output, brightened, right, thrown far left",
         full,
         {1500, 900},
         0,
         frame,
         {180, 150, 2},
         true,
         true},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        instance->setParam("position", {double(c.position[0]), double(c.position[1])});
        instance->setParam("horizontalJustify", c.horizontalJustify);
        instance->setParam("verticalJustify", 1);
        instance->setParam("dropShadowDirection", c.shadow.direction);
        instance->setParam("dropShadowDistance", c.shadow.distance);
        instance->setParam("dropShadowSoftness", c.shadow.softness);
        instance->setParam("enableTextStroke", c.stroke);
        instance->setParam("outputAsLinear", c.linearAndBrightened);
        instance->setParam("brightnessRGB", c.linearAndBrightened ? ParamValue({1.5, 1.0, 2.0})
                                                                  : ParamValue({1.0, 1.0, 1.0}));
        const Image whole = instance->render(0.0, c.scale, wholeRectangle(c.scale));
        const bool projectFrame = c.window.x2 <= c.window.x1;
        const auto renderPart = [&] {
            return projectFrame ? instance->render(0.0, c.scale)
                                : instance->render(0.0, c.scale, c.window);
        };
        const Image part = renderPart();
        instance->setParam("enableDropShadow", false);
        const Image unshadowed = renderPart();
        instance->setParam("enableDropShadow", true);
        // The blur's running sums start at the window's edge instead of the layer's: float
        // rounding that may move a layer's 8-bit component by one step.
        const float step = 1.0f / 255.0f + 1e-6f;
        const WindowDifference d = compareWithWhole(
            part, whole, unshadowed, kSourceColour, step,
            [](const Rgba& p, const Rgba& q) { return std::fabs(p[2] - q[2]) > 0.1f; });
        EXPECT_EQ(d.differing, 0) << "largest difference " << d.worst;
        // The case shows a shadow in the window.
        EXPECT_GT(d.shadowed, 0);
    }
}

// A run of colour emoji larger than the size they are drawn scaled from, whose last emoji lies
// beyond the frame: the frame shows the emoji on screen as a render over the whole rectangle
// does, and, without a bubble, as the on-screen emoji alone do.
TEST_F(RenderWindow, LargeEmojiRunsLeavingTheFrameDrawTheirOnScreenEmoji) {
    const std::string e = "\xF0\x9F\x98\x80";
    struct EmojiCase {
        const char* name;
        std::string message, alone; // alone empty: not compared with the emoji alone
        double fontSize;
        OfxPointD scale;
        bool bubble, shadow;
        std::string attrList, aloneAttrList;
    };
    const OfxPointD full{1.0, 1.0}, half{0.5, 0.5};
    const EmojiCase cases[] = {
        {"two emoji at 1500", e + e, e, 1500, full, false, false, "", ""},
        {"three emoji at 1500", e + e + e, e, 1500, full, false, false, "", ""},
        {"two emoji at 3000, half scale", e + e, e, 3000, half, false, false, "", ""},
        {"two emoji at 1500 with their shadow", e + e, "", 1500, full, false, true, "", ""},
        {"four emoji at 1000 on the bubble", e + e + e + e, "", 1000, full, true, false, "", ""},
        {"two emoji at 1500 by the attribute list", e + e, e, 48, full, false, false,
         "0 8 size 1536000", "0 4 size 1536000"},
    };
    instance->setParam("enableTextStroke", false);
    instance->setParam("position", {100.0, 540.0});
    instance->setParam("horizontalJustify", 0);
    instance->setParam("verticalJustify", 1);
    for (const EmojiCase& c : cases) {
        SCOPED_TRACE(c.name);
        instance->setParam("fontSize", c.fontSize);
        instance->setParam("disableBubble", !c.bubble);
        instance->setParam("enableDropShadow", c.shadow);
        instance->setParam("textMessage", c.alone);
        instance->setParam("attrList", c.aloneAttrList);
        const Image alone = instance->render(0.0, c.scale);
        instance->setParam("textMessage", c.message);
        instance->setParam("attrList", c.attrList);
        const Image whole = instance->render(0.0, c.scale, wholeRectangle(c.scale));
        const Image frame = instance->render(0.0, c.scale);
        // The emoji's yellow.
        const auto emoji = [](const Rgba& p, const Rgba&) { return p[0] - p[2] > 0.5f; };
        // The scaled emoji filtered from another window origin: up to two steps apart.
        const float steps = 2.0f / 255.0f + 1e-6f;
        const WindowDifference d =
            compareWithWhole(frame, whole, frame, kSourceColour, steps, emoji);
        EXPECT_EQ(d.differing, 0) << "largest difference " << d.worst * 255.0f << " steps";
        EXPECT_GT(d.shadowed, 100000) << "the emoji on screen are drawn";
        if (!c.alone.empty()) {
            const WindowDifference a =
                compareWithWhole(frame, alone, frame, kSourceColour, 0.0f, emoji);
            EXPECT_EQ(a.differing, 0) << "largest difference " << a.worst * 255.0f << " steps";
        }
    }
}

bool dark(const Rgba& p) {
    return p[3] > 0.5f && p[0] < 0.1f && p[1] < 0.1f && p[2] < 0.1f;
}

// A line far wider than a cairo surface can be draws the characters that are on screen.
TEST_F(RenderWindow, LineWiderThanASurfaceDrawsItsOnScreenCharacters) {
    std::string line;
    for (int i = 0; i < 500; ++i) {
        line += "abcdefghij";
    }
    instance->setParam("textMessage", line);
    instance->setParam("fontSize", 48.0);
    instance->setParam("enableTextStroke", false);
    instance->setParam("position", {960.0, 540.0});
    instance->setParam("horizontalJustify", 1);
    instance->setParam("verticalJustify", 1);
    const OfxRectD rod = instance->regionOfDefinition(0.0);
    ASSERT_GT(rod.x2 - rod.x1, 40000.0);
    ASSERT_LT(rod.x1, 0.0);
    ASSERT_GT(rod.x2, 1920.0);

    const Image out = instance->render(0.0);
    // Dark letters in every tenth of the frame's width, on the bubble's white.
    const int y1 = std::max(0, int(rod.y1)), y2 = std::min(1080, int(rod.y2));
    for (int part = 0; part < 10; ++part) {
        int letters = 0, white = 0;
        for (int y = y1; y < y2; ++y) {
            for (int x = part * 192; x < (part + 1) * 192; ++x) {
                const Rgba p = out.pixel(x, y);
                letters += dark(p) ? 1 : 0;
                white += p[0] > 0.99f && p[1] > 0.99f && p[2] > 0.99f ? 1 : 0;
            }
        }
        EXPECT_GT(letters, 200) << "tenth " << part;
        EXPECT_GT(white, 200) << "tenth " << part;
    }
}

// Lines whose heights add up beyond the int range in Pango units (2^31 / 1024 pixels) lay out,
// measure and draw: the bubble's lower edge, the last line and the cursor land in the frame.
TEST_F(RenderWindow, MessageTallerThanPangoUnitsDrawsItsOnScreenPart) {
    struct TallCase {
        const char* name;
        int lines;
        int verticalJustify;
        double positionY;
        // A row of the frame that the bubble crosses, away from its edge.
        int bubbleRow;
        double lineSpacing = 10000.0;
    };
    // Lines of letters and an emoji, 100 pixels high and 10000 apart; the line reveal shows 70 %
    // of them. 980 lines, about 9.9 million pixels, reach past 2^23, where cairo's 24.8 fixed-point
    // coordinates wrap to the other sign.
    const TallCase cases[] = {
        {"beyond int Pango units, lower edge in the frame", 400, 2, 300.0, 1079},
        {"beyond int Pango units, spacing off the fixed-point grid", 400, 2, 300.0, 1079, 9999.3},
        {"beyond cairo's fixed point, lower edge in the frame", 1400, 2, 300.0, 1079},
        {"beyond cairo's fixed point, upper edge in the frame", 1400, 0, 800.0, 0},
    };
    for (const TallCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = "ab\xF0\x9F\x98\x80";
        std::string message = line;
        for (int i = 1; i < c.lines; ++i) {
            message += "\n" + line;
        }
        instance->setParam("textMessage", message);
        instance->setParam("fontSize", 100.0);
        instance->setParam("lineSpacing", c.lineSpacing);
        instance->setParam("enableTextStroke", false);
        instance->setParam("revealType", 2);
        instance->setParam("textReveal", 0.7);
        instance->setParam("enableTextCursor", true);
        instance->setParam("cursorWidth", 12);
        instance->setParam("position", {700.0, c.positionY});
        instance->setParam("verticalJustify", c.verticalJustify);
        const OfxRectD rod = instance->regionOfDefinition(0.0);
        ASSERT_GT(rod.y2 - rod.y1, 0.7 * c.lines * 10000.0);

        const Image out = instance->render(0.0);
        int letters = 0, emoji = 0, white = 0, source = 0;
        for (int y = 0; y < 1080; ++y) {
            for (int x = 0; x < 1920; ++x) {
                const Rgba p = out.pixel(x, y);
                letters += dark(p) ? 1 : 0;
                emoji += p[0] - p[2] > 0.3f ? 1 : 0;
                white += p[0] > 0.99f && p[1] > 0.99f && p[2] > 0.99f ? 1 : 0;
                source += std::fabs(p[2] - kSourceColour[2]) < 0.01f ? 1 : 0;
            }
        }
        EXPECT_GT(letters, 500);
        EXPECT_GT(emoji, 500);
        EXPECT_GT(white, 20000);
        EXPECT_GT(source, 200000);
        // In the bubble's margin left of the text.
        const Rgba inside = out.pixel(714, c.bubbleRow);
        EXPECT_GT(inside[0], 0.99f);
        EXPECT_GT(inside[2], 0.99f);
    }
}

} // namespace
