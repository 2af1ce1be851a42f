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

gboolean isOverlineNone(PangoAttribute* attribute, gpointer) {
    return attribute->klass->type == PANGO_ATTR_OVERLINE &&
           reinterpret_cast<PangoAttrInt*>(attribute)->value != PANGO_OVERLINE_SINGLE;
}

} // namespace

PangoAttrList* attrListFromString(const char* description) {
    PangoAttrList* list = pango_attr_list_from_string(description);
    if (list) {
        if (PangoAttrList* removed = pango_attr_list_filter(list, isOverlineNone, nullptr)) {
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
