#include "draw-layout.h"
#include "draw-text-engine.h"
#include "draw_test_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class DrawLayout : public DejaVuText {
protected:
    void SetUp() override {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        context = cairo_create(surface);
        installTextFontMap(CAIRO_FONT_TYPE_FT);
    }
    void TearDown() override {
        for (PangoLayout* layout : layouts) {
            g_object_unref(layout);
        }
        cairo_destroy(context);
        cairo_surface_destroy(surface);
    }

    PangoLayout* layoutOf(const TextParamsBundle& text, const std::string& message = "Hello") {
        PangoLayout* layout = pangoLayoutFromOfxParams(context, message, text);
        layouts.push_back(layout);
        return layout;
    }

    cairo_surface_t* surface = nullptr;
    cairo_t* context = nullptr;
    std::vector<PangoLayout*> layouts;
};

// "start end type value" lines of a list, empty for null or an empty list.
std::string listText(PangoAttrList* list) {
    if (!list) {
        return "";
    }
    gchar* text = pango_attr_list_to_string(list);
    std::string result = text;
    g_free(text);
    return result;
}

std::string attrListText(std::initializer_list<PangoAttribute*> attributes) {
    PangoAttrList* list = pango_attr_list_new();
    for (PangoAttribute* attribute : attributes) {
        pango_attr_list_insert(list, attribute);
    }
    std::string text = listText(list);
    pango_attr_list_unref(list);
    return text;
}

PangoAttribute* ranged(PangoAttribute* attribute, guint start, guint end) {
    attribute->start_index = start;
    attribute->end_index = end;
    return attribute;
}

TEST_F(DrawLayout, SpacingAndAbsoluteSizeInPangoUnits) {
    TextParamsBundle text = dejaVuText();
    text.lineSpacing = 2.5;
    text.fontSize = 48;
    PangoLayout* layout = layoutOf(text);
    EXPECT_EQ(pango_layout_get_spacing(layout), 2560);
    const PangoFontDescription* description = pango_layout_get_font_description(layout);
    EXPECT_EQ(pango_font_description_get_size(description), 49152);
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(description));
    EXPECT_STREQ(pango_font_description_get_family(description), "DejaVu Sans");

    text.lineSpacing = std::nan("");
    text.fontSize = 10.5;
    layout = layoutOf(text);
    EXPECT_EQ(pango_layout_get_spacing(layout), 0);
    EXPECT_EQ(pango_font_description_get_size(pango_layout_get_font_description(layout)), 10752);
}

TEST_F(DrawLayout, NamedFaceWinsOverTheStyleChoices) {
    TextParamsBundle text = dejaVuText();
    text.italics = 1;
    text.weight = 8;
    text.stretch = 2;
    const PangoFontDescription* styled = pango_layout_get_font_description(layoutOf(text));
    EXPECT_EQ(pango_font_description_get_style(styled), PANGO_STYLE_ITALIC);
    EXPECT_EQ(pango_font_description_get_weight(styled), PANGO_WEIGHT_BOLD);
    EXPECT_EQ(pango_font_description_get_stretch(styled), PANGO_STRETCH_CONDENSED);

    text.fontFace = "Bold";
    text.italics = 1;
    text.weight = 0;
    text.stretch = 8;
    const PangoFontDescription* face = pango_layout_get_font_description(layoutOf(text));
    EXPECT_EQ(pango_font_description_get_style(face), PANGO_STYLE_NORMAL);
    EXPECT_EQ(pango_font_description_get_weight(face), PANGO_WEIGHT_BOLD);
    EXPECT_EQ(pango_font_description_get_stretch(face), PANGO_STRETCH_NORMAL);
    EXPECT_EQ(pango_font_description_get_size(face), 20 * PANGO_SCALE);
}

TEST_F(DrawLayout, AlignmentAndTextUpToTheFirstZeroByte) {
    const std::pair<int, PangoAlignment> cases[] = {{0, PANGO_ALIGN_LEFT},
                                                    {1, PANGO_ALIGN_CENTER},
                                                    {2, PANGO_ALIGN_RIGHT},
                                                    {3, PANGO_ALIGN_LEFT},
                                                    {-1, PANGO_ALIGN_LEFT}};
    for (const auto& [index, alignment] : cases) {
        TextParamsBundle text = dejaVuText();
        text.alignment = index;
        EXPECT_EQ(pango_layout_get_alignment(layoutOf(text)), alignment) << index;
    }
    PangoLayout* layout = layoutOf(dejaVuText(), std::string("ab\0cd", 5));
    EXPECT_STREQ(pango_layout_get_text(layout), "ab");
    EXPECT_EQ(pango_layout_get_width(layout), -1);
}

