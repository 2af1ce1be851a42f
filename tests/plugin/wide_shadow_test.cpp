// A drop shadow whose reach is far larger than the render window is drawn from the text drawn
// again over that reach, at whole pixels or on a coarser grid; it matches the shadow of a render
// over the whole text-message rectangle, where the layer holds all of the text at full
// resolution.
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

const Rgba kSourceColour = {0.5f, 0.5f, 0.5f, 1.0f};

struct WideShadowCase {
    const char* name;
    const char* message;
    double fontSize, softness, distance, direction;
    double scale;
    bool stroke;
    // The window in pixels at the render scale; all zero for the project's frame.
    OfxRectI window;
    // Where the window's rows are counted from: the image's origin, or the bottom or top edge
    // of the text-message rectangle.
    enum { Origin, Bottom, Top } anchor;
    // Largest difference of a component, in 8-bit steps.
    int tolerance;
};

class WideShadow : public ::testing::Test {
protected:
    void SetUp() override {
        instance.emplace(host.createInstance(kOfxImageEffectContextGeneral));
        instance->setSourceImage(Image::filled({0, 0, 1920, 1080}, kSourceColour));
        instance->setParam("disableBubble", true);
        instance->setParam("enableDropShadow", true);
        instance->setParam("position", {960.0, 540.0});
        instance->setParam("horizontalJustify", 1);
        instance->setParam("verticalJustify", 1);
    }
    void TearDown() override { instance.reset(); }

    // A window holding every pixel of the full text layer, which is as many pixels as the
    // text-message rectangle has units at any render scale, and more: its layer reaches every
    // edge of the full layer, so its shadow is blurred at full resolution.
    OfxRectI wholeLayer(OfxPointD scale) {
        const OfxRectD r = instance->regionOfDefinition(0.0, scale);
        const int x1 = int(std::floor(r.x1 * scale.x)) - 16;
        const int y1 = int(std::floor(r.y1 * scale.y)) - 16;
        return OfxRectI{x1, y1, x1 + int(std::ceil(r.x2 - r.x1)) + 32,
                        y1 + int(std::ceil(r.y2 - r.y1)) + 32};
    }

    // The same fonts whatever the machine has installed.
    PinnedFontBundle bundle;
    TestHost host{bundle.path()};
    std::optional<Instance> instance;
};

