#include "draw-layout.h"
#include "draw-measure.h"
#include "layer-surface.h"
#include "text-layout.h"
#include "text_test_support.h"

#include <dlfcn.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

// Bytes that Pango's layouts count with g_utf8_strlen: this definition stands in for glib's in
// this program and hands each call on.
namespace {
std::atomic<long long> countedBytes{0};
}

extern "C" glong g_utf8_strlen(const gchar* p, gssize max) {
    using Strlen = glong (*)(const gchar*, gssize);
    static const Strlen next = reinterpret_cast<Strlen>(dlsym(RTLD_NEXT, "g_utf8_strlen"));
    const glong characters = next(p, max);
    countedBytes += max >= 0 ? max : static_cast<long long>(std::strlen(p));
    return characters;
}

namespace {

using textdrawing::TextDrawingTest;

std::string numberedLines(int count) {
    std::string message;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            message += i % 9 == 0 ? "\r\n" : "\n";
        }
        if (i % 7 != 0) {
            message += "line " + std::to_string(i) + (i % 5 == 0 ? " 😀 wide wide" : "");
        }
    }
    return message;
}

class ManyParagraphsTest : public TextDrawingTest {
protected:
    void TearDown() override { unsetenv(kParagraphLayoutsVariable); }

    // The drawn pixels, with one layout for the whole message or not.
    std::vector<unsigned char> pixels(const std::string& message, bool oneLayout, int* w, int* h) {
        if (oneLayout) {
            setenv(kParagraphLayoutsVariable, "0", 1);
        } else {
            unsetenv(kParagraphLayoutsVariable);
        }
        getFinalHeightWidth(text, bubble, message, w, h);
        cairo_surface_t* surface = draw(message, *w, *h, true);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        std::vector<unsigned char> bytes(data, data + cairo_image_surface_get_stride(surface) * *h);
        cairo_surface_destroy(surface);
        return bytes;
    }
};

TEST_F(ManyParagraphsTest, MeasuringAndDrawingCountEachCharacterABoundedNumberOfTimes) {
    text.fontSize = 4;
    text.enableTextCursor = true;
    text.cursorCharacterOffset = 10;
    for (int lines : {1000, 4000}) {
        const std::string message = numberedLines(lines);
        countedBytes = 0;
        int w = 0, h = 0;
        getTextHeightWidth(text, message, &w, &h, CAIRO_FONT_TYPE_FT);
        cairo_surface_destroy(draw(message, 64, 64));
        EXPECT_LT(countedBytes.load(), 20LL * static_cast<long long>(message.size()))
            << lines << " lines";
    }
}

