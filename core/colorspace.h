#pragma once

#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"
#include "layer-surface.h"

#include <cairo.h>

// sRGB transfer curve (IEC 61966-2-1) on single components.
double sRGBPixelToLinear(double x);
double linearPixelToSRGB(double x);

// Replaces R, G and B of every pixel of a float RGBA view by their linear-light values; alpha is
// left alone.
void linearizeFloatImage(const FloatImageView& image);

// Linearizes a layer surface in place. On a float layer the surface memory is converted; on the
// 8-bit fallback the surface goes through its float view and back.
void linearizeCairoSurface(cairo_surface_t* surface);

// Applies linearPixelToSRGB to every colour component (alpha included) of both records.
void linearizeParamBundles(BubbleParamsBundle& bubble, TextParamsBundle& text);
