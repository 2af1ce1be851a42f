#include "draw-text.h"

#include "TextReveal.h"
#include "cairou-gaussian-blur.h"
#include "draw-layout.h"
#include "draw-measure.h"
#include "draw-text-engine.h"
#include "drawn-layout-cache.h"
#include "layer-surface.h"
#include "saturating-int.h"
#include "text-layout.h"

#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

int cellValue(const int* cell) {
    return cell ? *cell : 0;
}

// Colour glyphs (bitmap, layered or SVG emoji) have no useful outline: a bitmap font's "path"
// is a trace of its pixel squares.
bool isColorFont(PangoFont* font) {
    if (!font) {
        return false;
    }
    hb_font_t* hbFont = pango_font_get_hb_font(font);
    if (!hbFont) {
        return false;
    }
    hb_face_t* face = hb_font_get_face(hbFont);
    return hb_ot_color_has_png(face) || hb_ot_color_has_layers(face) || hb_ot_color_has_svg(face);
}

// Adds the layout's outlines to the path at the current point, leaving out colour glyphs.
void appendTextPath(cairo_t* context, PangoLayout* layout) {
    bool hasColorRun = false;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run(iter);
        if (run && isColorFont(run->item->analysis.font)) {
            hasColorRun = true;
        }
    } while (!hasColorRun && pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    if (!hasColorRun) {
        pango_cairo_layout_path(context, layout);
        return;
    }

    // Same lines with the colour glyphs blanked; advances and decorations stay.
    PangoLayout* outlines = pango_layout_copy(layout);
    iter = pango_layout_get_iter(outlines);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run(iter);
        if (run && isColorFont(run->item->analysis.font)) {
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                run->glyphs->glyphs[i].glyph = PANGO_GLYPH_EMPTY;
            }
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    pango_cairo_layout_path(context, outlines);
    g_object_unref(outlines);
}

// An alpha as the 8-bit value a layer stores for it.
int alphaByte(double alpha) {
    return !(alpha > 0.0) ? 0 : alpha >= 1.0 ? 255 : static_cast<int>(alpha * 255.0 + 0.5);
}

// Whether glyphs drawn with the pattern leave any alpha: not for a solid colour or gradient
// whose every alpha is stored as 0.
bool leavesAlpha(cairo_pattern_t* pattern) {
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 0.0;
    if (cairo_pattern_get_rgba(pattern, &red, &green, &blue, &alpha) == CAIRO_STATUS_SUCCESS) {
        return alphaByte(alpha) > 0;
    }
    int stops = 0;
    if (cairo_pattern_get_color_stop_count(pattern, &stops) == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < stops; ++i) {
            double offset = 0.0;
            cairo_pattern_get_color_stop_rgba(pattern, i, &offset, &red, &green, &blue, &alpha);
            if (alphaByte(alpha) > 0) {
                return true;
            }
        }
        return false;
    }
    return true;
}

// Colour glyphs larger than this many device pixels are drawn at this size and scaled up, and
// outline glyphs larger than the second size are filled as paths: cairo would make an image of
// each whole glyph at its full size.
constexpr double kLargestColorGlyphPixels = 1024.0;
constexpr double kLargestOutlineGlyphPixels = 4096.0;

// Device pixels per user unit of a context: the square root of its transformation's scale.
double devicePixelsPerUnit(cairo_t* context) {
    double sx = 1.0, sy = 1.0;
    cairo_surface_get_device_scale(cairo_get_target(context), &sx, &sy);
    cairo_matrix_t m;
    cairo_get_matrix(context, &m);
    const double det = std::fabs((m.xx * m.yy - m.xy * m.yx) * sx * sy);
    return std::isfinite(det) ? std::sqrt(det) : 0.0;
}

// Shows a run of glyphs at (x, baseline) whose ink rectangle (relative to that point) is ink,
// at reduced size and scaled up when the glyphs are colour glyphs larger than
// kLargestColorGlyphPixels; only the part inside the clip is drawn then.
void showGlyphRun(cairo_t* context, PangoFont* font, PangoGlyphString* glyphs, double x,
                  double baseline, const PangoRectangle& ink) {
    const double perUnit = devicePixelsPerUnit(context);
    const double inkPixels = ink.height / double(PANGO_SCALE) * perUnit;
    if (!(inkPixels > kLargestColorGlyphPixels) || !isColorFont(font)) {
        cairo_move_to(context, x, baseline);
        pango_cairo_show_glyph_string(context, font, glyphs);
        return;
    }
    double cx1 = 0.0, cy1 = 0.0, cx2 = 0.0, cy2 = 0.0;
    cairo_clip_extents(context, &cx1, &cy1, &cx2, &cy2);
    // Temporary pixels per user unit, on a grid of them from the ink's corner, whatever the clip.
    const double scale = perUnit * kLargestColorGlyphPixels / inkPixels;
    const double inkX = x + ink.x / double(PANGO_SCALE);
    const double inkY = baseline + ink.y / double(PANGO_SCALE);
    const auto onGrid = [scale](double origin, double value) {
        return origin + std::floor((value - origin) * scale) / scale;
    };
    const double x1 = onGrid(inkX, std::max(cx1, inkX));
    const double y1 = onGrid(inkY, std::max(cy1, inkY));
    const double x2 = std::min(cx2, x + (ink.x + ink.width) / double(PANGO_SCALE));
    const double y2 = std::min(cy2, baseline + (ink.y + ink.height) / double(PANGO_SCALE));
    if (!(x2 > x1) || !(y2 > y1)) {
        return;
    }
    const double width = std::ceil((x2 - x1) * scale) + 2.0;
    const double height = std::ceil((y2 - y1) * scale) + 2.0;
    if (!(width * height < 1.0e8)) {
        return;
    }
    cairo_surface_t* glyphsImage = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    cairo_t* glyphsContext = cairo_create(glyphsImage);
    cairo_scale(glyphsContext, scale, scale);
    cairo_translate(glyphsContext, -x1 + 1.0 / scale, -y1 + 1.0 / scale);
    cairo_set_source_rgba(glyphsContext, 0.0, 0.0, 0.0, 1.0);
    cairo_move_to(glyphsContext, x, baseline);
    pango_cairo_show_glyph_string(glyphsContext, font, glyphs);
    cairo_destroy(glyphsContext);
    // Cairo keeps a new image marked clear when the last colour glyph it shows lands outside the
    // image, whatever the glyphs before it drew, and then draws nothing from it.
    cairo_surface_mark_dirty(glyphsImage);

    cairo_save(context);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(glyphsImage);
    cairo_matrix_t toImage;
    cairo_matrix_init_scale(&toImage, scale, scale);
    cairo_matrix_translate(&toImage, -x1 + 1.0 / scale, -y1 + 1.0 / scale);
    cairo_pattern_set_matrix(pattern, &toImage);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_set_source(context, pattern);
    cairo_new_path(context);
    cairo_rectangle(context, x1, y1, x2 - x1, y2 - y1);
    cairo_fill(context);
    cairo_pattern_destroy(pattern);
    cairo_restore(context);
    cairo_surface_destroy(glyphsImage);
}