TEST_F(ManyParagraphsTest, SizesAndPixelsAreThoseOfOneLayout) {
    text.fontSize = 9;
    const std::string plain = numberedLines(90);
    const std::string ending = "\n\n" + numberedLines(70) + "\n";
    // Kept as one layout: a right-to-left paragraph, a line separator inside a paragraph.
    const std::string hebrew = plain + "\n\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12\n34";
    // Ranges that start on a line break, end on one, or start a line.
    std::string atBreaks;
    for (std::size_t at = plain.find('\n', 100), n = 0; at != std::string::npos && n < 6;
         at = plain.find('\n', at + 40), ++n) {
        const std::string a = std::to_string(at), b = std::to_string(at + 1);
        atBreaks += (n % 2 ? a + " " + b + " size 30720\n"
                           : b + " " + std::to_string(at + 3) + " weight bold\n") +
                    std::to_string(at - 5) + " " + a + " strikethrough true\n";
    }
    const std::string separator = "a\xE2\x80\xA8"
                                  "b" +
                                  plain;
    const struct {
        const char* name;
        int alignment;
        double lineSpacing;
        double letterSpace;
        bool shadowStrokeCursor;
        const char* attrList;
        const std::string* message;
    } cases[] = {
        {"left", 0, 0.0, 0.0, false, "", &plain},
        {"centre", 1, 0.0, 0.0, false, "", &plain},
        {"right", 2, 0.0, 0.0, false, "", &plain},
        {"centre, spacing 3", 1, 3.0, 0.0, false, "", &ending},
        {"right, spacing 1.3", 2, 1.3, 0.0, false, "", &ending},
        {"centre, spacing -2, effects", 1, -2.0, 0.0, true, "", &plain},
        {"right, letter spacing 0.7, effects", 2, 0.0, 0.7, true, "", &plain},
        {"centre, attributes across lines", 1, 0.0, 0.0, true,
         "0 30 weight bold\n40 200 foreground #ff0000\n100 101 size 20480\n"
         "300 4294967295 style italic",
         &plain},
        {"ranges at line breaks", 1, 0.0, 0.0, true, atBreaks.c_str(), &plain},
        {"right-to-left paragraph", 0, 0.0, 0.0, true, "", &hebrew},
        {"line separator", 1, 0.0, 0.0, false, "", &separator},
        {"left, attributes on empty lines", 0, 2.0, 0.0, false,
         "0 2 size 30720\n2 3 rise 4096\n61 62 absolute-line-height 20480\n70 71 line-height "
         "1.5\n400 420 underline single",
         &ending},
    };
    for (const auto& c : cases) {
        text.alignment = c.alignment;
        text.lineSpacing = c.lineSpacing;
        text.letterSpace = c.letterSpace;
        text.enableDropShadow = text.enableTextStroke = text.enableTextCursor =
            c.shadowStrokeCursor;
        text.cursorCharacterOffset = 33;
        text.attrList = c.attrList;
        if (*c.attrList) {
            PangoAttrList* parsed = pango_attr_list_from_string(c.attrList);
            ASSERT_NE(parsed, nullptr) << c.name;
            pango_attr_list_unref(parsed);
        }
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        const std::vector<unsigned char> whole = pixels(*c.message, true, &w1, &h1);
        const std::vector<unsigned char> split = pixels(*c.message, false, &w2, &h2);
        EXPECT_EQ(w1, w2) << c.name;
        EXPECT_EQ(h1, h2) << c.name;
        EXPECT_TRUE(whole == split) << c.name;
        EXPECT_NE(std::count(whole.begin(), whole.end(), 0), static_cast<long>(whole.size()))
            << c.name;
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(scratch);
        TextLayout layout(cr, *c.message, text);
        layout.pixelExtents();
        const bool oneLayout = c.message == &hebrew || c.message == &separator;
        EXPECT_EQ(layout.layoutCount() == 1, oneLayout) << c.name;
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
    }
}

// Lines "café N": the é takes bytes 3 and 4 of each line; lines 0 to 9 are 8 bytes apart,
// the next ones 9.
std::string cafeLines(int count) {
    std::string message;
    for (int i = 0; i < count; ++i) {
        message += (i > 0 ? "\n" : "") + std::string("caf\xC3\xA9 ") + std::to_string(i);
    }
    return message;
}

// Attribute values Pango cannot draw: an overline of none and a baseline shift under a pixel
// that names no shift (Pango aborts on those) draw as left out, size-like values beyond the
// font-size range as the range's limits; in one layout or many, without a message from Pango.
TEST_F(ManyParagraphsTest, AttributesPangoCannotDrawAreLeftOutOrLimited) {
    text.fontSize = 12;
    const std::string shortMessage = "ab cd", lines = cafeLines(70);
    const struct {
        const std::string* message;
        const char* attrList;
        const char* drawnAs;
    } cases[] = {
        {&shortMessage, "0 1 overline none", ""},
        {&shortMessage, "0 1 overline none\n3 5 overline single", "3 5 overline single"},
        {&lines, "0 1 overline none\n10 400 overline none\n20 30 weight bold", "20 30 weight bold"},
        {&shortMessage, "0 2 baseline-shift 500\n3 5 baseline-shift 1024", ""},
        {&lines, "10 400 baseline-shift 3\n20 30 baseline-shift superscript",
         "20 30 baseline-shift superscript"},
        {&shortMessage, "0 2 scale 1e30\n3 5 size -2147483648", "0 2 scale 6.5535\n3 5 size 768"},
        {&shortMessage, "1 3 rise 2147483647", "1 3 rise 10240000"},
        {&lines, "0 3 letter-spacing 2147483647\n20 30 line-height 1e30",
         "0 3 letter-spacing 10240000\n20 30 line-height 6.5535"},
        {&lines, "10 400 baseline-shift -2147483648\n500 501 absolute-line-height 2147483647",
         "10 400 baseline-shift -10240000\n500 501 absolute-line-height 10240000"},
    };
    for (const auto& c : cases) {
        for (const bool oneLayout : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.attrList << (oneLayout ? ", one layout" : ""));
            int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
            testing::internal::CaptureStderr();
            text.attrList = c.attrList;
            const std::vector<unsigned char> drawn = pixels(*c.message, oneLayout, &w1, &h1);
            text.attrList = c.drawnAs;
            const std::vector<unsigned char> expected = pixels(*c.message, oneLayout, &w2, &h2);
            const std::string printed = testing::internal::GetCapturedStderr();
            EXPECT_EQ(printed, "");
            EXPECT_EQ(w1, w2);
            EXPECT_EQ(h1, h2);
            EXPECT_TRUE(drawn == expected);
        }
    }
}

