#include "text-layout.h"

#include "draw-layout.h"
#include "layer-surface.h"
#include "saturating-int.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool paragraphLayoutsEnabled() {
    const char* value = std::getenv(kParagraphLayoutsVariable);
    return !(value && std::strcmp(value, "0") == 0);
}

struct Paragraph {
    int start;
    int length;
};

// Paragraphs as Pango finds them in one layout's text.
std::vector<Paragraph> findParagraphs(const char* text, int length) {
    std::vector<Paragraph> paragraphs;
    int start = 0;
    while (true) {
        int delimiter = 0, next = 0;
        pango_find_paragraph_boundary(text + start, length - start, &delimiter, &next);
        paragraphs.push_back({start, delimiter});
        if (next == delimiter) {
            break; // no delimiter: the last paragraph
        }
        start += next;
        if (start >= length) {
            paragraphs.push_back({length, 0}); // the empty line after a final delimiter
            break;
        }
    }
    return paragraphs;
}

// Pango's horizontal offset of a line of one layout without a width: none for the layout's
// logical extents (layoutWidth -1), alignment within the widest line for drawing.
long long lineOffset(PangoAlignment alignment, long long layoutWidth, long long lineWidth) {
    if (layoutWidth <= 0) {
        return 0;
    }
    switch (alignment) {
    case PANGO_ALIGN_RIGHT:
        return layoutWidth - lineWidth;
    case PANGO_ALIGN_CENTER: {
        long long offset = (layoutWidth - lineWidth) / 2;
        if (((layoutWidth | lineWidth) & (PANGO_SCALE - 1)) == 0) {
            offset = PANGO_UNITS_ROUND(offset);
        }
        return offset;
    }
    default:
        return 0;
    }
}

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The start of the character the index lies in, or the index itself past the text.
guint characterStart(const char* text, guint length, guint index) {
    while (index > 0 && index < length && isContinuationByte(text[index])) {
        --index;
    }
    return index;
}

// The end of the character the index lies in (the index itself on a character boundary).
guint characterEnd(const char* text, guint length, guint index) {
    while (index < length && isContinuationByte(text[index])) {
        ++index;
    }
    return index;
}

struct HeldText {
    const char* text;
    guint length;
    bool insideCharacter;
};

// Filter that takes nothing out and notes a range that starts or ends inside a character.
gboolean noteInsideCharacter(PangoAttribute* attribute, gpointer data) {
    auto* held = static_cast<HeldText*>(data);
    held->insideCharacter =
        held->insideCharacter ||
        characterStart(held->text, held->length, attribute->start_index) !=
            attribute->start_index ||
        characterEnd(held->text, held->length, attribute->end_index) != attribute->end_index;
    return FALSE;
}

// The list with each range that starts or ends inside a character widened to the whole
// character, as one layout applies such a range to the character (Pango would otherwise split
// its items inside the character). A new reference; the list itself when nothing moves.
PangoAttrList* onCharacterBoundaries(PangoAttrList* list, const char* text, guint length) {
    HeldText held{text, length, false};
    pango_attr_list_filter(list, noteInsideCharacter, &held);
    if (!held.insideCharacter) {
        return pango_attr_list_ref(list);
    }
    PangoAttrList* result = pango_attr_list_new();
    GSList* all = pango_attr_list_get_attributes(list);
    // In list order: moving starts down keeps them sorted, so the order stays.
    for (GSList* item = all; item; item = item->next) {
        auto* attribute = static_cast<PangoAttribute*>(item->data);
        attribute->start_index = characterStart(text, length, attribute->start_index);
        attribute->end_index = characterEnd(text, length, attribute->end_index);
        pango_attr_list_insert(result, attribute);
    }
    g_slist_free(all);
    return result;
}

// Pango units to pixels, rounded down (PANGO_PIXELS_FLOOR) or up (PANGO_PIXELS_CEIL).
long long pixelsFloor(long long units) {
    return units >= 0 ? units / PANGO_SCALE : -((-units + PANGO_SCALE - 1) / PANGO_SCALE);
}

long long pixelsCeil(long long units) {
    return -pixelsFloor(-units);
}

PangoRectangle firstLineExtents(PangoLayout* layout) {
    PangoRectangle logical{0, 0, 0, 0};
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
    return logical;
}

