#include "draw-measure.h"
#include "draw-text.h"
#include "draw_test_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct DrawSetup {
    TextParamsBundle text;
    BubbleParamsBundle bubble;
    std::string message;
    bool flipped = false;
    double deviceScale = 1.0;
};

struct DrawChange {
    const char* name;
    void (*change)(DrawSetup&);
};

class DrawnLayout : public DejaVuText {
protected:
    static constexpr int kWidth = 260, kHeight = 1800;

    static DrawSetup baseSetup(const std::string& message) {
        DrawSetup setup;
        setup.text = dejaVuText(message);
        setup.text.textColorR = 0.2;
        setup.text.enableDropShadow = true;
        setup.text.dropShadowDistance = 4;
        setup.text.dropShadowDirection = -45;
        setup.text.dropShadowSoftness = 3;
        setup.text.dropShadowColorA = 0.8;
        setup.text.attrList = "0 3 foreground #00ff00\n";
        setup.bubble = BubbleParamsBundle{};
        setup.message = message;
        return setup;
    }

    // The bytes of the message drawn on a fresh layer.
    static std::vector<unsigned char> drawn(DrawSetup setup) {
        createTailDeltaCells(setup.bubble);
        const int w = static_cast<int>(kWidth * setup.deviceScale);
        const int h = static_cast<int>(kHeight * setup.deviceScale);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_surface_set_device_scale(surface, setup.deviceScale, setup.deviceScale);
        cairo_t* context = cairo_create(surface);
        if (setup.flipped) {
            cairo_scale(context, 1.0, -1.0);
            cairo_translate(context, 0.0, -kHeight);
        }
        drawText(context, kWidth, kHeight, setup.message, setup.text, setup.bubble, !setup.flipped);
        cairo_destroy(context);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        std::vector<unsigned char> bytes(
            data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * h);
        cairo_surface_destroy(surface);
        return bytes;
    }
};

// A draw right after another one reuses what it can of it, and gives exactly what a draw from
// scratch gives: for the same record, and after each change of what the layout, its placement,
// its source or the context depend on.
TEST_F(DrawnLayout, DrawingAgainGivesWhatAFreshDrawGives) {
    const DrawChange changes[] = {
        {"nothing", [](DrawSetup&) {}},
        {"message", [](DrawSetup& s) { s.message += " again"; }},
        {"text colour", [](DrawSetup& s) { s.text.textColorG = 1.0; }},
        {"gradient",
         [](DrawSetup& s) {
             s.text.enableTextGradient = true;
             s.text.gradTextEndXPosition = 100;
             s.text.gradTextColorMidpoint = 0.5;
             s.text.gradTextStartColorB = s.text.gradTextStartColorA = 1.0;
             s.text.gradTextEndColorG = s.text.gradTextEndColorA = 1.0;
         }},
        {"font size", [](DrawSetup& s) { s.text.fontSize = 23; }},
        {"letter spacing", [](DrawSetup& s) { s.text.letterSpace = 2; }},
        {"underline", [](DrawSetup& s) { s.text.underline = 1; }},
        {"coloured range", [](DrawSetup& s) { s.text.attrList = "0 3 foreground #0000ff\n"; }},
        {"pre-colour copy", [](DrawSetup& s) { s.text.preColorPass = true; }},
        {"stroke",
         [](DrawSetup& s) {
             s.text.enableTextStroke = true;
             s.text.strokeWidth = 3;
             s.text.strokeA = 1.0;
         }},
        {"cursor",
         [](DrawSetup& s) {
             s.text.enableTextCursor = true;
             s.text.cursorWidth = 3;
             s.text.cursorColorA = 1.0;
         }},
        {"shadow off", [](DrawSetup& s) { s.text.enableDropShadow = false; }},
        {"text offset", [](DrawSetup& s) { s.text.textCenterOffsetX = 7; }},
        {"bubble margin", [](DrawSetup& s) { s.bubble.leftExpansion = 9; }},
        {"flipped context", [](DrawSetup& s) { s.flipped = true; }},
        {"device scale", [](DrawSetup& s) { s.deviceScale = 0.5; }},
    };
    // A short message is one layout; one of many lines is one layout per line.
    std::string manyLines;
    for (int i = 0; i < 70; ++i) {
        manyLines += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
    }
    for (const std::string& message : {std::string("Hello\nworld"), manyLines}) {
        const DrawSetup base = baseSetup(message);
        for (const DrawChange& c : changes) {
            DrawSetup changed = base;
            c.change(changed);
            forgetTextMeasures();
            const std::vector<unsigned char> first = drawn(base);
            const std::vector<unsigned char> again = drawn(changed);
            forgetTextMeasures();
            const std::vector<unsigned char> fresh = drawn(changed);
            EXPECT_TRUE(again == fresh) << c.name << ", " << message.size() << " bytes";
            if (c.change != changes[0].change) {
                EXPECT_FALSE(first == fresh) << c.name << " changes nothing drawn";
            }
        }
    }
}

} // namespace
