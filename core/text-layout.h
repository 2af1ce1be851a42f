#pragma once

#include "TextParamsBundle.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

// Set to "0" to lay every message out as one Pango layout (for comparisons).
inline constexpr const char* kParagraphLayoutsVariable = "PARVELIN_PARAGRAPH_LAYOUTS";

// Messages with fewer paragraphs are always one layout.
inline constexpr int kParagraphLayoutsMinimum = 64;

// The height, in Pango units, that the lines of one layout may take: the int range, less room
// for ink beyond the lines.
inline constexpr long long kWholeLayoutUnits = (1LL << 31) - (1LL << 28);

// A rectangle in Pango units, wide enough for the sum of many layouts' heights.
struct LayoutRectangle {
    long long x, y, width, height;
};

// A rectangle in a context's user space.
struct UserArea {
    double x1, y1, x2, y2;
};

// The message laid out from the record (pangoLayoutFromOfxParams) with the sizes and positions of
// one Pango layout. Pango itemizes each paragraph of a layout after counting the characters in
// front of it, so one layout of many paragraphs costs time quadratic in their number; a message
// of many left-to-right paragraphs of one line each is therefore kept as one layout per
// paragraph, placed the way Pango places the lines of one layout, in 64-bit Pango units. Anything
// else (right-to-left text, line separators, invalid UTF-8) stays one layout. A message kept as
// one layout ends with the lines that fit in its int Pango units (kWholeLayoutUnits).
class TextLayout {
public:
    TextLayout(cairo_t* context, const std::string& message, const TextParamsBundle& text);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The context to make layouts on from here on (a layout kept after its context is gone
    // is given the next one before it is used again).
    void useContext(cairo_t* cairoContext) { context = cairoContext; }

    // pango_layout_set_attributes with the list, its ranges widened to whole characters where
    // they start or end inside one; the caller keeps its reference.
    void setAttributes(PangoAttrList* attributes);
    // setPangoLayoutOptions on every layout.
    void setFontOptions();
    // pango_cairo_update_layout on every layout.
    void update(cairo_t* context);

    // pango_layout_get_extents (logical) and pango_layout_get_pixel_extents (logical); the
    // pixel values are clamped to the int range.
    LayoutRectangle logicalExtents();
    PangoRectangle pixelExtents();

    // Places the paragraphs before drawing (a message kept as one layout is bounded then).
    void prepareDrawing();
    // Calls draw for every layout, whose origin lies (dx, dy) user units from (x0, y0), and leaves
    // the current point at (x0, y0) unless that is far from the target (then there is none). One
    // layout is drawn at the current point. Cairo keeps the current point in 24.8 fixed point, so
    // a paragraph layout is drawn without one, in the user space translated to its origin from
    // the point cairo keeps for (x0, y0): Pango draws it from (0, 0), where one layout draws that
    // line. A layout whose origin lies far from the target (isFarFromTarget) is left out; so is,
    // given an area, a layout whose ink and logical rectangles, grown by margin user units on
    // every side, lie wholly outside it.
    template <typename Draw>
    void forEachLayout(cairo_t* context, double x0, double y0, Draw draw,
                       const UserArea* area = nullptr, double margin = 0.0);
    // pango_layout_get_cursor_pos (strong position) for a byte index into the message.
    LayoutRectangle cursorPosition(int index) const;

    int layoutCount() const { return static_cast<int>(parts.size()); }

private:
    struct Part {
        PangoLayout* layout;
        int start;   // byte offset of the paragraph in the message
        long long x; // origin in the whole text's layout coordinates (Pango units)
        long long y;
        bool reachKnown = false;
        LayoutRectangle reach{0, 0, 0, 0}; // ink and logical rectangles together (Pango units)
    };

    void buildWhole(bool rebuild);
    // One layout keeps its positions in int Pango units: its text ends with the last line that
    // ends within kWholeLayoutUnits of its top.
    void boundWhole();
    // True unless the part's reach, at its origin (x, y), misses the area grown by margin.
    static bool reaches(Part& part, double x, double y, const UserArea& area, double margin);
    void keepOneLinePerLayout();
    void setTabStops();
    void shiftBack();
    void clearShiftsBack();
    void place();

    cairo_t* context;
    std::string message;
    TextParamsBundle text;
    PangoAttrList* attributes = nullptr;
    bool fontOptions = false;
    bool updated = false;
    bool tabsSet = false;
    // A superscript or subscript shift from paragraph from, at byte at there, that ends at byte
    // back of paragraph to, whose attributes were list.
    struct ShiftBack {
        std::size_t from;
        guint at;
        int value;
        std::size_t to;
        guint back;
        PangoAttrList* list = nullptr;
    };
    std::vector<ShiftBack> shiftsBack;
    std::vector<Part> parts;
};

// True when the user-space point lies 2^22 or more pixels from the origin of the context's
// target: cairo keeps coordinates in 24.8 fixed point there, so such a point cannot be drawn at,
// and a layout placed there (its rectangles lie within the int range of Pango units, 2^21
// pixels at scale 1, of its origin) cannot reach a surface's pixels.
bool isFarFromTarget(cairo_t* context, double x, double y);

template <typename Draw>
void TextLayout::forEachLayout(cairo_t* cairoContext, double x0, double y0, Draw draw,
                               const UserArea* area, double margin) {
    if (parts.size() == 1) {
        if (!isFarFromTarget(cairoContext, x0, y0)) {
            cairo_move_to(cairoContext, x0, y0);
            draw(parts[0].layout, 0.0, 0.0);
        }
        return;
    }
    // The origin as cairo keeps it for one layout.
    double ox = x0, oy = y0;
    if (!isFarFromTarget(cairoContext, x0, y0)) {
        cairo_move_to(cairoContext, x0, y0);
        cairo_get_current_point(cairoContext, &ox, &oy);
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(cairoContext, &matrix);
    for (Part& part : parts) {
        const double dx = static_cast<double>(part.x) / PANGO_SCALE;
        const double dy = static_cast<double>(part.y) / PANGO_SCALE;
        if ((area && !reaches(part, x0 + dx, y0 + dy, *area, margin)) ||
            isFarFromTarget(cairoContext, x0 + dx, y0 + dy)) {
            continue;
        }
        cairo_translate(cairoContext, ox + dx, oy + dy);
        cairo_new_sub_path(cairoContext);
        draw(part.layout, dx, dy);
        cairo_set_matrix(cairoContext, &matrix);
    }
    if (isFarFromTarget(cairoContext, x0, y0)) {
        cairo_new_path(cairoContext);
    } else {
        cairo_move_to(cairoContext, x0, y0);
    }
}