// A range that starts or ends inside a character covers that character, as one layout applies
// it: every layout is given offsets on character boundaries, and the frame and its measured
// size are those of the range widened to whole characters, with one layout or one per line.
TEST_F(ManyParagraphsTest, RangesInsideCharactersCoverTheWholeCharacters) {
    text.fontSize = 9;
    const std::string message = cafeLines(70);
    const struct {
        const char* attrList;
        const char* widened;
    } cases[] = {
        {"4 84 style oblique", "3 85 style oblique"},
        {"4 84 letter-spacing 2048\n12 93 underline single\n102 561 size 12288",
         "3 85 letter-spacing 2048\n11 94 underline single\n101 562 size 12288"},
    };
    for (const auto& c : cases) {
        text.attrList = c.widened;
        int w = 0, h = 0;
        const std::vector<unsigned char> expected = pixels(message, true, &w, &h);
        text.attrList = c.attrList;
        for (const bool oneLayout : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.attrList << (oneLayout ? ", one layout" : ""));
            int w2 = 0, h2 = 0;
            const std::vector<unsigned char> drawn = pixels(message, oneLayout, &w2, &h2);
            EXPECT_EQ(w2, w);
            EXPECT_EQ(h2, h);
            EXPECT_TRUE(drawn == expected);

            cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
            cairo_t* cr = cairo_create(scratch);
            TextLayout layout(cr, message, text);
            EXPECT_EQ(layout.layoutCount() == 1, oneLayout);
            PangoAttrList* list = layoutAttrListFromOfxParams(text, false);
            layout.setAttributes(list);
            pango_attr_list_unref(list);
            layout.prepareDrawing();
            int ranges = 0;
            layout.forEachLayout(cr, 0.0, 0.0, [&ranges](PangoLayout* part, double, double) {
                const char* held = pango_layout_get_text(part);
                const guint length = static_cast<guint>(std::strlen(held));
                const auto onBoundary = [&](guint index) {
                    return index >= length || (held[index] & 0xC0) != 0x80;
                };
                GSList* all = pango_attr_list_get_attributes(pango_layout_get_attributes(part));
                for (GSList* item = all; item; item = item->next) {
                    auto* attribute = static_cast<PangoAttribute*>(item->data);
                    EXPECT_TRUE(onBoundary(attribute->start_index)) << attribute->start_index;
                    EXPECT_TRUE(onBoundary(attribute->end_index)) << attribute->end_index;
                    ++ranges;
                    pango_attribute_destroy(attribute);
                }
                g_slist_free(all);
            });
            EXPECT_GT(ranges, 0);
            cairo_destroy(cr);
            cairo_surface_destroy(scratch);
        }
    }
}

// The text as Render draws it on a part of the full layer: clipped to the W x H user area and
// flipped, at the device scale (the vertical one changed by the fraction verticalChange), with
// the drop shadow drawn as for a wide one or not. Pixels row by row, window.width * 4 bytes each.
std::vector<unsigned char> drawnOnWindow(TextParamsBundle text, const BubbleParamsBundle& bubble,
                                         const std::string& message, int w, int h,
                                         const LayerWindow& window, double scale,
                                         bool wideShadow = false, double verticalChange = 0.0) {
    cairo_surface_t* surface = createLayerSurface(window, scale, scale * (1.0 + verticalChange));
    if (wideShadow) {
        markWideDropShadow(surface);
    }
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_scale(cr, 1, -1);
    cairo_translate(cr, 0, -h);
    drawText(cr, w, h, message, text, bubble, false);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char> bytes;
    for (int r = 0; r < window.height; ++r) {
        bytes.insert(bytes.end(), data + r * stride, data + r * stride + 4 * window.width);
    }
    cairo_surface_destroy(surface);
    return bytes;
}