// Whether a run's glyphs, of that ink (pango_layout_iter_get_run_extents), are larger than
// kLargestColorGlyphPixels (colour glyphs) or kLargestOutlineGlyphPixels on the context.
bool isLargeRun(PangoLayoutRun* run, const PangoRectangle& ink, double perUnit) {
    const double limit = isColorFont(run->item->analysis.font) ? kLargestColorGlyphPixels
                                                               : kLargestOutlineGlyphPixels;
    // The height: a run of many glyphs is wide.
    return ink.height / double(PANGO_SCALE) * perUnit > limit;
}

// Whether a layout holds runs that isLargeRun finds large on this context.
bool hasLargeRun(cairo_t* context, PangoLayout* layout) {
    const double perUnit = devicePixelsPerUnit(context);
    bool large = false;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run(iter);
        if (run && run->glyphs->num_glyphs > 0) {
            PangoRectangle ink;
            pango_layout_iter_get_run_extents(iter, &ink, nullptr);
            large = isLargeRun(run, ink, perUnit);
        }
    } while (!large && pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return large;
}

// The source Pango's cairo renderer gives a run: its foreground colour and alpha attributes over
// the context's source.
void setRunSource(cairo_t* context, PangoLayoutRun* run) {
    const PangoColor* colour = nullptr;
    int alphaValue = 0;
    for (GSList* l = run->item->analysis.extra_attrs; l; l = l->next) {
        const auto* attribute = static_cast<const PangoAttribute*>(l->data);
        if (attribute->klass->type == PANGO_ATTR_FOREGROUND) {
            colour = &reinterpret_cast<const PangoAttrColor*>(attribute)->color;
        } else if (attribute->klass->type == PANGO_ATTR_FOREGROUND_ALPHA) {
            alphaValue = reinterpret_cast<const PangoAttrInt*>(attribute)->value;
        }
    }
    if (!colour && !alphaValue) {
        return;
    }
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 1.0;
    if (colour) {
        red = colour->red / 65535.0;
        green = colour->green / 65535.0;
        blue = colour->blue / 65535.0;
    } else if (cairo_pattern_get_type(cairo_get_source(context)) == CAIRO_PATTERN_TYPE_SOLID) {
        cairo_pattern_get_rgba(cairo_get_source(context), &red, &green, &blue, &alpha);
    }
    if (alphaValue) {
        alpha = alphaValue / 65535.0;
    }
    cairo_set_source_rgba(context, red, green, blue, alpha);
}

// Draws the runs of a layout whose top-left corner is at (x, y): the colour runs with
// showGlyphRun, or with largeOnly the runs isLargeRun finds large, colour runs with showGlyphRun
// and the others as filled outlines, which cairo draws within the clip.
void showRuns(cairo_t* context, PangoLayout* layout, double x, double y, bool largeOnly) {
    const double perUnit = devicePixelsPerUnit(context);
    const bool colourShows = leavesAlpha(cairo_get_source(context));
    double cx1 = 0.0, cy1 = 0.0, cx2 = 0.0, cy2 = 0.0;
    cairo_clip_extents(context, &cx1, &cy1, &cx2, &cy2);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run(iter);
        if (!run) {
            continue;
        }
        PangoRectangle ink, logical;
        pango_layout_iter_get_run_extents(iter, &ink, &logical);
        const bool colour = isColorFont(run->item->analysis.font);
        if (largeOnly ? !isLargeRun(run, ink, perUnit) : !colour) {
            continue;
        }
        const int runBaseline = pango_layout_iter_get_run_baseline(iter);
        const double runX = x + static_cast<double>(logical.x) / PANGO_SCALE;
        const double baseline = y + static_cast<double>(runBaseline) / PANGO_SCALE;
        if (colour) {
            if (!largeOnly || colourShows) {
                // The glyphs' ink relative to the run's origin.
                PangoRectangle relative = ink;
                relative.x -= logical.x;
                relative.y -= runBaseline;
                showGlyphRun(context, run->item->analysis.font, run->glyphs, runX, baseline,
                             relative);
            }
            continue;
        }
        // Only glyphs near the clip, whose outlines stay within cairo's fixed-point range.
        const double size = ink.height / double(PANGO_SCALE);
        if (y + (ink.y + ink.height) / double(PANGO_SCALE) < cy1 ||
            y + ink.y / double(PANGO_SCALE) > cy2) {
            continue;
        }
        cairo_save(context);
        setRunSource(context, run);
        cairo_new_path(context);
        double glyphX = runX;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const double advance = run->glyphs->glyphs[i].geometry.width / double(PANGO_SCALE);
            if (glyphX + std::max(advance, 0.0) + 2.0 * size >= cx1 &&
                glyphX + std::min(advance, 0.0) - 2.0 * size <= cx2) {
                PangoGlyphString one = *run->glyphs;
                one.num_glyphs = 1;
                one.glyphs = run->glyphs->glyphs + i;
                one.log_clusters = run->glyphs->log_clusters + i;
                cairo_move_to(context, glyphX, baseline);
                pango_cairo_glyph_string_path(context, run->item->analysis.font, &one);
            }
            glyphX += advance;
        }
        cairo_fill(context);
        cairo_restore(context);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
}

} // namespace

void showTextLayout(cairo_t* context, PangoLayout* layout) {
    if (!hasLargeRun(context, layout)) {
        pango_cairo_show_layout(context, layout);
        return;
    }
    double x = 0.0, y = 0.0;
    if (cairo_has_current_point(context)) {
        cairo_get_current_point(context, &x, &y);
    }
    // The same lines with the large runs' glyphs blanked: the small runs and every decoration.
    const double perUnit = devicePixelsPerUnit(context);
    PangoLayout* rest = pango_layout_copy(layout);
    PangoLayoutIter* iter = pango_layout_get_iter(rest);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run(iter);
        PangoRectangle ink;
        pango_layout_iter_get_run_extents(iter, &ink, nullptr);
        if (run && isLargeRun(run, ink, perUnit)) {
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                run->glyphs->glyphs[i].glyph = PANGO_GLYPH_EMPTY;
            }
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    pango_cairo_show_layout(context, rest);
    g_object_unref(rest);
    // Cairo draws no glyph through a fully transparent source.
    if (leavesAlpha(cairo_get_source(context))) {
        showRuns(context, layout, x, y, true);
    }
    cairo_move_to(context, x, y);
}