TEST_F(DrawLayout, SourceIsTheTextColourWithoutAlphaForThePreColourCopy) {
    TextParamsBundle text = dejaVuText();
    text.textColorR = 0.25;
    text.textColorG = 0.5;
    text.textColorB = 0.75;
    text.textColorA = 0.4;
    for (bool preColor : {false, true}) {
        text.preColorPass = preColor;
        layoutOf(text);
        double r, g, b, a;
        ASSERT_EQ(cairo_pattern_get_rgba(cairo_get_source(context), &r, &g, &b, &a),
                  CAIRO_STATUS_SUCCESS);
        EXPECT_DOUBLE_EQ(r, 0.25);
        EXPECT_DOUBLE_EQ(g, 0.5);
        EXPECT_DOUBLE_EQ(b, 0.75);
        EXPECT_DOUBLE_EQ(a, preColor ? 0.0 : 0.4);
    }
}

TEST_F(DrawLayout, FontOptionsForDrawing) {
    PangoLayout* layout = layoutOf(dejaVuText());
    cairo_font_options_t* options = setPangoLayoutOptions(layout);
    const cairo_font_options_t* applied =
        pango_cairo_context_get_font_options(pango_layout_get_context(layout));
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(cairo_font_options_get_antialias(applied), CAIRO_ANTIALIAS_GOOD);
    EXPECT_EQ(cairo_font_options_get_subpixel_order(applied), CAIRO_SUBPIXEL_ORDER_DEFAULT);
    EXPECT_EQ(cairo_font_options_get_hint_metrics(applied), CAIRO_HINT_METRICS_ON);
    EXPECT_EQ(cairo_font_options_get_hint_style(applied), CAIRO_HINT_STYLE_FULL);
    EXPECT_TRUE(cairo_font_options_equal(options, applied));
    cairo_font_options_destroy(options);
}

TEST(UnderlineIndexToAttr, NumbersOneToSevenAreUnderlineStyles) {
    const std::pair<int, PangoUnderline> cases[] = {
        {0, PANGO_UNDERLINE_NONE},        {8, PANGO_UNDERLINE_NONE},
        {-1, PANGO_UNDERLINE_NONE},       {1, PANGO_UNDERLINE_SINGLE},
        {2, PANGO_UNDERLINE_DOUBLE},      {3, PANGO_UNDERLINE_LOW},
        {4, PANGO_UNDERLINE_ERROR},       {5, PANGO_UNDERLINE_SINGLE_LINE},
        {6, PANGO_UNDERLINE_DOUBLE_LINE}, {7, PANGO_UNDERLINE_ERROR_LINE}};
    for (const auto& [index, style] : cases) {
        PangoAttribute* attribute = underlineIndexToAttr(index);
        EXPECT_EQ(attribute->klass->type, PANGO_ATTR_UNDERLINE);
        EXPECT_EQ(reinterpret_cast<PangoAttrInt*>(attribute)->value, style) << index;
        EXPECT_EQ(attribute->start_index, PANGO_ATTR_INDEX_FROM_TEXT_BEGINNING);
        EXPECT_EQ(attribute->end_index, PANGO_ATTR_INDEX_TO_TEXT_END);
        pango_attribute_destroy(attribute);
    }
}

TEST(OfxParamsToPangoAttrList, LetterSpacingAndUnderlineOverTheWholeText) {
    TextParamsBundle text;
    PangoAttrList* empty = ofxParamsToPangoAttrList(text);
    EXPECT_EQ(listText(empty), "");
    pango_attr_list_unref(empty);

    text.letterSpace = 1.5;
    text.underline = 2;
    PangoAttrList* list = ofxParamsToPangoAttrList(text);
    EXPECT_EQ(listText(list), attrListText({pango_attr_letter_spacing_new(1536),
                                            pango_attr_underline_new(PANGO_UNDERLINE_DOUBLE)}));
    pango_attr_list_unref(list);

    text.letterSpace = std::nan("");
    text.underline = -3;
    PangoAttrList* none = ofxParamsToPangoAttrList(text);
    EXPECT_EQ(listText(none), "");
    pango_attr_list_unref(none);
}