// Drawn on a part of the layer, a message of many paragraphs leaves out the paragraphs that
// cannot reach it, wide stroke included, and every pixel of the part is the whole layer's.
TEST_F(ManyParagraphsTest, PartOfTheLayerHoldsTheWholeLayersPixels) {
    text.fontSize = 9;
    text.alignment = 1;
    text.enableTextStroke = true;
    text.strokeWidth = 30;
    text.strokeA = 1.0;
    text.underline = 1;
    text.attrList = "40 900 foreground #00ff00\n";
    const std::string message = numberedLines(120);
    int w = 0, h = 0;
    getFinalHeightWidth(text, bubble, message, &w, &h);
    ASSERT_GT(h, 600);
    for (const double scale : {1.0, 0.5}) {
        const std::vector<unsigned char> whole =
            drawnOnWindow(text, bubble, message, w, h, wholeLayer(w, h), scale);
        const int sh = static_cast<int>(h * scale);
        const LayerWindow windows[] = {
            {0, 0, w, 40, w, h},         {0, sh / 2, w, 37, w, h},
            {0, sh - 41, w, 41, w, h},   {w / 3, sh / 3, w / 4, 60, w, h},
            {0, sh / 2 - 1, w, 1, w, h}, {5, 7, 30, 300, w, h},
        };
        for (const LayerWindow& window : windows) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", rows " << window.y << " to "
                                            << window.y + window.height);
            const std::vector<unsigned char> part =
                drawnOnWindow(text, bubble, message, w, h, window, scale);
            std::vector<unsigned char> expected;
            for (int r = window.y; r < window.y + window.height; ++r) {
                const auto* row = whole.data() + (static_cast<std::size_t>(r) * w + window.x) * 4;
                expected.insert(expected.end(), row, row + 4 * window.width);
            }
            int worst = 0;
            for (std::size_t i = 0; i < part.size(); ++i) {
                worst = std::max(worst, std::abs(int(part[i]) - int(expected[i])));
            }
            // cairo strokes wide outlines on a part of a layer up to one step differently.
            EXPECT_LE(worst, 1);
            EXPECT_NE(std::count(part.begin(), part.end(), 0), static_cast<long>(part.size()));
        }
    }
}

// Lines of about 40 characters.
std::string brownLines(int count) {
    std::string message;
    for (int i = 0; i < count; ++i) {
        message += (i > 0 ? "\n" : "") + std::string("brown brown alpha iiii jumps ") +
                   std::to_string(i) + " lazy dog";
    }
    return message;
}

// Lines "NN\ta\tbb\tccc", 12 bytes apart; with letters, "a" repeated N % 16 times before the
// first tab, so that some tabs end their text just short of a stop.
std::string tabLines(int count, bool letters) {
    std::string message;
    for (int i = 0; i < count; ++i) {
        char number[3];
        std::snprintf(number, sizeof number, "%02d", i);
        message += (i > 0 ? "\n" : "") + (letters ? std::string(i % 16, 'a') + "\tb\tc"
                                                  : number + std::string("\ta\tbb\tccc"));
    }
    return message;
}

// Lines "N\ta\tbb\tccc".
std::string numberedTabLines(int count) {
    std::string message;
    for (int i = 0; i < count; ++i) {
        message += (i > 0 ? "\n" : "") + std::to_string(i) + "\ta\tbb\tccc";
    }
    return message;
}

