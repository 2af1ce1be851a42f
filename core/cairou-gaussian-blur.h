#pragma once

#include "layer-surface.h"

#include <cairo.h>

// Drop-shadow blur: the content of a layer becomes a solid silhouette of the shadow colour,
// then three box blurs along the rows and three along the columns approximate a gaussian of
// standard deviation sigma. Every step is an OpenMP parallel loop over disjoint rows, pixels
// or tiles; the results do not depend on the number of threads.

// Blurs a layer surface in place (RGBA128F, or ARGB32 through a float copy written back).
void gaussblur_1(cairo_surface_t* surface, float sigma, double r, double g, double b, double a);

// The same on float RGBA premultiplied pixels.
void gaussblur_1(const FloatImageView& image, float sigma, double r, double g, double b, double a);

// Silhouette: every pixel whose alpha is not <= 0 becomes (r, g, b, a), stored as given, so
// callers pass the colour premultiplied. The buffer holds width * height contiguous RGBA pixels.
void setColor(float* pixels, int width, int height, double r, double g, double b, double a);

// Fills n box radii whose three-fold (n-fold) convolution approximates a gaussian of sigma;
// returns the sigma those boxes achieve.
float sigma_to_box_radius(int* radii, float sigma, int n);

// One box-blur pass of radius r along each of rowCount contiguous rows of n pixels of C values,
// the row extended at both ends by its first and last pixel. The small kernel is for rows of
// at least r pixels, the large kernel for shorter rows.
template <typename T, int C>
void horizontal_blur_extend_small_kernel(const T* in, T* out, int n, int rowCount, int r);
template <typename T, int C>
void horizontal_blur_extend_large_kernel(const T* in, T* out, int n, int rowCount, int r);

// Transposes h rows of w pixels of C values into w rows of h pixels, in 64 x 64 tiles.
template <typename T, int C> void flip_block(const T* in, T* out, int w, int h);