namespace {

// Draws only the colour glyphs of a layout whose top-left corner is at (x, y). Each colour run is
// shown on its own with an opaque source: cairo skips glyphs entirely when the source is fully
// transparent, colour glyphs included, while a colour glyph ignores any other source.
void showColorGlyphs(cairo_t* context, PangoLayout* layout, double x, double y) {
    cairo_save(context);
    cairo_set_source_rgba(context, 0.0, 0.0, 0.0, 1.0);
    showRuns(context, layout, x, y, false);
    cairo_restore(context);
    cairo_move_to(context, x, y);
}

} // namespace

double degreesToRadians(double degrees) {
    return degrees * 0.017453292519943295;
}

void textLayoutOrigin(const TextParamsBundle& text, const BubbleParamsBundle& bubble, int width,
                      int height, int lw, int lh, double* x, double* y) {
    // Integer halves as in int, computed in a wider type so that no sum overflows.
    const long long tE = bubble.topExpansion, bE = bubble.bottomExpansion;
    const long long lE = bubble.leftExpansion, rE = bubble.rightExpansion;
    const long long e = bubble.bubbleExpansion, b = bubble.borderWidth;
    const long long ox = text.textCenterOffsetX, oy = text.textCenterOffsetY;
    if (bubble.bubbleSizing != 0) {
        *x = width / 2 - lw / 2 - ox;
        *y = height / 2 - lh / 2 - oy;
    } else if (bubble.bubbleShape == 1) {
        if (lw >= lh) {
            *x = e / 2 + b + ox;
            *y = height / 2 - lh / 2 - oy;
        } else {
            *x = width / 2 - lw / 2 - ox;
            *y = e / 2 + b - oy;
        }
    } else {
        *x = ((lE - rE) / 2 + cellValue(bubble.tailDeltaLeft)) + ox + ((lE + rE) * 0.5 + b);
        *y = ((tE + bE) * 0.5 + b) + ((tE - bE) / 2 + cellValue(bubble.tailDeltaTop)) - oy;
    }
}

void drawTextGradient(cairo_t* context, double width, double height, const TextParamsBundle& text) {
    if (!text.enableTextGradient) {
        return;
    }
    const double sx = text.gradTextStartXPosition * 0.01 * width;
    const double sy = text.gradTextStartYPosition * 0.01 * height;
    const double ex = text.gradTextEndXPosition * 0.01 * width;
    const double ey = text.gradTextEndYPosition * 0.01 * height;
    cairo_pattern_t* gradient;
    if (text.textGradientType == 0) {
        gradient = cairo_pattern_create_linear(sx, sy, ex, ey);
    } else {
        const double dx = (text.gradTextEndXPosition - text.gradTextStartXPosition) * 0.01 * width;
        const double dy = (text.gradTextEndYPosition - text.gradTextStartYPosition) * 0.01 * height;
        gradient = cairo_pattern_create_radial(sx, sy, 0.0, sx, sy, std::sqrt(dx * dx + dy * dy));
    }
    cairo_pattern_add_color_stop_rgba(gradient, 0.0, text.gradTextEndColorR, text.gradTextEndColorG,
                                      text.gradTextEndColorB, text.gradTextEndColorA);
    cairo_pattern_add_color_stop_rgba(gradient, text.gradTextColorMidpoint,
                                      text.gradTextStartColorR, text.gradTextStartColorG,
                                      text.gradTextStartColorB, text.gradTextStartColorA);
    cairo_pattern_add_color_stop_rgba(gradient, 1.0, text.gradTextStartColorR,
                                      text.gradTextStartColorG, text.gradTextStartColorB,
                                      text.gradTextStartColorA);
    cairo_set_source(context, gradient);
    cairo_pattern_destroy(gradient);
}

void drawTextStroke(cairo_t* context, const TextParamsBundle& text) {
    if (!text.enableTextStroke) {
        return;
    }
    cairo_set_source_rgba(context, text.strokeR, text.strokeG, text.strokeB, text.strokeA);
    cairo_set_line_width(context, 0.5 * text.strokeWidth);
    cairo_stroke_preserve(context);
}

namespace {

// 0 for what is not above 0 (NaN included), 1 for what is above 1.
double unitInterval(double value) {
    return value > 0 ? (value < 1 ? value : 1) : 0;
}

// The blur's sigma in pixels along an axis of the given device scale: the softness is in user
// units.
float dropShadowSigma(const TextParamsBundle& text, double scale) {
    // The blur limits its sigma far below this; the limit keeps the conversion to float in range.
    return text.dropShadowSoftness <= 0
               ? 0.001f
               : static_cast<float>(std::min(text.dropShadowSoftness * scale, 1.0e8));
}

// The reach of the blur's three boxes for a sigma, in pixels.
double boxesReach(float sigma) {
    int radii[3];
    sigma_to_box_radius(radii, sigma, 3);
    return static_cast<double>(radii[0]) + radii[1] + radii[2];
}

// The shadow's offset from the text in user units.
void dropShadowOffset(const TextParamsBundle& text, int* dx, int* dy) {
    const double angle = degreesToRadians(text.dropShadowDirection);
    *dx = saturatingInt(std::cos(angle) * text.dropShadowDistance);
    *dy = saturatingInt(-(std::sin(angle) * text.dropShadowDistance));
}

// The rows [first, end) of a full layer of fullHeight rows that the flip y -> flip - y maps the
// rows [y1, y2) onto, kept within the layer. Where [y1, y2) reaches an edge of the layer, so do
// the flipped rows: rows flipped from beyond the layer are part of the full copy too.
void flippedRows(double flip, int y1, int y2, int fullHeight, int* first, int* end) {
    if (!std::isfinite(flip)) {
        *first = 0;
        *end = std::max(fullHeight, 0);
        return;
    }
    const double lo = y2 >= fullHeight ? 0.0 : std::floor(flip - y2);
    const double hi = y1 <= 0 ? fullHeight : std::ceil(flip - y1);
    *first = static_cast<int>(std::min(std::max(lo, 0.0), static_cast<double>(fullHeight)));
    *end = static_cast<int>(std::min(std::max(hi, 0.0), static_cast<double>(fullHeight)));
    *end = std::max(*end, *first);
}

} // namespace

