#include "draw-layout.h"

#include "misc-fonts.h"
#include "misc-style.h"
#include "saturating-int.h"

#include <cmath>

namespace {

bool isSetAndNotZero(double value) {
    return value != 0.0 && !std::isnan(value);
}

struct AttrSearch {
    PangoAttrType type;
    PangoAttribute* found;
};

// Filter that takes nothing out and remembers the list's first attribute of a type.
gboolean findFirstOfType(PangoAttribute* attribute, gpointer data) {
    auto* search = static_cast<AttrSearch*>(data);
    if (!search->found && attribute->klass->type == search->type) {
        search->found = attribute;
    }
    return FALSE;
}

// Pango's cairo font maps lay points out at 96 dots per inch.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

// Pango units (1/1024) of a length kept within lo to hi, in the same units as the length.
int unitsWithin(int units, double lo, double hi) {
    const double first = std::ceil(lo * PANGO_SCALE), last = std::floor(hi * PANGO_SCALE);
    return units < first ? static_cast<int>(first) : units > last ? static_cast<int>(last) : units;
}

// A font size in Pango units, absolute (pixels) or in points, within the font-size range.
int fontSizeWithin(int units, bool absolute) {
    const double perPixel = absolute ? 1.0 : 1.0 / kPixelsPerPoint;
    return unitsWithin(units, kSmallestFontSize * perPixel, kLargestFontSize * perPixel);
}

// A length in Pango units (letter spacing, rise, baseline shift, line height) within as many
// pixels either way as the largest font size.
int lengthWithin(int units) {
    return unitsWithin(units, -kLargestFontSize, kLargestFontSize);
}

// A factor within lo to hi; not a number gives the neutral value.
double factorWithin(double factor, double lo, double hi, double neutral) {
    return std::isnan(factor) ? neutral : factor < lo ? lo : factor > hi ? hi : factor;
}

void limitFontDescriptionSize(PangoFontDescription* description) {
    if (!(pango_font_description_get_set_fields(description) & PANGO_FONT_MASK_SIZE)) {
        return;
    }
    const int size = pango_font_description_get_size(description);
    if (pango_font_description_get_size_is_absolute(description)) {
        const int limited = fontSizeWithin(size, true);
        if (limited != size) {
            pango_font_description_set_absolute_size(description, limited);
        }
    } else {
        const int limited = fontSizeWithin(size, false);
        if (limited != size) {
            pango_font_description_set_size(description, limited);
        }
    }
}

// Pango aborts on a baseline shift within 1024 units either way that names no
// PangoBaselineShift; such a shift is under a pixel.
bool isBaselineShiftPangoAbortsOn(int value) {
    return value != PANGO_BASELINE_SHIFT_NONE && value != PANGO_BASELINE_SHIFT_SUPERSCRIPT &&
           value != PANGO_BASELINE_SHIFT_SUBSCRIPT && value >= -1024 && value <= 1024;
}

// Filter that keeps every attribute but an overline of none and a baseline shift Pango aborts
// on, and brings size-like values into the ranges above.
gboolean limitOrDropAttribute(PangoAttribute* attribute, gpointer) {
    switch (attribute->klass->type) {
    case PANGO_ATTR_OVERLINE:
        return reinterpret_cast<PangoAttrInt*>(attribute)->value != PANGO_OVERLINE_SINGLE;
    case PANGO_ATTR_SIZE:
    case PANGO_ATTR_ABSOLUTE_SIZE: {
        auto* size = reinterpret_cast<PangoAttrSize*>(attribute);
        size->size = fontSizeWithin(size->size, attribute->klass->type == PANGO_ATTR_ABSOLUTE_SIZE);
        break;
    }
    case PANGO_ATTR_FONT_DESC:
        limitFontDescriptionSize(reinterpret_cast<PangoAttrFontDesc*>(attribute)->desc);
        break;
    case PANGO_ATTR_BASELINE_SHIFT:
        if (isBaselineShiftPangoAbortsOn(reinterpret_cast<PangoAttrInt*>(attribute)->value)) {
            return TRUE;
        }
        [[fallthrough]];
    case PANGO_ATTR_LETTER_SPACING:
    case PANGO_ATTR_RISE:
    case PANGO_ATTR_ABSOLUTE_LINE_HEIGHT: {
        // The named baseline shifts stay as they are.
        auto* value = &reinterpret_cast<PangoAttrInt*>(attribute)->value;
        *value = lengthWithin(*value);
        break;
    }
    case PANGO_ATTR_SCALE: {
        auto* value = &reinterpret_cast<PangoAttrFloat*>(attribute)->value;
        *value =
            factorWithin(*value, kSmallestFontSize / kLargestFontSize, kLargestFontFactor, 1.0);
        break;
    }
    case PANGO_ATTR_LINE_HEIGHT: {
        // 0 is no line height of its own.
        auto* value = &reinterpret_cast<PangoAttrFloat*>(attribute)->value;
        *value = factorWithin(*value, 0.0, kLargestFontFactor, 0.0);
        break;
    }
    default:
        break;
    }
    return FALSE;
}

} // namespace