// The letter spacing that applies at each byte of the layout's text.
std::vector<int> letterSpacingByByte(PangoAttrList* list, int length) {
    std::vector<int> spacing(length, 0);
    PangoAttrIterator* iterator = pango_attr_list_get_iterator(list);
    do {
        int start, end;
        pango_attr_iterator_range(iterator, &start, &end);
        PangoAttribute* attribute = pango_attr_iterator_get(iterator, PANGO_ATTR_LETTER_SPACING);
        for (int i = start; i < std::min(end, length); ++i) {
            spacing[i] = attribute ? reinterpret_cast<PangoAttrInt*>(attribute)->value : 0;
        }
    } while (pango_attr_iterator_next(iterator));
    pango_attr_iterator_destroy(iterator);
    return spacing;
}

TEST_F(DrawLayout, PerRangeAttributesWinOverTheWholeTextOnes) {
    TextParamsBundle text = dejaVuText("Hello world");
    text.letterSpace = 1;
    text.attrList = attrListText({ranged(pango_attr_letter_spacing_new(2048), 0, 4)});
    PangoAttrList* list = layoutAttrListFromOfxParams(text, false);
    const std::vector<int> spacing = letterSpacingByByte(list, 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(spacing[i], i < 4 ? 2048 : 1024) << i;
    }
    pango_attr_list_unref(list);

    // The same through the two steps.
    PangoAttrList* target = ofxParamsToPangoAttrList(text);
    PangoAttrList* source = pango_attr_list_from_string(text.attrList.c_str());
    const std::string sourceBefore = listText(source);
    mergePangoAttributeLists(target, source);
    EXPECT_EQ(listText(source), sourceBefore);
    EXPECT_EQ(letterSpacingByByte(target, 11), spacing);
    pango_attr_list_unref(source);
    pango_attr_list_unref(target);
}

TEST_F(DrawLayout, UnparsableAttrListAddsNothing) {
    TextParamsBundle text = dejaVuText();
    text.underline = 1;
    PangoAttrList* plain = layoutAttrListFromOfxParams(text, false);
    text.attrList = "this is { not an attribute list";
    PangoAttrList* broken = layoutAttrListFromOfxParams(text, false);
    EXPECT_EQ(listText(broken), listText(plain));
    EXPECT_NE(listText(plain), "");
    pango_attr_list_unref(plain);
    pango_attr_list_unref(broken);
}