int dropShadowReach(const TextParamsBundle& text, double scaleX, double scaleY) {
    if (!text.enableDropShadow || text.preColorPass) {
        return 0;
    }
    int dx = 0, dy = 0;
    dropShadowOffset(text, &dx, &dy);
    // The blur's three boxes along either axis, the offset in pixels, and a pixel of
    // interpolation at each of the two transfers between the text and its copy, with one to
    // spare.
    const double boxes = std::max(boxesReach(dropShadowSigma(text, scaleX)),
                                  boxesReach(dropShadowSigma(text, scaleY)));
    const double reach =
        boxes + std::ceil(std::fabs(dx * scaleX)) + std::ceil(std::fabs(dy * scaleY)) + 4.0;
    return std::isnan(reach) ? 0 : static_cast<int>(std::min(std::max(reach, 0.0), 1.0e9));
}

namespace {

// The part of the full layer that drawDropShadow's copy holds: the target's part, flipped back
// upright when the target's context is flipped; it never reaches past the full layer, whose
// edges the blur extends.
LayerWindow dropShadowCopyWindow(const LayerWindow& target, bool unflippedTarget, int height,
                                 double scaleY) {
    LayerWindow copy = target;
    if (!unflippedTarget) {
        int first = 0, end = 0;
        flippedRows(height * scaleY, target.y, target.y + target.height, target.fullHeight, &first,
                    &end);
        copy.y = first;
        copy.height = end - first;
    }
    return copy;
}

// A positive power of two within a range where its products with whole numbers stay exact.
bool isPowerOfTwo(double value) {
    int exponent = 0;
    return value > 0.0 && std::isfinite(value) && std::frexp(value, &exponent) == 0.5 &&
           exponent > -16 && exponent < 18;
}

// value as a whole number of pixels, when it is one and small enough for sums of a few.
bool wholePixels(double value, long long* pixels) {
    if (!(std::fabs(value) <= 1.0e9) || value != std::floor(value)) {
        return false;
    }
    *pixels = static_cast<long long>(value);
    return true;
}

// Where the copy, blur and DEST_OVER paint of drawDropShadow put the shadow, when every step
// is a whole-pixel move on an ARGB32 image with nothing for cairo to interpolate: a device scale
// that is a power of two, a transformation that only translates or flips y, the copy's flip
// and the offset on whole pixels, and a clip of one whole-pixel rectangle. False otherwise.
bool directShadowPlacement(cairo_t* context, const LayerWindow& target, const LayerWindow& copy,
                           bool unflippedTarget, int height, int dx, int dy,
                           ShadowPlacement* placement) {
    cairo_surface_t* surface = cairo_get_target(context);
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_width(surface) != target.width ||
        cairo_image_surface_get_height(surface) != target.height || copy.height <= 0 ||
        copy.x != target.x || copy.width != target.width) {
        return false;
    }
    double sx = 0.0, sy = 0.0, offsetX = 0.0, offsetY = 0.0;
    cairo_surface_get_device_scale(surface, &sx, &sy);
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    if (!isPowerOfTwo(sx) || !isPowerOfTwo(sy) || offsetX != -static_cast<double>(target.x) ||
        offsetY != -static_cast<double>(target.y)) {
        return false;
    }
    cairo_matrix_t m;
    cairo_get_matrix(context, &m);
    if (m.xx != 1.0 || m.yx != 0.0 || m.xy != 0.0 || (m.yy != 1.0 && m.yy != -1.0)) {
        return false;
    }
    long long shiftX = 0, shiftY = 0, offX = 0, offY = 0, flip = 0;
    if (!wholePixels(sx * m.x0, &shiftX) || !wholePixels(sy * m.y0, &shiftY) ||
        !wholePixels(sx * dx, &offX) || !wholePixels(sy * dy, &offY) ||
        (!unflippedTarget && !wholePixels(height * sy, &flip))) {
        return false;
    }

    // The clip in the target's pixels.
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(context);
    const bool oneRectangle = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1;
    const cairo_rectangle_t box = oneRectangle ? clip->rectangles[0] : cairo_rectangle_t{};
    cairo_rectangle_list_destroy(clip);
    long long left = 0, right = 0, top = 0, bottom = 0;
    if (!oneRectangle || !wholePixels(sx * box.x, &left) ||
        !wholePixels(sx * (box.x + box.width), &right) || !wholePixels(sy * box.y, &top) ||
        !wholePixels(sy * (box.y + box.height), &bottom)) {
        return false;
    }
    const int flipY = m.yy > 0.0 ? 1 : -1;
    if (flipY < 0) {
        std::swap(top, bottom);
        top = -top;
        bottom = -bottom;
    }
    placement->clipX1 = left + shiftX - target.x;
    placement->clipX2 = right + shiftX - target.x;
    placement->clipY1 = top + shiftY - target.y;
    placement->clipY2 = bottom + shiftY - target.y;

    // Copy row r holds the target's row r + copy.y - target.y, or flip - 1 - copy.y - target.y
    // - r when flipped upright; the paint puts copy pixel (x, r) on the target's pixel
    // (x + shiftX + offX, ...) through the context's transformation.
    placement->maskHeight = copy.height;
    placement->sourceSign = unflippedTarget ? 1 : -1;
    placement->sourceRow = unflippedTarget ? 0LL + copy.y - target.y : flip - 1 - copy.y - target.y;
    placement->offsetX = shiftX + offX;
    placement->paintSign = flipY;
    placement->paintRow =
        flipY > 0 ? 0LL + target.y - copy.y - shiftY - offY : shiftY - offY - 1 - target.y - copy.y;
    return true;
}

} // namespace

namespace {

// What drawDropShadow works from: the offset, the target's device scale, the part of the full
// layer its copy holds, and whether the shadow goes straight behind the target (then placement
// says where).
struct DropShadowSetup {
    int dx = 0, dy = 0;
    double scaleX = 1.0, scaleY = 1.0;
    LayerWindow copyWindow;
    bool direct = false;
    ShadowPlacement placement;
};

DropShadowSetup dropShadowSetup(cairo_t* context, const TextParamsBundle& text,
                                bool unflippedTarget, int height) {
    DropShadowSetup setup;
    dropShadowOffset(text, &setup.dx, &setup.dy);
    cairo_surface_t* target = cairo_get_target(context);
    cairo_surface_get_device_scale(target, &setup.scaleX, &setup.scaleY);
    const LayerWindow targetWindow = layerWindowOf(target);
    setup.copyWindow = dropShadowCopyWindow(targetWindow, unflippedTarget, height, setup.scaleY);
    setup.direct = directShadowPlacement(context, targetWindow, setup.copyWindow, unflippedTarget,
                                         height, setup.dx, setup.dy, &setup.placement);
    return setup;
}

} // namespace