PangoAttrList* attrListFromString(const char* description) {
    PangoAttrList* list = pango_attr_list_from_string(description);
    if (list) {
        if (PangoAttrList* removed = pango_attr_list_filter(list, limitOrDropAttribute, nullptr)) {
            pango_attr_list_unref(removed);
        }
    }
    return list;
}

PangoLayout* pangoLayoutFromOfxParams(cairo_t* context, std::string message,
                                      TextParamsBundle text) {
    PangoLayout* layout = pango_cairo_create_layout(context);
    if (isSetAndNotZero(text.lineSpacing)) {
        pango_layout_set_spacing(layout, saturatingInt(text.lineSpacing * PANGO_SCALE));
    }
    pango_layout_set_text(layout, message.c_str(), -1);

    PangoFontDescription* description = getFontFamilyWithFace(
        text.fontFamilies, text.fontFamilyCount, text.fontFamily, text.fontFace);
    if (text.fontFace.empty()) {
        pango_font_description_set_style(description, slantIndexToAttr(text.italics));
        pango_font_description_set_weight(description, weightIndexToPangoWeight(text.weight));
        pango_font_description_set_stretch(description, strechIndexToPangoStretch(text.stretch));
    }
    // Pango keeps the size as an int: truncated here, so no size beyond int reaches it.
    pango_font_description_set_absolute_size(description,
                                             saturatingInt(PANGO_SCALE * text.fontSize));
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);

    pango_layout_set_alignment(layout, alignIndexToPangoAlign(text.alignment));
    setTextColorSource(context, text);
    return layout;
}

void setTextColorSource(cairo_t* context, const TextParamsBundle& text) {
    cairo_set_source_rgba(context, text.textColorR, text.textColorG, text.textColorB,
                          text.preColorPass ? 0.0 : text.textColorA);
}

cairo_font_options_t* setPangoLayoutOptions(PangoLayout* layout) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GOOD);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    return options;
}

PangoAttrList* ofxParamsToPangoAttrList(TextParamsBundle text) {
    PangoAttrList* list = pango_attr_list_new();
    if (isSetAndNotZero(text.letterSpace)) {
        pango_attr_list_insert(
            list, pango_attr_letter_spacing_new(saturatingInt(text.letterSpace * PANGO_SCALE)));
    }
    if (text.underline > 0) {
        pango_attr_list_insert(list, underlineIndexToAttr(text.underline));
    }
    return list;
}

PangoAttribute* underlineIndexToAttr(int index) {
    if (index >= 1 && index <= 7) {
        return pango_attr_underline_new(static_cast<PangoUnderline>(index));
    }
    return pango_attr_underline_new(PANGO_UNDERLINE_NONE);
}

void mergePangoAttributeLists(PangoAttrList* target, PangoAttrList* source) {
    if (!target || !source) {
        return;
    }
    GSList* attributes = pango_attr_list_get_attributes(source);
    for (GSList* item = attributes; item; item = item->next) {
        pango_attr_list_change(target, static_cast<PangoAttribute*>(item->data));
    }
    g_slist_free(attributes);
}

gboolean _ptrAttrFilter(PangoAttribute* attribute, gpointer data) {
    return attribute != static_cast<PangoAttribute*>(data);
}

void removeAllAttrsOfType(PangoAttrList** listRef, PangoAttrType type) {
    if (!listRef) {
        return;
    }
    while (*listRef) {
        AttrSearch search{type, nullptr};
        pango_attr_list_filter(*listRef, findFirstOfType, &search);
        if (!search.found) {
            return;
        }
        // Move every other attribute into a new list; the old one keeps only the found one.
        PangoAttrList* others = pango_attr_list_filter(*listRef, _ptrAttrFilter, search.found);
        pango_attr_list_unref(*listRef);
        *listRef = others;
    }
}

PangoAttrList* layoutAttrListFromOfxParams(const TextParamsBundle& text, bool removePreColorAttrs) {
    PangoAttrList* list = ofxParamsToPangoAttrList(text);
    if (text.attrList.empty()) {
        return list;
    }
    if (PangoAttrList* parsed = attrListFromString(text.attrList.c_str())) {
        mergePangoAttributeLists(list, parsed);
        pango_attr_list_unref(parsed);
    }
    if (removePreColorAttrs && text.preColorPass) {
        PangoAttrList* copy = pango_attr_list_copy(list);
        pango_attr_list_unref(list);
        list = copy;
        for (PangoAttrType type : {PANGO_ATTR_FOREGROUND, PANGO_ATTR_FOREGROUND_ALPHA,
                                   PANGO_ATTR_BACKGROUND, PANGO_ATTR_BACKGROUND_ALPHA}) {
            removeAllAttrsOfType(&list, type);
        }
    }
    return list;
}