// The font that Pango takes the default tab width from: the layout's font with the attributes at
// its first character. A new description; the language, if an attribute gives one, in language.
PangoFontDescription* startFont(PangoLayout* layout, PangoLanguage** language) {
    PangoFontDescription* font = pango_font_description_copy(
        pango_context_get_font_description(pango_layout_get_context(layout)));
    if (const PangoFontDescription* own = pango_layout_get_font_description(layout)) {
        pango_font_description_merge(font, own, TRUE);
    }
    *language = nullptr;
    if (PangoAttrList* attributes = pango_layout_get_attributes(layout)) {
        PangoAttrIterator* iterator = pango_attr_list_get_iterator(attributes);
        pango_attr_iterator_get_font(iterator, font, language, nullptr);
        pango_attr_iterator_destroy(iterator);
        // The iterator leaves the family pointing into the attribute: give the font a copy.
        pango_font_description_set_family(font, pango_font_description_get_family(font));
    }
    return font;
}

// The vertical offset of the run holding the byte index of a one-line layout.
int runOffsetAt(PangoLayout* layout, guint index) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    for (GSList* item = line ? line->runs : nullptr; item; item = item->next) {
        auto* run = static_cast<PangoLayoutRun*>(item->data);
        if (guint(run->item->offset) <= index &&
            index < guint(run->item->offset + run->item->length)) {
            return run->y_offset;
        }
    }
    return 0;
}

struct ShiftFilter {
    guint at;
    int value;
};

gboolean isShiftFrom(PangoAttribute* attribute, gpointer data) {
    const auto* shift = static_cast<ShiftFilter*>(data);
    return attribute->klass->type == PANGO_ATTR_BASELINE_SHIFT &&
           attribute->start_index == shift->at &&
           reinterpret_cast<PangoAttrInt*>(attribute)->value == shift->value;
}

// The distance that baseline shifts of the value starting at the byte index of a one-line layout
// move the character there by (each, when there are several alike).
int shiftAt(PangoLayout* layout, guint index, int value) {
    PangoAttrList* without = pango_attr_list_copy(pango_layout_get_attributes(layout));
    ShiftFilter filter{index, value};
    PangoAttrList* removed = pango_attr_list_filter(without, isShiftFrom, &filter);
    int count = 0;
    if (removed) {
        GSList* all = pango_attr_list_get_attributes(removed);
        for (GSList* item = all; item; item = item->next) {
            ++count;
            pango_attribute_destroy(static_cast<PangoAttribute*>(item->data));
        }
        g_slist_free(all);
        pango_attr_list_unref(removed);
    }
    PangoLayout* probe = pango_layout_copy(layout);
    pango_layout_set_attributes(probe, without);
    const int distance = runOffsetAt(layout, index) - runOffsetAt(probe, index);
    g_object_unref(probe);
    pango_attr_list_unref(without);
    return count > 0 ? distance / count : 0;
}

// Pango's default tab width of a layout: eight spaces of its start font (startFont).
int defaultTabWidth(PangoLayout* layout) {
    PangoLanguage* language = nullptr;
    PangoFontDescription* font = startFont(layout, &language);
    PangoLayout* spaces = pango_layout_copy(layout);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_font_desc_new(font));
    if (language) {
        pango_attr_list_insert(attributes, pango_attr_language_new(language));
    }
    pango_layout_set_attributes(spaces, attributes);
    pango_layout_set_tabs(spaces, nullptr);
    pango_layout_set_text(spaces, "        ", 8);
    PangoRectangle logical{0, 0, 0, 0};
    pango_layout_get_extents(spaces, nullptr, &logical);
    pango_attr_list_unref(attributes);
    g_object_unref(spaces);
    pango_font_description_free(font);
    return logical.width > 0 ? logical.width : 50 * PANGO_SCALE;
}

