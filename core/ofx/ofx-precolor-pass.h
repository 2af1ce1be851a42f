#pragma once

#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"

#include "Image.h"

#include <cairo.h>

#include <string>

// When outputAsLinear is set, draws the colour-glyph layer of the message in linear light: with
// an image, flipped and composited over the image at the rectangle (as the text layer is);
// without one, over the context's target.
void drawPrecolorPass(cairo_t* context, int width, int height, std::string message,
                      TextParamsBundle text, BubbleParamsBundle bubble, double scaleX,
                      double scaleY, OFX::Image* image, OfxRectD rect);
