#pragma once

#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"
#include "layer-surface.h"

#include <cairo.h>
#include <pango/pango.h>

#include <string>

class TextLayout;

// Draws the message of one frame on a context whose user space is the bubble's W x H area with
// y = 0 at the top edge: glyphs in the text colour or gradient, then stroke, drop shadow behind
// everything and the cursor. unflippedTarget is false when the caller flipped the context
// vertically. Flushes the target surface.
void drawText(cairo_t* context, int width, int height, std::string message, TextParamsBundle text,
              BubbleParamsBundle bubble, bool unflippedTarget);

// When the text gradient is on, makes it the context's source.
void drawTextGradient(cairo_t* context, double width, double height, const TextParamsBundle& text);

// When the stroke is on, strokes the current path with the stroke colour and keeps the path.
void drawTextStroke(cairo_t* context, const TextParamsBundle& text);

// When the drop shadow is on, paints the blurred silhouette of the target's content behind it;
// the blur's sigma in pixels is the softness times the target's device scale on each axis.
// The target may hold part of a full layer (createLayerSurface with a window): the shadow is
// then the full layer's shadow on that part, exact where the target reaches dropShadowReach
// pixels beyond it or to the full layer's edge.
void drawDropShadow(cairo_t* context, const TextParamsBundle& text, bool unflippedTarget,
                    int height);

// True when drawDropShadow would composite the shadow straight into the target's pixels: an
// ARGB32 image whose copy and paint are whole-pixel moves, clipped to one whole-pixel rectangle.
// Otherwise it goes through a copy surface and cairo's paint; the bytes are the same.
bool dropShadowIsDirect(cairo_t* context, const TextParamsBundle& text, bool unflippedTarget,
                        int height);

// How many pixels beyond a part of a layer the text must be drawn for the drop shadow on that
// part to be exact: the blur's reach and the shadow's offset, both at the device scale. 0
// without a shadow.
int dropShadowReach(const TextParamsBundle& text, double scaleX, double scaleY);

// Whether the drop shadow on the part exact of a layer is drawn from the text drawn again over the
// shadow's reach (markWideDropShadow) rather than through a layer grown by dropShadowReach: when
// that grown part (grown) holds more pixels than twice exact and more than a budget of 4M pixels.
bool dropShadowAtReducedResolution(const LayerWindow& grown, const LayerWindow& exact);

// Makes drawText draw the drop shadow of a layer surface from the text drawn again over the part
// of the full layer whose shadow lands on the surface, on a grid of whole pixels where that part
// is within the budget and of coarser cells, blurred there and sampled back, otherwise: every
// pixel of the surface gets the shadow, so the surface needs no margin for it.
void markWideDropShadow(cairo_surface_t* surface);

// pango_cairo_show_layout at the current point, except for glyphs too large for cairo's images
// of whole glyphs: colour glyphs over 1024 device pixels high are drawn at that size and scaled
// up, outline glyphs over 4096 are filled as paths; both then cost what the clip holds.
void showTextLayout(cairo_t* context, PangoLayout* layout);

// When the cursor is on and its blink phase shows it, fills the cursor rectangle at the
// character offset counted from the end of the message, for the text's origin at
// (originX, originY); nothing where it lies far from the target (isFarFromTarget).
void drawTextCursor(cairo_t* context, const TextParamsBundle& text, const std::string& message,
                    const TextLayout& layout, double originX, double originY);

// Whether the blink phase shows the cursor at the record's time.
bool textCursorVisible(const TextParamsBundle& text);

// Byte index of the cursor in the message for the record's character offset.
int textCursorIndex(const TextParamsBundle& text, const std::string& message);

// Top-left corner of a layout of logical size lw x lh inside a bubble surface of W x H.
void textLayoutOrigin(const TextParamsBundle& text, const BubbleParamsBundle& bubble, int width,
                      int height, int lw, int lh, double* x, double* y);

double degreesToRadians(double degrees);