namespace {

// Full-resolution shadows and coverage grids stay within this many pixels or cells.
constexpr long long kShadowBudgetPixels = 1LL << 22;
// The coverage grid's cells take their share of the silhouette from full-resolution tiles of at
// most this many pixels in all.
constexpr long long kSilhouetteBudgetPixels = 1LL << 26;

const cairo_user_data_key_t wideShadowKey = {0};

long long windowPixels(const LayerWindow& window) {
    return window.empty() ? 0 : 1LL * window.width * window.height;
}

// Draws the text's glyphs and stroke again on another context with the same user space, whose
// target holds the part gridWindow of the full layer (in its pixels, at the target's device
// scale) in cells of any size; with opaque true in an opaque source wherever the original
// source leaves any alpha.
using CoverageDraw = std::function<void(cairo_t*, bool opaque, const LayerWindow& gridWindow)>;

// [first, end) of the columns (or rows) whose coverage reaches the target's [start, start + size)
// shifted back by offset, grown by margin, within [lo, hi); at least one, at the nearest edge of
// the range when the span misses it.
void coverageSpan(int start, int size, double offset, double margin, double lo, double hi,
                  int* first, int* end) {
    const double low = std::floor(lo), high = std::max(std::ceil(hi), low + 1.0);
    const double from = std::floor(start - offset - margin);
    const double to = std::ceil(start + size - offset + margin);
    *first = static_cast<int>(std::min(std::max(from, low), high - 1.0));
    *end = static_cast<int>(std::min(std::max(to, *first + 1.0), high));
}

// The full-resolution tiles that silhouetteShares draws are about this many pixels a side, and
// at least one cell.
constexpr int kSilhouetteTilePixels = 512;

// Replaces the coverage that draw put on the cells of factor x factor pixels of a grid (cellsX x
// cellsY cells, rows stride bytes apart) over the full layer's pixels [x0, x1) x [y0, y1) by the
// share of each cell's pixels that the full-resolution silhouette covers, any alpha counting
// whole: draw at full resolution, at the device scale and with the context's transformation m,
// on tiles of cells, only where the drawn coverage or a neighbouring cell's is neither none nor
// full. False, leaving the drawn coverage, when those tiles hold more than budget pixels.
bool silhouetteShares(unsigned char* cells, int stride, int cellsX, int cellsY, int factor, int x0,
                      int y0, int x1, int y1, double scaleX, double scaleY, const cairo_matrix_t& m,
                      const LayerWindow& layer, long long budget, const CoverageDraw& draw) {
    if (factor <= 0 || 1LL * factor * factor > budget) {
        return false;
    }
    const int tileCells = std::max(1, kSilhouetteTilePixels / factor);
    const int tilesX = (cellsX + tileCells - 1) / tileCells;
    const int tilesY = (cellsY + tileCells - 1) / tileCells;
    const auto tileSpan = [&](int tile, int origin, int end, int* first, int* last) {
        *first = origin + tile * tileCells * factor;
        *last = std::min(end, *first + tileCells * factor);
    };
    // The tiles to draw, and the pixels they hold.
    std::vector<char> drawn(static_cast<std::size_t>(tilesX) * tilesY, 0);
    long long pixels = 0;
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            const int cx1 = std::max(tx * tileCells - 1, 0);
            const int cx2 = std::min((tx + 1) * tileCells + 1, cellsX);
            const int cy1 = std::max(ty * tileCells - 1, 0);
            const int cy2 = std::min((ty + 1) * tileCells + 1, cellsY);
            bool any = false, full = true;
            for (int cy = cy1; cy < cy2; ++cy) {
                const unsigned char* row = cells + static_cast<std::ptrdiff_t>(cy) * stride;
                for (int cx = cx1; cx < cx2; ++cx) {
                    any = any || row[cx] != 0;
                    full = full && row[cx] == 255;
                }
            }
            if (any && !full) {
                int px1 = 0, px2 = 0, py1 = 0, py2 = 0;
                tileSpan(tx, x0, x1, &px1, &px2);
                tileSpan(ty, y0, y1, &py1, &py2);
                drawn[static_cast<std::size_t>(ty) * tilesX + tx] = 1;
                pixels += 1LL * (px2 - px1) * (py2 - py1);
            }
        }
    }
    if (pixels > budget) {
        return false;
    }
    const long long cellPixels = 1LL * factor * factor;
    std::vector<int> counts(static_cast<std::size_t>(tileCells));
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            if (!drawn[static_cast<std::size_t>(ty) * tilesX + tx]) {
                continue;
            }
            int px1 = 0, px2 = 0, py1 = 0, py2 = 0;
            tileSpan(tx, x0, x1, &px1, &px2);
            tileSpan(ty, y0, y1, &py1, &py2);
            const int w = px2 - px1, h = py2 - py1;
            if (w <= 0 || h <= 0) {
                continue;
            }
            cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
            cairo_surface_set_device_scale(tile, scaleX, scaleY);
            cairo_surface_set_device_offset(tile, -static_cast<double>(px1),
                                            -static_cast<double>(py1));
            cairo_t* tileContext = cairo_create(tile);
            cairo_set_matrix(tileContext, &m);
            draw(tileContext, false,
                 LayerWindow{px1, py1, w, h, layer.fullWidth, layer.fullHeight});
            cairo_destroy(tileContext);
            cairo_surface_flush(tile);
            if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(tile);
                return false;
            }
            const unsigned char* data = cairo_image_surface_get_data(tile);
            const int tileStride = cairo_image_surface_get_stride(tile);
            const int firstCellX = tx * tileCells;
            const int tileCellsX = std::min(tileCells, cellsX - firstCellX);
            for (int cy = ty * tileCells; cy < std::min((ty + 1) * tileCells, cellsY); ++cy) {
                std::fill(counts.begin(), counts.end(), 0);
                const int r1 = cy * factor - (py1 - y0);
                for (int r = std::max(r1, 0); r < std::min(r1 + factor, h); ++r) {
                    const unsigned char* row = data + static_cast<std::ptrdiff_t>(r) * tileStride;
                    for (int x = 0; x < w; ++x) {
                        counts[static_cast<std::size_t>(x / factor)] += row[x] != 0 ? 1 : 0;
                    }
                }
                unsigned char* out = cells + static_cast<std::ptrdiff_t>(cy) * stride + firstCellX;
                for (int i = 0; i < tileCellsX; ++i) {
                    const long long count = counts[static_cast<std::size_t>(i)];
                    out[i] = static_cast<unsigned char>(
                        std::min(255LL, (255 * count + cellPixels / 2) / cellPixels));
                }
            }
            cairo_surface_destroy(tile);
        }
    }
    return true;
}