// Paragraphs whose origins fall between the steps of cairo's fixed point (line spacing 0.3,
// render scale 0.3) are drawn where one layout draws their lines, on every drawing path, and
// stay one layout each.
TEST_F(ManyParagraphsTest, ParagraphsOffTheFixedPointGridDrawAsOneLayout) {
    text.fontSize = 9;
    const std::string lines = numberedLines(100);
    const std::string tabs = numberedTabLines(70);
    const struct {
        const char* name;
        int alignment;
        double lineSpacing;
        bool stroke, shadow, cursor, gradient, preColour, wideShadow;
        const char* attrList;
        const std::string* message;
    } cases[] = {
        {"left, spacing 0.3", 0, 0.3, false, false, false, false, false, false, "", &lines},
        {"centre, spacing 1.3, stroke, shadow, cursor, gradient", 1, 1.3, true, true, true, true,
         false, false, "40 300 underline single", &lines},
        {"right, spacing 0.3, stroke, wide shadow", 2, 0.3, true, true, false, false, false, true,
         "", &lines},
        {"pre-colour pass, spacing 0.7", 1, 0.7, false, false, false, false, true, false,
         "10 200 underline double", &lines},
        {"tabs, spacing 0.3", 0, 0.3, false, false, false, false, false, false, "", &tabs},
    };
    for (const auto& c : cases) {
        text.alignment = c.alignment;
        text.lineSpacing = c.lineSpacing;
        text.enableTextStroke = c.stroke;
        text.strokeWidth = 3;
        text.strokeA = 1.0;
        text.enableDropShadow = c.shadow;
        text.dropShadowDistance = 5;
        text.dropShadowSoftness = 2;
        text.dropShadowColorA = 1.0;
        text.enableTextCursor = c.cursor;
        text.cursorCharacterOffset = 40;
        text.cursorWidth = 3;
        text.enableTextGradient = c.gradient;
        text.gradTextStartColorA = text.gradTextEndColorA = 1.0;
        text.gradTextStartColorB = 1.0;
        text.gradTextEndXPosition = 100;
        text.gradTextEndYPosition = 100;
        text.preColorPass = c.preColour;
        text.attrList = c.attrList;
        for (const double scale : {1.0, 0.5, 0.3}) {
            SCOPED_TRACE(testing::Message() << c.name << ", scale " << scale);
            std::vector<unsigned char> frames[2];
            int sizes[2][2];
            for (const bool oneLayout : {true, false}) {
                if (oneLayout) {
                    setenv(kParagraphLayoutsVariable, "0", 1);
                } else {
                    unsetenv(kParagraphLayoutsVariable);
                }
                int& w = sizes[oneLayout][0];
                int& h = sizes[oneLayout][1];
                getFinalHeightWidth(text, bubble, *c.message, &w, &h);
                const int sw = static_cast<int>(std::ceil(w * scale));
                const int sh = static_cast<int>(std::ceil(h * scale));
                frames[oneLayout] = drawnOnWindow(text, bubble, *c.message, w, h,
                                                  {0, 0, sw, sh, sw, sh}, scale, c.wideShadow);
            }
            EXPECT_EQ(sizes[0][0], sizes[1][0]);
            EXPECT_EQ(sizes[0][1], sizes[1][1]);
            ASSERT_EQ(frames[0].size(), frames[1].size());
            int worst = 0;
            long differing = 0;
            for (std::size_t i = 0; i < frames[0].size(); ++i) {
                const int step = std::abs(int(frames[0][i]) - int(frames[1][i]));
                worst = std::max(worst, step);
                differing += step > 0 ? 1 : 0;
            }
            // Within antialiasing: sums in another order can round a few samples another way.
            EXPECT_LE(worst, scale == 0.3 ? 16 : 0);
            EXPECT_LE(differing, static_cast<long>(frames[0].size() / 1000));
            EXPECT_NE(std::count(frames[1].begin(), frames[1].end(), 0),
                      static_cast<long>(frames[1].size()));

            // Laid out as drawText lays it out, the message keeps one layout per paragraph.
            const int sw = static_cast<int>(std::ceil(sizes[0][0] * scale));
            cairo_surface_t* target = createLayerSurface({0, 0, sw, 1, sw, 1}, scale, scale);
            cairo_t* cr = cairo_create(target);
            {
                TextLayout layout(cr, *c.message, text);
                layout.setFontOptions();
                PangoAttrList* list = layoutAttrListFromOfxParams(text, true);
                layout.setAttributes(list);
                if (list) {
                    pango_attr_list_unref(list);
                }
                layout.update(cr);
                layout.prepareDrawing();
                EXPECT_EQ(layout.layoutCount(), c.message == &tabs ? 70 : 100);
            }
            cairo_destroy(cr);
            cairo_surface_destroy(target);
        }
    }
}

// The text is drawn from the layouts it is measured with, also where ranges over many lines
// change line heights and a paragraph's origin falls between cairo's fixed-point steps: drawn on
// a larger surface at a render scale, its ink stays within the measured W x H area and its last
// line reaches the bottom of that area.
TEST_F(ManyParagraphsTest, DrawnTextFillsTheMeasuredArea) {
    text.fontSize = 14;
    const std::string lines100 = brownLines(100), lines64 = brownLines(64);
    const std::string tabs = numberedTabLines(64);
    const struct {
        const char* name;
        double lineSpacing;
        const char* attrList;
        const std::string* message;
    } cases[] = {
        {"font-scale over many lines, spacing 0.3", 0.3, "148 960 font-scale superscript",
         &lines100},
        {"baseline-shift over many lines", 0.0, "148 625 baseline-shift superscript", &lines64},
        {"baseline-shift over many lines, spacing 0.3", 0.3, "148 625 baseline-shift superscript",
         &lines64},
        {"tabs, large first character, spacing 0.3", 0.3, "0 1 size 40960", &tabs},
    };
    const double margin = 20.0;
    int lineWidth = 0, lineHeight = 0;
    layoutSize("brown", &lineWidth, &lineHeight);
    for (const auto& c : cases) {
        text.lineSpacing = c.lineSpacing;
        text.attrList = c.attrList;
        int w = 0, h = 0;
        getFinalHeightWidth(text, bubble, *c.message, &w, &h);
        for (const double scale : {1.0, 0.5, 0.3}) {
            SCOPED_TRACE(testing::Message() << c.name << ", scale " << scale);
            cairo_surface_t* surface = cairo_image_surface_create(
                CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil((w + 2 * margin) * scale)),
                static_cast<int>(std::ceil((h + 2 * margin) * scale)));
            cairo_surface_set_device_scale(surface, scale, scale);
            cairo_t* cr = cairo_create(surface);
            cairo_translate(cr, margin, margin);
            drawText(cr, w, h, *c.message, text, bubble, true);
            cairo_destroy(cr);
            const textdrawing::Box ink = textdrawing::inkBox(surface);
            cairo_surface_destroy(surface);
            ASSERT_FALSE(ink.empty());
            EXPECT_GE(ink.x1, std::floor(margin * scale) - 1);
            EXPECT_GE(ink.y1, std::floor(margin * scale) - 1);
            EXPECT_LE(ink.x2, std::ceil((margin + w) * scale) + 1);
            EXPECT_LE(ink.y2, std::ceil((margin + h) * scale) + 1);
            EXPECT_GE(ink.y2, std::floor((margin + h - lineHeight / 4.0) * scale));
        }
    }
}

