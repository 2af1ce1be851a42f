#pragma once

// Pixel readers and a fixture with DejaVu Sans for the text-drawing tests.

#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"
#include "draw-text.h"
#include "draw.h"
#include "misc-fonts.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace textdrawing {

// Ink box of the pixels whose alpha is above a threshold; x2 and y2 are exclusive.
struct Box {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty() const { return x2 <= x1 || y2 <= y1; }
};

// Pixels of an ARGB32 surface as (a, r, g, b) bytes, premultiplied.
struct Pixel {
    int a, r, g, b;
};

inline Pixel pixelAt(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    uint32_t v;
    std::memcpy(&v, data + y * stride + 4 * x, 4);
    return {int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}

template <typename Keep> Box inkBox(cairo_surface_t* surface, Keep keep) {
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    Box box{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (keep(pixelAt(surface, x, y))) {
                box.x1 = std::min(box.x1, x);
                box.y1 = std::min(box.y1, y);
                box.x2 = std::max(box.x2, x + 1);
                box.y2 = std::max(box.y2, y + 1);
            }
        }
    }
    return box;
}

inline Box inkBox(cairo_surface_t* surface) {
    return inkBox(surface, [](const Pixel& p) { return p.a > 0; });
}

// Records set up for DejaVu Sans 40 px in opaque red, over the sorted family list.
class TextDrawingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const FontFamilyList list = listSortedFontFamilies();
        families = list.families;
        familyCount = list.count;
    }

    void SetUp() override {
        const int dejaVu = fontFamilyNameToIndex(families, familyCount, "DejaVu Sans");
        ASSERT_STREQ(pango_font_family_get_name(families[dejaVu]), "DejaVu Sans");
        text.fontFamilies = families;
        text.fontFamilyCount = familyCount;
        text.fontFamily = dejaVu;
        text.fontSize = 40;
        text.textColorR = 1.0;
        text.textColorA = 1.0;
        text.projectSizeX = 400;
        text.projectSizeY = 400;
        bubble = BubbleParamsBundle{};
        createTailDeltaCells(bubble);
        bubble.projectSizeX = 400;
        bubble.projectSizeY = 400;
    }

    // Draws on a new W x H surface; flipped draws through a vertically flipped context.
    cairo_surface_t* draw(const std::string& message, int w, int h, bool flipped = false) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(surface);
        if (flipped) {
            cairo_scale(cr, 1.0, -1.0);
            cairo_translate(cr, 0.0, -h);
        }
        drawText(cr, w, h, message, text, bubble, !flipped);
        cairo_destroy(cr);
        return surface;
    }

    // Logical size of the message in the record's font, without attributes.
    void layoutSize(const std::string& message, int* w, int* h) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        PangoLayout* layout = pangoLayoutFromOfxParams(cr, message, text);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        *w = logical.width;
        *h = logical.height;
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    // Ink box of the message drawn with its layout corner at (0, 0).
    Box inkAtOrigin(const std::string& message, int w, int h) {
        BubbleParamsBundle saved = bubble;
        bubble = BubbleParamsBundle{};
        createTailDeltaCells(bubble);
        const int ox = text.textCenterOffsetX, oy = text.textCenterOffsetY;
        text.textCenterOffsetX = text.textCenterOffsetY = 0;
        cairo_surface_t* surface = draw(message, w, h);
        Box box = inkBox(surface);
        cairo_surface_destroy(surface);
        bubble = saved;
        text.textCenterOffsetX = ox;
        text.textCenterOffsetY = oy;
        return box;
    }

    static inline PangoFontFamily** families = nullptr;
    static inline int familyCount = 0;
    TextParamsBundle text;
    BubbleParamsBundle bubble;
};

} // namespace textdrawing