// The drop shadow of a target marked by markWideDropShadow, from the coverage that draw puts on
// a grid over the part of the full layer whose shadow lands on the target: whole pixels with
// the silhouette's coverage while that part is within the budget, else cells of factor x
// factor pixels holding the share of their pixels that the silhouette covers (silhouetteShares),
// blurred with a sigma less the spread of the cells and of the bilinear sampling. sigmaX and
// sigmaY are the blur's in pixels along the rows and down the columns. False, with nothing
// drawn, for transformations other than translations with the copy's own flip.
bool drawWideDropShadow(cairo_t* context, const DropShadowSetup& setup, bool unflippedTarget,
                        int height, float sigmaX, float sigmaY, double r, double g, double b,
                        double alpha, const CoverageDraw& draw) {
    cairo_surface_t* target = cairo_get_target(context);
    cairo_matrix_t m;
    cairo_get_matrix(context, &m);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE || m.xx != 1.0 || m.yx != 0.0 ||
        m.xy != 0.0 || (m.yy != 1.0 && m.yy != -1.0) || (m.yy < 0.0) == unflippedTarget ||
        !(setup.scaleX > 0.0) || !(setup.scaleY > 0.0)) {
        return false;
    }
    const LayerWindow t = layerWindowOf(target);
    if (t.empty() || t.fullWidth <= 0 || t.fullHeight <= 0) {
        return true;
    }
    int radiiX[3], radiiY[3];
    sigma_to_box_radius(radiiX, sigmaX, 3);
    sigma_to_box_radius(radiiY, sigmaY, 3);
    const double reachX = boxesReach(sigmaX) + 2.0;
    const double reachY = boxesReach(sigmaY) + 2.0;
    // The shadow on target pixel p is the blurred coverage at p - offset.
    const double offsetX = setup.scaleX * setup.dx;
    const double offsetY = setup.scaleY * m.yy * setup.dy;
    // The rows the copy holds: the full layer's, flipped about the drawing's height when the
    // context is flipped; beyond them the copy holds nothing.
    const double flip = static_cast<double>(height) * setup.scaleY;
    const double rowsLo = unflippedTarget ? 0.0 : flip - t.fullHeight;
    const double rowsHi = unflippedTarget ? static_cast<double>(t.fullHeight) : flip;
    if (!std::isfinite(rowsLo) || !std::isfinite(rowsHi) || !(std::fabs(rowsLo) < 1.0e9) ||
        !(std::fabs(rowsHi) < 1.0e9)) {
        return false;
    }
    // A shadow read wholly from beyond the copy leaves the target as it is.
    if (t.x + t.width - offsetX <= -1.0 || t.x - offsetX >= t.fullWidth + 1.0 ||
        t.y + t.height - offsetY <= rowsLo - 1.0 || t.y - offsetY >= rowsHi + 1.0) {
        return true;
    }
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    coverageSpan(t.x, t.width, offsetX, reachX, 0.0, t.fullWidth, &x0, &x1);
    coverageSpan(t.y, t.height, offsetY, reachY, rowsLo, rowsHi, &y0, &y1);
    int factor = 1;
    const double pixels = static_cast<double>(x1 - x0) * (y1 - y0);
    if (pixels > kShadowBudgetPixels) {
        factor = static_cast<int>(std::ceil(std::sqrt(pixels / kShadowBudgetPixels)));
        // A cell more on every side for the sampling.
        coverageSpan(t.x, t.width, offsetX, reachX + 2.0 * factor, 0.0, t.fullWidth, &x0, &x1);
        coverageSpan(t.y, t.height, offsetY, reachY + 2.0 * factor, rowsLo, rowsHi, &y0, &y1);
        const auto cellRadii = [factor](float sigma, int* radii) {
            const double cellSigma = static_cast<double>(sigma) / factor;
            sigma_to_box_radius(
                radii,
                static_cast<float>(std::sqrt(std::max(cellSigma * cellSigma - 0.25, 1.0e-6))), 3);
        };
        cellRadii(sigmaX, radiiX);
        cellRadii(sigmaY, radiiY);
    }
    const int cellsX = (x1 - x0 + factor - 1) / factor;
    const int cellsY = (y1 - y0 + factor - 1) / factor;

    cairo_surface_t* grid = cairo_image_surface_create(CAIRO_FORMAT_A8, cellsX, cellsY);
    cairo_surface_set_device_scale(grid, setup.scaleX / factor, setup.scaleY / factor);
    cairo_surface_set_device_offset(grid, -static_cast<double>(x0) / factor,
                                    -static_cast<double>(y0) / factor);
    cairo_t* gridContext = cairo_create(grid);
    cairo_set_matrix(gridContext, &m);
    draw(gridContext, factor > 1, LayerWindow{x0, y0, x1 - x0, y1 - y0, t.fullWidth, t.fullHeight});
    cairo_destroy(gridContext);
    cairo_surface_flush(grid);
    if (factor > 1 && cairo_surface_status(grid) == CAIRO_STATUS_SUCCESS) {
        silhouetteShares(cairo_image_surface_get_data(grid), cairo_image_surface_get_stride(grid),
                         cellsX, cellsY, factor, x0, y0, x1, y1, setup.scaleX, setup.scaleY, m, t,
                         kSilhouetteBudgetPixels, draw);
        cairo_surface_mark_dirty(grid);
    }

    // The target's pixels inside the context's clip.
    double cx1 = 0.0, cy1 = 0.0, cx2 = 0.0, cy2 = 0.0;
    cairo_clip_extents(context, &cx1, &cy1, &cx2, &cy2);
    const auto pixelX = [&](double x) { return setup.scaleX * (x + m.x0) - t.x; };
    const auto pixelY = [&](double y) { return setup.scaleY * (m.yy * y + m.y0) - t.y; };
    const auto edge = [](double p) {
        return static_cast<long long>(std::min(std::max(std::ceil(p - 0.5), -1.0e9), 1.0e9));
    };
    CoarseShadowPlacement placement;
    placement.factor = factor;
    placement.shiftX = t.x - offsetX - x0;
    placement.shiftY = t.y - offsetY - y0;
    // Beyond the full layer the copy holds nothing.
    placement.sourceX1 = -static_cast<double>(x0);
    placement.sourceX2 = static_cast<double>(t.fullWidth) - x0;
    placement.sourceY1 = rowsLo - y0;
    placement.sourceY2 = rowsHi - y0;
    placement.clipX1 = edge(std::min(pixelX(cx1), pixelX(cx2)));
    placement.clipX2 = edge(std::max(pixelX(cx1), pixelX(cx2)));
    placement.clipY1 = edge(std::min(pixelY(cy1), pixelY(cy2)));
    placement.clipY2 = edge(std::max(pixelY(cy1), pixelY(cy2)));
    if (cairo_surface_status(grid) == CAIRO_STATUS_SUCCESS) {
        coarseShadowBehind(target, cairo_image_surface_get_data(grid),
                           cairo_image_surface_get_stride(grid), cellsX, cellsY, factor == 1,
                           radiiX, radiiY, placement, r, g, b, alpha);
    }
    cairo_surface_destroy(grid);
    return true;
}