// Size-like values come out within what the font-size parameter allows (1 to 10000 pixels, or
// as many points at 96 dpi; lengths within 10000 pixels either way; factors up to 6.5535), in
// the list's order; values inside stay as they are.
TEST(AttrListFromString, SizeLikeValuesWithinTheFontSizeRange) {
    const struct {
        const char* given;
        const char* limited;
    } cases[] = {
        {"0 5 size 2147483647", "0 5 size 7680000"},
        {"0 5 size -5\n2 4 size 30720", "0 5 size 768\n2 4 size 30720"},
        {"0 5 absolute-size 2147483647\n1 2 absolute-size 0",
         "0 5 absolute-size 10240000\n1 2 absolute-size 1024"},
        {"0 5 font-desc \"DejaVu Sans 999999\"\n0 2 font-desc \"DejaVu Sans Bold 999999px\"",
         "0 5 font-desc \"DejaVu Sans 7500\"\n0 2 font-desc \"DejaVu Sans Bold 10000px\""},
        {"0 5 font-desc \"DejaVu Sans 0.001px\"\n1 3 font-desc \"DejaVu Sans Bold\"",
         "0 5 font-desc \"DejaVu Sans 1px\"\n1 3 font-desc \"DejaVu Sans Bold\""},
        {"0 5 letter-spacing 2147483647\n0 5 rise -2147483648\n1 4 rise 4096",
         "0 5 letter-spacing 10240000\n0 5 rise -10240000\n1 4 rise 4096"},
        {"0 5 baseline-shift 2147483647\n0 2 baseline-shift superscript\n3 4 baseline-shift -2048",
         "0 5 baseline-shift 10240000\n0 2 baseline-shift superscript\n3 4 baseline-shift -2048"},
        {"0 5 baseline-shift 500\n1 4 baseline-shift 1024\n0 2 baseline-shift 3\n2 3 "
         "baseline-shift 1025\n1 2 baseline-shift subscript",
         "2 3 baseline-shift 1025\n1 2 baseline-shift subscript"},
        {"0 5 absolute-line-height 2147483647", "0 5 absolute-line-height 10240000"},
        {"0 5 scale 1e30\n0 1 scale -2\n1 2 scale nan\n2 3 scale 1.2",
         "0 5 scale 6.5535\n0 1 scale 0.0001\n1 2 scale 1\n2 3 scale 1.2"},
        {"0 5 line-height 1e30\n1 2 line-height -3\n2 3 line-height 1.5",
         "0 5 line-height 6.5535\n1 2 line-height 0\n2 3 line-height 1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        PangoAttrList* limited = attrListFromString(c.given);
        PangoAttrList* expected = pango_attr_list_from_string(c.limited);
        ASSERT_NE(limited, nullptr);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(listText(limited), listText(expected));
        pango_attr_list_unref(limited);
        pango_attr_list_unref(expected);
    }
}

TEST_F(DrawLayout, PreColourCopyLosesTheFourColourTypesOnly) {
    TextParamsBundle text = dejaVuText("Hello there world");
    text.attrList = attrListText({ranged(pango_attr_foreground_new(65535, 0, 0), 0, 5),
                                  ranged(pango_attr_size_new(30 * PANGO_SCALE), 3, 8),
                                  ranged(pango_attr_foreground_new(0, 65535, 0), 10, 15),
                                  ranged(pango_attr_foreground_alpha_new(100), 1, 2),
                                  ranged(pango_attr_background_new(0, 0, 65535), 4, 9),
                                  ranged(pango_attr_background_alpha_new(200), 6, 12),
                                  ranged(pango_attr_weight_new(PANGO_WEIGHT_BOLD), 12, 16)});
    const std::string kept =
        attrListText({ranged(pango_attr_size_new(30 * PANGO_SCALE), 3, 8),
                      ranged(pango_attr_weight_new(PANGO_WEIGHT_BOLD), 12, 16)});

    PangoAttrList* parsed = pango_attr_list_from_string(text.attrList.c_str());
    PangoAttrList* drawn = layoutAttrListFromOfxParams(text, true);
    EXPECT_EQ(listText(drawn), listText(parsed));
    pango_attr_list_unref(drawn);
    pango_attr_list_unref(parsed);

    text.preColorPass = true;
    PangoAttrList* measured = layoutAttrListFromOfxParams(text, false);
    EXPECT_NE(listText(measured), kept);
    pango_attr_list_unref(measured);
    PangoAttrList* preColor = layoutAttrListFromOfxParams(text, true);
    EXPECT_EQ(listText(preColor), kept);
    pango_attr_list_unref(preColor);
}

TEST(RemoveAllAttrsOfType, KeepsTheOthersInOrderAndMayLeaveNoList) {
    removeAllAttrsOfType(nullptr, PANGO_ATTR_FOREGROUND);
    PangoAttrList* none = nullptr;
    removeAllAttrsOfType(&none, PANGO_ATTR_FOREGROUND);
    EXPECT_EQ(none, nullptr);

    PangoAttrList* list = pango_attr_list_from_string(
        attrListText({ranged(pango_attr_foreground_new(1, 2, 3), 0, 5),
                      ranged(pango_attr_size_new(1024), 2, 4),
                      ranged(pango_attr_foreground_new(4, 5, 6), 3, 9),
                      ranged(pango_attr_underline_new(PANGO_UNDERLINE_LOW), 6, 7)})
            .c_str());
    removeAllAttrsOfType(&list, PANGO_ATTR_FOREGROUND);
    EXPECT_EQ(listText(list),
              attrListText({ranged(pango_attr_size_new(1024), 2, 4),
                            ranged(pango_attr_underline_new(PANGO_UNDERLINE_LOW), 6, 7)}));
    removeAllAttrsOfType(&list, PANGO_ATTR_BACKGROUND);
    removeAllAttrsOfType(&list, PANGO_ATTR_SIZE);
    removeAllAttrsOfType(&list, PANGO_ATTR_UNDERLINE);
    EXPECT_EQ(listText(list), "");
    if (list) {
        pango_attr_list_unref(list);
    }

    PangoAttribute* one = pango_attr_size_new(1);
    PangoAttribute* other = pango_attr_size_new(2);
    EXPECT_FALSE(_ptrAttrFilter(one, one));
    EXPECT_TRUE(_ptrAttrFilter(other, one));
    pango_attribute_destroy(one);
    pango_attribute_destroy(other);
}

} // namespace