// Gives a one-line layout explicit tab stops where a layout with default stops every width
// units, starting in another font, puts its tabs: the first multiple of width at least width / 8
// past the text before the tab (explicit stops need one unit).
void setDefaultTabStops(PangoLayout* layout, long long width) {
    const char* held = pango_layout_get_text(layout);
    std::vector<long long> skipped; // multiples that a tab of the text must pass
    for (std::size_t tries = 0; tries <= std::strlen(held); ++tries) {
        const long long count = std::max(
            2LL, (skipped.empty() ? 0 : *std::max_element(skipped.begin(), skipped.end())) + 2);
        PangoTabArray* tabs = pango_tab_array_new(0, FALSE);
        int n = 0;
        for (long long m = 1; m <= count; ++m) {
            if (std::find(skipped.begin(), skipped.end(), m) == skipped.end()) {
                pango_tab_array_resize(tabs, n + 1);
                pango_tab_array_set_tab(tabs, n++, PANGO_TAB_LEFT, clampedInt(m * width));
            }
        }
        pango_layout_set_tabs(layout, tabs);
        pango_tab_array_free(tabs);
        bool moved = false;
        for (const char* tab = std::strchr(held, '\t'); tab; tab = std::strchr(tab + 1, '\t')) {
            PangoRectangle position{0, 0, 0, 0};
            pango_layout_index_to_pos(layout, static_cast<int>(tab - held), &position);
            const long long x = position.x, stop = x + position.width;
            const long long expected = std::max(1LL, (x + width / 8 + width - 1) / width) * width;
            if (stop != expected) {
                if (stop >= expected || stop % width != 0 ||
                    std::find(skipped.begin(), skipped.end(), stop / width) != skipped.end()) {
                    return; // not a stop of the default ones
                }
                skipped.push_back(stop / width);
                moved = true;
                break;
            }
        }
        if (!moved) {
            return;
        }
    }
}

} // namespace

TextLayout::TextLayout(cairo_t* cairoContext, const std::string& shown,
                       const TextParamsBundle& record)
    : context(cairoContext), message(shown.c_str()), text(record) {
    const int length = static_cast<int>(message.size());
    std::vector<Paragraph> paragraphs;
    if (paragraphLayoutsEnabled() && g_utf8_validate(message.data(), length, nullptr)) {
        paragraphs = findParagraphs(message.data(), length);
    }
    if (static_cast<int>(paragraphs.size()) < kParagraphLayoutsMinimum) {
        buildWhole(false);
        return;
    }
    for (const Paragraph& paragraph : paragraphs) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const PangoDirection direction =
            pango_find_base_dir(message.data() + paragraph.start, paragraph.length);
        G_GNUC_END_IGNORE_DEPRECATIONS
        if (direction == PANGO_DIRECTION_RTL) {
            buildWhole(false);
            return;
        }
    }
    parts.reserve(paragraphs.size());
    PangoLayout* first = pangoLayoutFromOfxParams(
        context, message.substr(paragraphs[0].start, paragraphs[0].length), text);
    parts.push_back({first, 0, 0, 0});
    for (std::size_t i = 1; i < paragraphs.size(); ++i) {
        PangoLayout* layout = pango_layout_copy(first);
        pango_layout_set_text(layout, message.data() + paragraphs[i].start, paragraphs[i].length);
        parts.push_back({layout, paragraphs[i].start, 0, 0});
    }
}

TextLayout::~TextLayout() {
    for (Part& part : parts) {
        g_object_unref(part.layout);
    }
    if (attributes) {
        pango_attr_list_unref(attributes);
    }
    clearShiftsBack();
}

void TextLayout::clearShiftsBack() {
    for (ShiftBack& shift : shiftsBack) {
        if (shift.list) {
            pango_attr_list_unref(shift.list);
        }
    }
    shiftsBack.clear();
}

// One layout of the whole message; a rebuild applies what was set so far and keeps the context's
// source.
void TextLayout::buildWhole(bool rebuild) {
    for (Part& part : parts) {
        g_object_unref(part.layout);
    }
    parts.clear();
    // On a context in an error state cairo_get_source returns a new pattern that nobody
    // releases, and cairo_set_source does nothing there.
    cairo_pattern_t* source = nullptr;
    if (rebuild && cairo_status(context) == CAIRO_STATUS_SUCCESS) {
        source = cairo_pattern_reference(cairo_get_source(context));
    }
    parts.push_back({pangoLayoutFromOfxParams(context, message, text), 0, 0, 0});
    if (source) {
        cairo_set_source(context, source);
        cairo_pattern_destroy(source);
    }
    if (!rebuild) {
        return;
    }
    if (fontOptions) {
        cairo_font_options_destroy(setPangoLayoutOptions(parts[0].layout));
    }
    if (attributes) {
        pango_layout_set_attributes(parts[0].layout, attributes);
    }
    if (updated) {
        pango_cairo_update_layout(context, parts[0].layout);
    }
}

// A paragraph broken into several lines (by a line separator) is kept as one layout keeps it;
// the paragraphs of one line are given one layout's tab stops.
void TextLayout::keepOneLinePerLayout() {
    if (parts.size() == 1) {
        return;
    }
    for (const Part& part : parts) {
        if (pango_layout_get_line_count(part.layout) != 1) {
            buildWhole(true);
            return;
        }
    }
    if (!tabsSet) {
        shiftBack();
    }
    setTabStops();
}