void drawDropShadowWith(cairo_t* context, const TextParamsBundle& text, bool unflippedTarget,
                        int height, const CoverageDraw* coverage) {
    if (!text.enableDropShadow) {
        return;
    }
    // The silhouette is premultiplied; each component is limited to 0..1 first, as cairo limits
    // the colours it is given.
    const double alpha = unitInterval(text.dropShadowColorA);
    const double r = unitInterval(text.dropShadowColorR) * alpha,
                 g = unitInterval(text.dropShadowColorG) * alpha,
                 b = unitInterval(text.dropShadowColorB) * alpha;
    cairo_surface_t* target = cairo_get_target(context);
    cairo_surface_flush(target);
    const DropShadowSetup setup = dropShadowSetup(context, text, unflippedTarget, height);
    // The softness is in user units, the blur's sigma in the target's pixels.
    const float sigmaX = dropShadowSigma(text, setup.scaleX);
    const float sigmaY = dropShadowSigma(text, setup.scaleY);

    if (coverage && cairo_surface_get_user_data(target, &wideShadowKey) &&
        drawWideDropShadow(context, setup, unflippedTarget, height, sigmaX, sigmaY, r, g, b, alpha,
                           *coverage)) {
        cairo_set_operator(context, CAIRO_OPERATOR_DEST_OVER);
        return;
    }

    // Whole-pixel maps: the shadow goes straight behind the target's pixels.
    if (setup.direct) {
        shadowBehindArgb32(target, setup.placement, sigmaX, sigmaY, r, g, b, alpha);
        cairo_set_operator(context, CAIRO_OPERATOR_DEST_OVER);
        return;
    }

    // Painted over whole with SOURCE: no need to clear it first.
    cairo_surface_t* copy = createLayerSurface(setup.copyWindow, setup.scaleX, setup.scaleY, false);
    cairo_t* copyContext = cairo_create(copy);
    if (!unflippedTarget) {
        cairo_scale(copyContext, 1.0, -1.0);
        cairo_translate(copyContext, 0.0, -height);
    }
    cairo_set_operator(copyContext, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(copyContext, target, 0.0, 0.0);
    cairo_paint(copyContext);
    cairo_surface_flush(copy);

    gaussblur_1(copy, sigmaX, sigmaY, r, g, b, alpha);
    cairo_surface_flush(copy);

    cairo_set_operator(context, CAIRO_OPERATOR_DEST_OVER);
    cairo_set_source_surface(context, copy, setup.dx, setup.dy);
    cairo_paint(context);

    cairo_destroy(copyContext);
    cairo_surface_destroy(copy);
}

} // namespace

bool dropShadowAtReducedResolution(const LayerWindow& grown, const LayerWindow& exact) {
    return windowPixels(grown) > std::max(2 * windowPixels(exact), kShadowBudgetPixels);
}

void markWideDropShadow(cairo_surface_t* surface) {
    static char mark;
    cairo_surface_set_user_data(surface, &wideShadowKey, &mark, nullptr);
}

bool dropShadowIsDirect(cairo_t* context, const TextParamsBundle& text, bool unflippedTarget,
                        int height) {
    return text.enableDropShadow && dropShadowSetup(context, text, unflippedTarget, height).direct;
}

void drawDropShadow(cairo_t* context, const TextParamsBundle& text, bool unflippedTarget,
                    int height) {
    drawDropShadowWith(context, text, unflippedTarget, height, nullptr);
}

bool textCursorVisible(const TextParamsBundle& text) {
    const int rate = text.cursorBlinkRate;
    if (rate <= 0) {
        return true;
    }
    const int t = saturatingInt(text.time);
    return t % (2LL * rate) >= rate;
}

int textCursorIndex(const TextParamsBundle& text, const std::string& message) {
    const int graphemes = getUTFLength(message);
    const int offset = std::min(text.cursorCharacterOffset, graphemes);
    return static_cast<int>(
        getVisualSubstring(message, clampedInt(0LL + graphemes - offset)).size());
}

void drawTextCursor(cairo_t* context, const TextParamsBundle& text, const std::string& message,
                    const TextLayout& layout, double originX, double originY) {
    if (!text.enableTextCursor || !textCursorVisible(text)) {
        return;
    }
    const LayoutRectangle pos = layout.cursorPosition(textCursorIndex(text, message));
    cairo_new_path(context);
    const double x = static_cast<double>(pos.x / 1024) + originX + text.cursorPositionOffsetX;
    const double y = static_cast<double>(pos.y / 1024) + originY - text.cursorPositionOffsetY;
    // Cairo cannot place a rectangle there, and it would land outside the target.
    if (isFarFromTarget(context, x, y)) {
        return;
    }
    cairo_set_source_rgba(context, text.cursorColorR, text.cursorColorG, text.cursorColorB,
                          text.cursorColorA);
    cairo_rectangle(context, x, y, text.cursorWidth, static_cast<double>(pos.height / 1024));
    cairo_fill(context);
}

