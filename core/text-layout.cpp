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

// A paragraph broken into several lines (by a line separator) is kept as one layout keeps it.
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
    std::vector<PangoAttrList*> lists(parts.size(), nullptr);
    GSList* all = pango_attr_list_get_attributes(list);
    for (GSList* item = all; item; item = item->next) {
        auto* attribute = static_cast<PangoAttribute*>(item->data);
        if (attribute->end_index > attribute->start_index) {
            const std::size_t last = paragraphAt(attribute->end_index - 1);
            for (std::size_t k = paragraphAt(attribute->start_index); k <= last; ++k) {
                const guint start = static_cast<guint>(parts[k].start);
                PangoAttribute* moved = pango_attribute_copy(attribute);
                moved->start_index =
                    attribute->start_index > start ? attribute->start_index - start : 0;
                moved->end_index = attribute->end_index - start;
                if (!lists[k]) {
                    lists[k] = pango_attr_list_new();
                }
                pango_attr_list_insert(lists[k], moved);
            }
        }
        pango_attribute_destroy(attribute);
    }
    g_slist_free(all);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (!lists[k]) {
            lists[k] = pango_attr_list_new();
        }
        pango_layout_set_attributes(parts[k].layout, lists[k]);
        pango_attr_list_unref(lists[k]);
    }
}

void TextLayout::setFontOptions() {
    fontOptions = true;
    for (Part& part : parts) {
        cairo_font_options_destroy(setPangoLayoutOptions(part.layout));
    }
}

void TextLayout::update(cairo_t* cairoContext) {
    updated = true;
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