// A superscript or subscript shift that one layout keeps from an earlier paragraph is undone
// where its range ends: the paragraph where it ends is given a shift back by the distance that
// the shift moves its first character by.
void TextLayout::shiftBack() {
    for (std::size_t i = 0; i < shiftsBack.size(); ++i) {
        const std::size_t to = shiftsBack[i].to;
        bool first = true;
        for (std::size_t j = 0; j < i; ++j) {
            first = first && shiftsBack[j].to != to;
        }
        if (!first) {
            continue;
        }
        PangoAttrList* list = pango_attr_list_copy(shiftsBack[i].list);
        for (std::size_t j = i; j < shiftsBack.size(); ++j) {
            const ShiftBack& shift = shiftsBack[j];
            if (shift.to != to) {
                continue;
            }
            const int distance = shiftAt(parts[shift.from].layout, shift.at, shift.value);
            // Shifts within 1024 units name superscript or subscript: two shifts make it.
            const int apart = distance > 1024 || distance < -1024 ? 0 : 4096;
            for (const int value : {apart - distance, -apart}) {
                if (value != 0) {
                    PangoAttribute* undo = pango_attr_baseline_shift_new(value);
                    undo->start_index = shift.back;
                    undo->end_index =
                        static_cast<guint>(std::strlen(pango_layout_get_text(parts[to].layout)));
                    pango_attr_list_insert(list, undo);
                }
            }
        }
        pango_layout_set_attributes(parts[to].layout, list);
        pango_attr_list_unref(list);
    }
}

// One layout's default tab stops are those of the font at its start; a paragraph that starts in
// another font is given them explicitly.
void TextLayout::setTabStops() {
    if (tabsSet) {
        return;
    }
    tabsSet = true;
    PangoLanguage* language = nullptr;
    PangoFontDescription* font = startFont(parts[0].layout, &language);
    int width = 0;
    for (Part& part : parts) {
        PangoLanguage* own = nullptr;
        PangoFontDescription* start = nullptr;
        if (std::strchr(pango_layout_get_text(part.layout), '\t')) {
            start = startFont(part.layout, &own);
        }
        if (start && (own != language || !pango_font_description_equal(start, font))) {
            if (width == 0) {
                width = defaultTabWidth(parts[0].layout);
            }
            setDefaultTabStops(part.layout, width);
        } else if (start) {
            pango_layout_set_tabs(part.layout, nullptr);
        }
        if (start) {
            pango_font_description_free(start);
        }
    }
    pango_font_description_free(font);
}