// Lines "brown brown alpha iiii jumps NN over lazy", 42 bytes apart.
std::string wordLines(int count) {
    std::string message;
    for (int i = 0; i < count; ++i) {
        char number[3];
        std::snprintf(number, sizeof number, "%02d", i);
        message += (i > 0 ? "\n" : "") + std::string("brown brown alpha iiii jumps ") + number +
                   " over lazy";
    }
    return message;
}

// The text of a TextLayout drawn with its origin at (0, 0) on a W x H surface at the scale, and
// its logical extents.
std::vector<unsigned char> layoutPixels(const TextParamsBundle& text, const std::string& message,
                                        int w, int h, double scale, LayoutRectangle* extents) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        TextLayout layout(cr, message, text);
        PangoAttrList* list = layoutAttrListFromOfxParams(text, false);
        layout.setAttributes(list);
        if (list) {
            pango_attr_list_unref(list);
        }
        layout.update(cr);
        *extents = layout.logicalExtents();
        layout.prepareDrawing();
        layout.forEachLayout(cr, 0.0, 0.0, [cr](PangoLayout* part, double, double) {
            pango_cairo_show_layout(cr, part);
        });
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> bytes(data, data + cairo_image_surface_get_stride(surface) * h);
    cairo_surface_destroy(surface);
    return bytes;
}

int worstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = a.size() == b.size() ? 0 : 256;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    return worst;
}

// The bytes of a frame that differ from those of each of the others (of the same size).
long bytesMatchingNone(const std::vector<unsigned char>& frame,
                       std::initializer_list<const std::vector<unsigned char>*> others) {
    long count = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        bool matched = false;
        for (const std::vector<unsigned char>* other : others) {
            matched = matched || (i < other->size() && (*other)[i] == frame[i]);
        }
        count += matched ? 0 : 1;
    }
    return count;
}