namespace {

// The layout of the message set up, updated and prepared for drawing at the origin (x, y),
// with the current point moved there and the source set: the one kept from an earlier draw with the
// same message, record, context and origin, or a new one, kept for the next draw.
std::shared_ptr<TextLayout> drawingLayout(cairo_t* context, int width, int height,
                                          const std::string& message, const TextParamsBundle& text,
                                          const BubbleParamsBundle& bubble, double* originX,
                                          double* originY) {
    TextMeasureKey placementKey;
    const bool keepable = textPlacementKey(context, text, message, &placementKey);
    PangoRectangle logical{0, 0, 0, 0};
    double& x = *originX;
    double& y = *originY;
    const bool placed = keepable && keptTextPlacement(placementKey, &logical);
    if (placed) {
        textLayoutOrigin(text, bubble, width, height, logical.width, logical.height, &x, &y);
        std::shared_ptr<TextLayout> kept = keptDrawnLayout(placementKey, text.preColorPass, x, y);
        if (kept) {
            kept->useContext(context);
            setTextColorSource(context, text);
            if (!text.preColorPass) {
                drawTextGradient(context, width, height, text);
            }
            cairo_move_to(context, x, y);
            return kept;
        }
    }

    auto layout = std::make_shared<TextLayout>(context, message, text);
    if (!text.preColorPass) {
        drawTextGradient(context, width, height, text);
    }
    // Placed by the size in the record's font alone, before the attribute lists apply.
    if (!placed) {
        logical = layout->pixelExtents();
        if (keepable) {
            keepTextPlacement(placementKey, logical);
        }
        textLayoutOrigin(text, bubble, width, height, logical.width, logical.height, &x, &y);
    }
    cairo_move_to(context, x, y);

    layout->setFontOptions();
    PangoAttrList* attrs = layoutAttrListFromOfxParams(text, true);
    layout->setAttributes(attrs);
    if (attrs) {
        pango_attr_list_unref(attrs);
    }
    layout->update(context);
    layout->prepareDrawing();
    if (keepable) {
        keepDrawnLayout(DrawnLayoutKey{std::move(placementKey), text.preColorPass, x, y}, layout);
    }
    return layout;
}

// Device pixels around a layout's rectangles that antialiasing, hinting and filtering of colour
// glyphs may still reach.
constexpr double kDrawingMarginPixels = 4.0;

// The part of the context's user space that lands on its target image surface within the clip,
// and the margin (user units) that kDrawingMarginPixels and the stroke width take there; false
// when that is not known.
bool drawnArea(cairo_t* context, const TextParamsBundle& text, UserArea* area, double* margin) {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS ||
        !targetUserBox(context, &x1, &y1, &x2, &y2)) {
        return false;
    }
    double scaleX = 1.0, scaleY = 1.0;
    cairo_surface_get_device_scale(cairo_get_target(context), &scaleX, &scaleY);
    double cx1 = 0.0, cy1 = 0.0, cx2 = 0.0, cy2 = 0.0;
    cairo_clip_extents(context, &cx1, &cy1, &cx2, &cy2);
    *area = UserArea{std::max(x1, cx1), std::max(y1, cy1), std::min(x2, cx2), std::min(y2, cy2)};

    double mx = kDrawingMarginPixels / scaleX, my = 0.0;
    double nx = 0.0, ny = kDrawingMarginPixels / scaleY;
    cairo_device_to_user_distance(context, &mx, &my);
    cairo_device_to_user_distance(context, &nx, &ny);
    const double pixels = std::fabs(mx) + std::fabs(my) + std::fabs(nx) + std::fabs(ny);
    const double stroke = text.enableTextStroke ? std::fabs(text.strokeWidth) : 0.0;
    *margin = pixels + stroke;
    return std::isfinite(*margin);
}

} // namespace

void drawText(cairo_t* context, int width, int height, std::string message, TextParamsBundle text,
              BubbleParamsBundle bubble, bool unflippedTarget) {
    std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    installTextFontMap(CAIRO_FONT_TYPE_FT);
    double x = 0.0, y = 0.0;
    const std::shared_ptr<TextLayout> kept =
        drawingLayout(context, width, height, message, text, bubble, &x, &y);
    TextLayout& layout = *kept;
    // Paragraphs that cannot reach the target are not drawn.
    UserArea area{0, 0, 0, 0};
    double margin = 0.0;
    const UserArea* drawn = drawnArea(context, text, &area, &margin) ? &area : nullptr;

    if (text.preColorPass) {
        layout.forEachLayout(
            context, x, y,
            [context, x, y](PangoLayout* part, double dx, double dy) {
                // A paragraph layout is drawn from (0, 0), without a current point.
                if (cairo_has_current_point(context)) {
                    showColorGlyphs(context, part, x + dx, y + dy);
                } else {
                    showColorGlyphs(context, part, 0.0, 0.0);
                }
            },
            drawn, margin);
    }
    // Through the pre-colour copy's transparent source only the decorations that carry their
    // own colour leave pixels: cairo draws neither glyphs nor uncoloured decorations with it.
    layout.forEachLayout(
        context, x, y,
        [context](PangoLayout* part, double, double) { showTextLayout(context, part); }, drawn,
        margin);
    // The outlines are only stroked.
    const bool stroked = text.enableTextStroke && !text.preColorPass;
    if (stroked) {
        layout.forEachLayout(
            context, x, y,
            [context](PangoLayout* part, double, double) { appendTextPath(context, part); }, drawn,
            margin);
    }

    if (!text.preColorPass) {
        // The glyphs' source, for drawing them again under the shadow.
        cairo_pattern_t* glyphSource = cairo_pattern_reference(cairo_get_source(context));
        drawTextStroke(context, text);
        const CoverageDraw coverage = [&](cairo_t* grid, bool opaque,
                                          const LayerWindow& gridWindow) {
            // The layer's units, clipped in the full layer's space as the target is.
            cairo_matrix_t transformation;
            cairo_get_matrix(grid, &transformation);
            cairo_identity_matrix(grid);
            double scaleX = 1.0, scaleY = 1.0;
            cairo_surface_get_device_scale(cairo_get_target(context), &scaleX, &scaleY);
            clipToLayerUnits(grid, gridWindow, scaleX, scaleY, width, height);
            cairo_set_matrix(grid, &transformation);
            UserArea gridArea{0, 0, 0, 0};
            double gridMargin = 0.0;
            const UserArea* reached =
                drawnArea(grid, text, &gridArea, &gridMargin) ? &gridArea : nullptr;
            if (!opaque || leavesAlpha(glyphSource)) {
                if (opaque) {
                    cairo_set_source_rgba(grid, 0.0, 0.0, 0.0, 1.0);
                } else {
                    cairo_set_source(grid, glyphSource);
                }
                layout.forEachLayout(
                    grid, x, y,
                    [grid](PangoLayout* part, double, double) { showTextLayout(grid, part); },
                    reached, gridMargin);
            }
            if (stroked) {
                layout.forEachLayout(
                    grid, x, y,
                    [grid](PangoLayout* part, double, double) { appendTextPath(grid, part); },
                    reached, gridMargin);
                const double strokeAlpha = opaque && alphaByte(text.strokeA) > 0 ? 1.0 : 0.0;
                if (opaque) {
                    cairo_set_source_rgba(grid, 0.0, 0.0, 0.0, strokeAlpha);
                } else {
                    cairo_set_source_rgba(grid, text.strokeR, text.strokeG, text.strokeB,
                                          text.strokeA);
                }
                cairo_set_line_width(grid, 0.5 * text.strokeWidth);
                cairo_stroke(grid);
            }
        };
        drawDropShadowWith(context, text, unflippedTarget, height, &coverage);
        cairo_pattern_destroy(glyphSource);
        drawTextCursor(context, text, message, layout, x, y);
    }

    cairo_surface_flush(cairo_get_target(context));
}
