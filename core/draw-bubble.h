#pragma once

#include "BubbleParamsBundle.h"

#include <cairo.h>

// Bubble layer: outline (rounded rectangle with an optional tail, or circle), border and fill.
// The drawing space runs from 0 to the bubble's width and height, with y = 0 at the bubble's
// bottom edge as the viewer sees it.

// Draws outline, border and fill on a context whose surface has the bubble's size and flushes
// the surface. The context keeps CAIRO_OPERATOR_SOURCE afterwards.
void drawBubble(cairo_t* context, int width, int height, BubbleParamsBundle bubble);

// Adds the closed rounded-rectangle outline of the given inner size, with its tail, to the
// current path.
void drawRoundedRectangle(cairo_t* context, int width, int height, BubbleParamsBundle bubble);

// Adds a full circle to the current path.
void drawCircle(cairo_t* context, int centerX, int centerY, int radius);

// min(radius, limit + leeway).
int maxCornerRadiusFromLeeway(int limit, int radius, int leeway);

// Strokes the current path as the border (solid or gradient) and keeps the path.
void drawBorderGradient(cairo_t* context, double width, double height, BubbleParamsBundle bubble);

// Fills the current path with the fill colour or gradient (transparent when the border is
// isolated).
void drawBubbleGradient(cairo_t* context, double width, double height, BubbleParamsBundle bubble);
