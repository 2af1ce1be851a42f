#pragma once

#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"
#include "layer-surface.h"

#include <cairo.h>

#include <string>

// The colour-glyph layer of a message: a new W x H layer surface with the given device scale on
// which only colour glyphs (emoji) leave pixels, in their own sRGB colours, drawn from a copy
// of the record with preColorPass set. flipped draws through a vertically flipped context, as
// the text layer of an OpenFX image is drawn. The caller destroys the surface.
cairo_surface_t* drawPrecolorLayer(int width, int height, const std::string& message,
                                   TextParamsBundle text, const BubbleParamsBundle& bubble,
                                   double scaleX, double scaleY, bool flipped);

// The same layer drawn only over a part of the full layer (createLayerSurface).
cairo_surface_t* drawPrecolorLayer(const LayerWindow& window, const std::string& message,
                                   TextParamsBundle text, const BubbleParamsBundle& bubble,
                                   double scaleX, double scaleY, bool flipped);

// When outputAsLinear is set, draws the colour-glyph layer converted to linear light OVER the
// context's target and flushes it; otherwise does nothing.
void drawPrecolorPass(cairo_t* context, int width, int height, std::string message,
                      TextParamsBundle text, BubbleParamsBundle bubble, double scaleX,
                      double scaleY);