void TextLayout::setAttributes(PangoAttrList* given) {
    // The text as the layouts hold it (Pango replaces invalid bytes of one layout's text).
    const char* held = parts.size() == 1 ? pango_layout_get_text(parts[0].layout) : message.data();
    PangoAttrList* list =
        given ? onCharacterBoundaries(given, held, static_cast<guint>(std::strlen(held))) : nullptr;
    if (attributes) {
        pango_attr_list_unref(attributes);
    }
    attributes = list;
    tabsSet = false;
    clearShiftsBack();
    if (parts.size() == 1) {
        pango_layout_set_attributes(parts[0].layout, list);
        return;
    }
    if (!list) {
        for (Part& part : parts) {
            pango_layout_set_attributes(part.layout, nullptr);
        }
        return;
    }
    // Each attribute goes to the paragraphs it reaches, delimiters included, with its range moved
    // to the paragraph's start as pango_attr_list_update moves it.
    std::vector<int> starts;
    starts.reserve(parts.size());
    for (const Part& part : parts) {
        starts.push_back(part.start);
    }
    const auto paragraphAt = [&starts](guint index) {
        const auto after = std::upper_bound(starts.begin(), starts.end(), index,
                                            [](guint i, int start) { return i < guint(start); });
        return static_cast<std::size_t>(after - starts.begin()) - 1;
    };
    const auto textLength = [this](std::size_t k) {
        return static_cast<guint>(std::strlen(pango_layout_get_text(parts[k].layout)));
    };
    std::vector<PangoAttrList*> lists(parts.size(), nullptr);
    const auto add = [&lists](std::size_t k, PangoAttribute* moved) {
        if (!lists[k]) {
            lists[k] = pango_attr_list_new();
        }
        pango_attr_list_insert(lists[k], moved);
    };
    GSList* all = pango_attr_list_get_attributes(list);
    for (GSList* item = all; item; item = item->next) {
        auto* attribute = static_cast<PangoAttribute*>(item->data);
        if (attribute->end_index > attribute->start_index) {
            const std::size_t first = paragraphAt(attribute->start_index);
            std::size_t last = paragraphAt(attribute->end_index - 1);
            const PangoAttrType type = attribute->klass->type;
            // One layout starts a font scale or baseline shift where its range starts, and
            // scales or shifts no paragraph after that one.
            if (type == PANGO_ATTR_FONT_SCALE || type == PANGO_ATTR_BASELINE_SHIFT) {
                last = first;
            }
            for (std::size_t k = first; k <= last; ++k) {
                const guint start = static_cast<guint>(parts[k].start);
                PangoAttribute* moved = pango_attribute_copy(attribute);
                moved->start_index =
                    attribute->start_index > start ? attribute->start_index - start : 0;
                moved->end_index = attribute->end_index - start;
                add(k, moved);
            }
            const std::size_t end = paragraphAt(attribute->end_index);
            // Where a font-scale or baseline-shift range ends inside a later paragraph's text,
            // one layout ends an item there, so that the characters on either side are shaped
            // apart (no kerning across): that paragraph is given the item break by a fallback
            // attribute of the default value, which changes nothing else.
            if ((type == PANGO_ATTR_FONT_SCALE || type == PANGO_ATTR_BASELINE_SHIFT) &&
                end != first && attribute->end_index > guint(parts[end].start) &&
                attribute->end_index - parts[end].start < textLength(end)) {
                PangoAttribute* item = pango_attr_fallback_new(TRUE);
                item->start_index = 0;
                item->end_index = attribute->end_index - parts[end].start;
                add(end, item);
            }
            // A shift that one layout started on a character of an earlier paragraph is undone
            // where its range ends inside a paragraph's text: what follows there moves back by
            // the shift. Superscript and subscript shifts depend on the fonts (shiftBack).
            const int shift = reinterpret_cast<PangoAttrInt*>(attribute)->value;
            if (type == PANGO_ATTR_BASELINE_SHIFT && end != first && shift != 0 &&
                attribute->start_index - parts[first].start < textLength(first) &&
                attribute->end_index > guint(parts[end].start) &&
                attribute->end_index - parts[end].start < textLength(end)) {
                const guint back = attribute->end_index - parts[end].start;
                if (shift > 1024 || shift < -1024) {
                    PangoAttribute* undo = pango_attr_baseline_shift_new(-shift);
                    undo->start_index = back;
                    undo->end_index = textLength(end);
                    add(end, undo);
                } else {
                    shiftsBack.push_back(
                        {first, attribute->start_index - parts[first].start, shift, end, back});
                }
            }
        }
        pango_attribute_destroy(attribute);
    }
    g_slist_free(all);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (!lists[k]) {
            lists[k] = pango_attr_list_new();
        }
        for (ShiftBack& shift : shiftsBack) {
            if (shift.to == k && !shift.list) {
                shift.list = pango_attr_list_ref(lists[k]);
            }
        }
        pango_layout_set_attributes(parts[k].layout, lists[k]);
        pango_attr_list_unref(lists[k]);
    }
}

void TextLayout::setFontOptions() {
    fontOptions = true;
    tabsSet = false;
    for (Part& part : parts) {
        cairo_font_options_destroy(setPangoLayoutOptions(part.layout));
    }
}

void TextLayout::update(cairo_t* cairoContext) {
    updated = true;
    tabsSet = false;
    for (Part& part : parts) {
        pango_cairo_update_layout(cairoContext, part.layout);
    }
}

void TextLayout::boundWhole() {
    PangoLayout* layout = parts[0].layout;
    const long long spacing = pango_layout_get_spacing(layout);
    long long y = 0;
    const PangoLayoutLine* previous = nullptr;
    for (GSList* item = pango_layout_get_lines_readonly(layout); item; item = item->next) {
        auto* line = static_cast<PangoLayoutLine*>(item->data);
        PangoRectangle logical{0, 0, 0, 0};
        pango_layout_line_get_extents(line, nullptr, &logical);
        if (y + logical.height > kWholeLayoutUnits && previous) {
            // Cut at the end of the previous line, before its delimiter.
            message.resize(static_cast<std::size_t>(previous->start_index + previous->length));
            buildWhole(true);
            return;
        }
        y += logical.height + spacing;
        previous = line;
    }
}