// Tab stops and font-scale and baseline-shift ranges over many paragraphs are those of one
// layout of the message: its extents, bubble and pixels at render scales 1, 0.5 and 0.3; and the
// 64th line leaves the 63 before it as one layout of 63 lines draws them.
TEST_F(ManyParagraphsTest, TabsAndShiftsAcrossParagraphsAreThoseOfOneLayout) {
    text.fontSize = 14;
    const std::string tabs = tabLines(64, false), letters = tabLines(64, true),
                      words = wordLines(64);
    const struct {
        const std::string* message;
        const char* attrList;
        double lineSpacing;
    } cases[] = {
        {&tabs, "0 1 size 40960", 0.0},
        {&letters, "0 1 size 40960", 0.0},
        {&tabs, "126 606 size 28672", 0.0},
        {&tabs, "126 606 family Monospace", 0.0},
        {&letters, "0 1 family Monospace\n0 1 size 20480\n100 300 size 7168", 0.0},
        {&words, "440 2120 font-scale superscript", 0.0},
        {&words, "420 2100 font-scale small-caps\n2110 2400 font-scale subscript", 0.0},
        {&words, "440 2120 baseline-shift 5000", 0.0},
        {&words, "1000 2500 baseline-shift 4000\n1600 1700 rise 2048", 0.0},
        {&words, "440 2120 baseline-shift superscript\n440 2120 font-scale superscript", 0.0},
        {&words, "462 2120 baseline-shift subscript\n1000 2500 baseline-shift superscript", 0.0},
        // Ranges that end inside a later line between two characters that kern.
        {&words, "440 2102 font-scale superscript", 0.0},
        {&words, "462 2108 font-scale small-caps\n1000 2102 baseline-shift 0", 0.0},
        {&tabs, "126 606 size 28672", 1.3},
        {&words, "440 2120 baseline-shift 5000\n440 2120 font-scale superscript", 1.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attrList << ", spacing " << c.lineSpacing);
        text.attrList = c.attrList;
        text.lineSpacing = c.lineSpacing;
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        const std::vector<unsigned char> whole = pixels(*c.message, true, &w1, &h1);
        LayoutRectangle wholeExtents{0, 0, 0, 0};
        std::vector<std::vector<unsigned char>> wholeScaled;
        for (const double scale : {0.5, 0.3}) {
            wholeScaled.push_back(
                drawnOnWindow(text, bubble, *c.message, w1, h1, wholeLayer(w1, h1), scale));
        }
        const std::vector<unsigned char> wholeLayout =
            layoutPixels(text, *c.message, 600, 1200, 1.0, &wholeExtents);

        const std::vector<unsigned char> split = pixels(*c.message, false, &w2, &h2);
        EXPECT_EQ(w2, w1);
        EXPECT_EQ(h2, h1);
        EXPECT_EQ(worstDifference(split, whole), 0);
        for (std::size_t i = 0; i < wholeScaled.size(); ++i) {
            const double scale = i == 0 ? 0.5 : 0.3;
            const std::vector<unsigned char> splitScaled =
                drawnOnWindow(text, bubble, *c.message, w1, h1, wholeLayer(w1, h1), scale);
            if (scale == 0.5) {
                EXPECT_EQ(worstDifference(splitScaled, wholeScaled[i]), 0) << "scale " << scale;
                continue;
            }
            // At 0.3 device positions are inexact sums: a glyph origin half-way between two
            // pixel rows lands on either, as the last bit of the sum falls. One layout drawn at
            // a vertical scale off by a billionth puts such glyphs on the row above or below and
            // moves nothing else.
            setenv(kParagraphLayoutsVariable, "0", 1);
            const std::vector<unsigned char> lower = drawnOnWindow(
                text, bubble, *c.message, w1, h1, wholeLayer(w1, h1), scale, false, 1e-9);
            const std::vector<unsigned char> higher = drawnOnWindow(
                text, bubble, *c.message, w1, h1, wholeLayer(w1, h1), scale, false, -1e-9);
            unsetenv(kParagraphLayoutsVariable);
            EXPECT_EQ(bytesMatchingNone(splitScaled, {&wholeScaled[i], &lower, &higher}), 0)
                << "scale " << scale;
        }
        LayoutRectangle extents{0, 0, 0, 0};
        const std::vector<unsigned char> layoutDrawn =
            layoutPixels(text, *c.message, 600, 1200, 1.0, &extents);
        EXPECT_EQ(extents.x, wholeExtents.x);
        EXPECT_EQ(extents.width, wholeExtents.width);
        EXPECT_EQ(extents.height, wholeExtents.height);
        EXPECT_EQ(worstDifference(layoutDrawn, wholeLayout), 0);

        // The first 63 lines, as one layout draws them, above the 64th.
        const std::string first = c.message->substr(0, c.message->rfind('\n'));
        LayoutRectangle firstExtents{0, 0, 0, 0}, ignored{0, 0, 0, 0};
        layoutPixels(text, first, 1, 1, 1.0, &firstExtents);
        const int rows = static_cast<int>(firstExtents.height / PANGO_SCALE);
        ASSERT_GT(rows, 0);
        const std::vector<unsigned char> alone =
            layoutPixels(text, first, 600, rows, 1.0, &ignored);
        const std::vector<unsigned char> above =
            layoutPixels(text, *c.message, 600, rows, 1.0, &ignored);
        EXPECT_EQ(worstDifference(above, alone), 0);
    }
}