// Layers of 4 to 10 million pixels, of which the window shows a part: the coarse grid (softness
// 300 and more), whole pixels for a sharp shadow far away (softness 4, distance 3000), windows
// inside the text and at its top and bottom edges, render scales 1 and 0.5, stroke and emoji;
// on the coarse grid also small thin text over many lines and a large colour emoji, whose
// anti-aliased and soft edges cover much less than the silhouette does.
TEST_F(WideShadow, MatchesTheShadowBlurredAtFullResolution) {
    // Thin glyphs whose anti-aliased edges are much of their ink.
    std::string paragraph;
    for (int i = 0; i < 100; ++i) {
        paragraph += "wide wide text wide wide text wide wide text wide wide text wide wide text\n";
    }
    // clang-format off
    const WideShadowCase cases[] = {
        {"softness 300, project frame", "Hello", 1500, 300, 200, 300, 1.0, false, {0, 0, 0, 0}, WideShadowCase::Origin, 1},
        {"softness 1000, half scale", "Hello", 1500, 1000, 200, 300, 0.5, false, {0, 0, 0, 0}, WideShadowCase::Origin, 1},
        {"softness 300, window inside the text", "Hello", 2000, 300, 60, 30, 1.0, false, {700, 300, 1300, 800}, WideShadowCase::Origin, 1},
        {"softness 80, emoji, stroke", "Hi \xF0\x9F\x98\x80", 1500, 80, 200, 120, 1.0, true, {0, 0, 0, 0}, WideShadowCase::Origin, 1},
        {"softness 4, distance 3000", "Hello", 2000, 4, 3000, 180, 1.0, false, {0, 0, 0, 0}, WideShadowCase::Origin, 1},
        // Shadows carried in from beyond the layer's top and bottom edges: there are none.
        {"softness 500, moved down, top edge", "Hello", 1500, 500, 200, 270, 1.0, false, {600, -600, 1200, 16}, WideShadowCase::Top, 1},
        {"softness 500, moved up, bottom edge", "Hello", 1500, 500, 200, 90, 1.0, false, {600, -16, 1200, 600}, WideShadowCase::Bottom, 1},
        {"softness 1400, moved up, bottom edge, half scale", "Hello", 1500, 1400, 200, 90, 0.5, false, {300, -16, 600, 300}, WideShadowCase::Bottom, 1},
        // Coarse cells over small text, soft-edged colour glyphs and long paragraphs.
        {"softness 600, long paragraph at font size 40", paragraph.c_str(), 40, 600, 0, 90, 1.0, false, {0, 0, 0, 0}, WideShadowCase::Origin, 1},
        {"softness 700, distance 1500, long paragraph", paragraph.c_str(), 40, 700, 1500, 250, 1.0, false, {0, 0, 0, 0}, WideShadowCase::Origin, 1},
        {"softness 1000, long paragraph, half scale", paragraph.c_str(), 80, 1000, 0, 90, 0.5, false, {0, 0, 0, 0}, WideShadowCase::Origin, 1},
        {"softness 100, colour emoji", "\xF0\x9F\x98\x80 Hi", 2000, 100, 0, 90, 1.0, false, {0, 0, 0, 0}, WideShadowCase::Origin, 1},
        // Thrown beyond the layer: no shadow.
        {"softness 300, distance 100000", "Hello", 1500, 300, 100000, 0, 1.0, false, {0, 0, 0, 0}, WideShadowCase::Origin, 0},
    };
    // clang-format on
    for (const WideShadowCase& c : cases) {
        SCOPED_TRACE(c.name);
        instance->setParam("textMessage", std::string(c.message));
        instance->setParam("fontSize", c.fontSize);
        instance->setParam("dropShadowSoftness", c.softness);
        instance->setParam("dropShadowDistance", c.distance);
        instance->setParam("dropShadowDirection", c.direction);
        instance->setParam("enableTextStroke", c.stroke);
        instance->setParam("textStrokeWidth", 40.0);
        const OfxPointD scale{c.scale, c.scale};
        const Image whole = instance->render(0.0, scale, wholeLayer(scale));
        const OfxRectD r = instance->regionOfDefinition(0.0, scale);
        const int cornerY = c.anchor == WideShadowCase::Origin   ? 0
                            : c.anchor == WideShadowCase::Bottom ? int(std::floor(r.y1 * c.scale))
                                                                 : int(std::ceil(r.y2 * c.scale));
        const OfxRectI window{c.window.x1, cornerY + c.window.y1, c.window.x2,
                              cornerY + c.window.y2};
        const bool projectFrame = c.window.x2 <= c.window.x1;
        const auto render = [&] {
            return projectFrame ? instance->render(0.0, scale)
                                : instance->render(0.0, scale, window);
        };
        const Image part = render();
        instance->setParam("enableDropShadow", false);
        const Image plain = render();
        instance->setParam("enableDropShadow", true);
        // One 8-bit step: the running sums start elsewhere and the coarse grid's blur rounds
        // differently. (A stroke 40 wide at font size 2000 differs by up to 3 steps at a
        // window's edge even when the layer is grown by the shadow's reach: cairo's stroker.)
        const float tolerance = c.tolerance / 255.0f + 1e-6f;
        // Darkened by the shadow.
        const WindowDifference d = compareWithWhole(
            part, whole, plain, kSourceColour, tolerance,
            [](const Rgba& p, const Rgba& q) { return q[0] - p[0] > 2.0f / 255.0f; });
        EXPECT_EQ(d.differing, 0) << "largest difference " << d.worst * 255.0f << " steps";
        if (c.distance < 10000) {
            EXPECT_GT(d.shadowed, 1000);
        } else {
            EXPECT_EQ(d.shadowed, 0);
        }
    }
}

} // namespace