LayoutRectangle TextLayout::logicalExtents() {
    keepOneLinePerLayout();
    LayoutRectangle logical{0, 0, 0, 0};
    if (parts.size() == 1) {
        boundWhole();
        PangoRectangle whole{0, 0, 0, 0};
        pango_layout_get_extents(parts[0].layout, nullptr, &whole);
        return LayoutRectangle{whole.x, whole.y, whole.width, whole.height};
    }
    const PangoAlignment alignment = pango_layout_get_alignment(parts[0].layout);
    const long long spacing = pango_layout_get_spacing(parts[0].layout);
    // Each paragraph's extents are one layout's ints; their sums need more.
    long long y = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PangoRectangle line = firstLineExtents(parts[i].layout);
        const long long x = line.x + lineOffset(alignment, -1, line.width);
        if (i == 0) {
            logical.x = x;
            logical.width = line.width;
        } else {
            const long long left = std::min(logical.x, x);
            logical.width = std::max(logical.x + logical.width, x + line.width) - left;
            logical.x = left;
        }
        logical.height = y + line.height - logical.y;
        y += line.height + spacing;
    }
    return logical;
}

// As pango_extents_to_pixels does with an inclusive rectangle.
PangoRectangle TextLayout::pixelExtents() {
    const LayoutRectangle logical = logicalExtents();
    const long long x = pixelsFloor(logical.x), y = pixelsFloor(logical.y);
    return PangoRectangle{clampedInt(x), clampedInt(y),
                          clampedInt(pixelsCeil(logical.x + logical.width) - x),
                          clampedInt(pixelsCeil(logical.y + logical.height) - y)};
}

// Origins of the paragraphs as the lines of one layout: stacked with the layout's spacing and
// aligned within the widest line.
void TextLayout::place() {
    if (parts.size() == 1) {
        return;
    }
    const PangoAlignment alignment = pango_layout_get_alignment(parts[0].layout);
    const long long spacing = pango_layout_get_spacing(parts[0].layout);
    const long long width = logicalExtents().width;
    long long y = 0;
    for (Part& part : parts) {
        const PangoRectangle line = firstLineExtents(part.layout);
        part.x = lineOffset(alignment, width, line.width);
        part.y = y;
        y += line.height + spacing;
    }
}

void TextLayout::prepareDrawing() {
    keepOneLinePerLayout();
    if (parts.size() == 1) {
        boundWhole();
        return;
    }
    place();
}

bool TextLayout::reaches(Part& part, double x, double y, const UserArea& area, double margin) {
    if (!part.reachKnown) {
        PangoRectangle ink, logical;
        pango_layout_get_extents(part.layout, &ink, &logical);
        const long long left = std::min(ink.x, logical.x), top = std::min(ink.y, logical.y);
        const long long right = std::max(0LL + ink.x + ink.width, 0LL + logical.x + logical.width);
        const long long bottom =
            std::max(0LL + ink.y + ink.height, 0LL + logical.y + logical.height);
        part.reach = LayoutRectangle{left, top, right - left, bottom - top};
        part.reachKnown = true;
    }
    const double scale = 1.0 / PANGO_SCALE;
    const double x1 = x + static_cast<double>(part.reach.x) * scale - margin;
    const double y1 = y + static_cast<double>(part.reach.y) * scale - margin;
    const double x2 = x + (static_cast<double>(part.reach.x) + part.reach.width) * scale + margin;
    const double y2 = y + (static_cast<double>(part.reach.y) + part.reach.height) * scale + margin;
    // Written so that a NaN anywhere keeps the part.
    return !(x2 < area.x1 || x1 > area.x2 || y2 < area.y1 || y1 > area.y2);
}

LayoutRectangle TextLayout::cursorPosition(int index) const {
    // A bounded layout holds less of the message.
    index = std::min(index, static_cast<int>(message.size()));
    std::size_t i = 0;
    while (i + 1 < parts.size() && parts[i + 1].start <= index) {
        ++i;
    }
    PangoRectangle position{0, 0, 0, 0};
    pango_layout_get_cursor_pos(parts[i].layout, index - parts[i].start, &position, nullptr);
    return LayoutRectangle{position.x + parts[i].x, position.y + parts[i].y, position.width,
                           position.height};
}

bool isFarFromTarget(cairo_t* context, double x, double y) {
    userToTargetPixel(context, &x, &y);
    // Written so that NaN is not far.
    return std::fabs(x) >= kFixedPointReachPixels || std::fabs(y) >= kFixedPointReachPixels;
}