// A target too large for cairo leaves the context in an error state; laying out and rebuilding
// there takes nothing from it that stays behind (the leak check of sanitizer builds).
TEST_F(TextDrawingTest, LayoutOnContextInErrorStateKeepsItsState) {
    const std::string separator = "a\xE2\x80\xA8"
                                  "b" +
                                  numberedLines(90);
    const struct {
        const char* name;
        const std::string message;
        int layouts; // before the extents
    } cases[] = {
        {"one paragraph", "Hello world", 1},
        {"line separator, rebuilt", separator, 90},
    };
    for (const auto& c : cases) {
        cairo_surface_t* huge = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1 << 20, 1 << 20);
        cairo_t* cr = cairo_create(huge);
        ASSERT_EQ(cairo_status(cr), CAIRO_STATUS_INVALID_SIZE) << c.name;
        {
            TextLayout layout(cr, c.message, text);
            EXPECT_EQ(layout.layoutCount(), c.layouts) << c.name;
            layout.setFontOptions();
            layout.update(cr);
            layout.pixelExtents();
            layout.prepareDrawing();
            EXPECT_EQ(layout.layoutCount(), 1) << c.name;
            layout.forEachLayout(cr, 0.0, 0.0, [cr](PangoLayout* part, double, double) {
                pango_cairo_show_layout(cr, part);
            });
        }
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_INVALID_SIZE) << c.name;
        cairo_destroy(cr);
        cairo_surface_destroy(huge);
    }
}

// Paragraphs placed beyond the int range of Pango units, and beyond what cairo keeps in fixed
// point from the target, keep one layout each, also with a line spacing that puts their origins
// between cairo's fixed-point steps; sizes and the cursor position add up exactly.
TEST_F(TextDrawingTest, TallMessageKeepsOneLayoutPerParagraph) {
    text.fontSize = 100;
    const int lines = 2000;
    std::string message = "ab";
    for (int i = 1; i < lines; ++i) {
        message += "\nab";
    }
    const struct {
        const char* name;
        bool atBottom; // the target over the last paragraph, else over the first
        double lineSpacing;
    } cases[] = {{"target over the first paragraph", false, 10000},
                 {"target over the last", true, 10000},
                 {"target over the last, spacing off the fixed-point grid", true, 10000.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text.lineSpacing = c.lineSpacing;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
        cairo_t* cr = cairo_create(surface);
        {
            TextLayout line(cr, "ab", text);
            line.update(cr);
            const int lineHeight = line.pixelExtents().height;
            TextLayout layout(cr, message, text);
            layout.update(cr);
            const PangoRectangle extents = layout.pixelExtents();
            ASSERT_GT(extents.height, lines * 10000);
            cairo_surface_set_device_offset(
                surface, 0.0, c.atBottom ? -static_cast<double>(extents.height - lineHeight) : 0.0);
            layout.prepareDrawing();
            EXPECT_EQ(layout.layoutCount(), lines);

            const LayoutRectangle cursor = layout.cursorPosition(static_cast<int>(message.size()));
            EXPECT_GT(cursor.y, static_cast<long long>(INT_MAX));
            EXPECT_NEAR(static_cast<double>(cursor.y + cursor.height) / PANGO_SCALE, extents.height,
                        1.0);
            int drawn = 0;
            double firstY = 1e300, lastY = -1e300;
            layout.forEachLayout(cr, 0.0, 0.0, [&](PangoLayout*, double, double dy) {
                ++drawn;
                firstY = std::min(firstY, dy);
                lastY = std::max(lastY, dy);
            });
            EXPECT_GT(drawn, 0);
            EXPECT_LT(drawn, lines);
            EXPECT_EQ(firstY == 0.0, !c.atBottom);
            EXPECT_EQ(lastY == static_cast<double>(cursor.y) / PANGO_SCALE, c.atBottom);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

// A message that stays one layout is cut after the last line that ends within the int range of
// Pango units, so that Pango's own sums hold.
TEST_F(TextDrawingTest, OneLayoutEndsWithinIntPangoUnits) {
    text.fontSize = 100;
    text.lineSpacing = 10000;
    const struct {
        const char* name;
        const char* line;
        const char* separator;
    } cases[] = {
        {"line separators", "ab", "\xE2\x80\xA8"},
        {"right-to-left paragraphs", "\xD7\x90\xD7\x91", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message = c.line;
        for (int i = 1; i < 300; ++i) {
            message += std::string(c.separator) + c.line;
        }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
        cairo_t* cr = cairo_create(surface);
        {
            TextLayout layout(cr, message, text);
            layout.update(cr);
            const PangoRectangle extents = layout.pixelExtents();
            EXPECT_EQ(layout.layoutCount(), 1);
            EXPECT_GT(extents.height, 1800000);
            EXPECT_LE(extents.height, kWholeLayoutUnits / PANGO_SCALE);
            layout.prepareDrawing();
            const LayoutRectangle cursor = layout.cursorPosition(static_cast<int>(message.size()));
            EXPECT_GT(cursor.y + cursor.height, 1800000LL * PANGO_SCALE);
            EXPECT_LE(cursor.y + cursor.height, kWholeLayoutUnits);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

} // namespace
