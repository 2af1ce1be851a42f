#pragma once

#include "layer-surface.h"

#include <cairo.h>

// Drop-shadow blur: the content of a layer becomes a solid silhouette of the shadow colour,
// then three box blurs along the rows and three along the columns approximate a gaussian of
// standard deviation sigma. Every step is an OpenMP parallel loop over disjoint rows, pixels
// or tiles; the results do not depend on the number of threads.

// Blurs a layer surface in place (RGBA128F, or ARGB32 through a float copy written back).
void gaussblur_1(cairo_surface_t* surface, float sigma, double r, double g, double b, double a);

// The same with sigmaX along the rows and sigmaY down the columns.
void gaussblur_1(cairo_surface_t* surface, float sigmaX, float sigmaY, double r, double g, double b,
                 double a);

// Where the shadow of an ARGB32 layer lands when it is composited straight into the layer, in
// the layer's pixels. The coverage mask is as wide as the layer and maskHeight rows high; its
// row y holds the coverage of layer row sourceSign * y + sourceRow, none where that row is
// outside the layer. Layer pixel (x, y) inside the clip box [clipX1, clipX2) x [clipY1, clipY2)
// gets mask pixel (x - offsetX, paintSign * y + paintRow) behind it, where that is in the mask.
struct ShadowPlacement {
    int maskHeight = 0;
    int sourceSign = 1;
    long long sourceRow = 0;
    int paintSign = 1;
    long long paintRow = 0;
    long long offsetX = 0;
    long long clipX1 = 0;
    long long clipY1 = 0;
    long long clipX2 = 0;
    long long clipY2 = 0;
};

// The shadow of an ARGB32 image surface composited behind its own pixels, in place: the
// coverage mask gaussblur_1 takes, blurred the same way and times the colour (premultiplied)
// as gaussblur_1 stores it, then put behind the layer's pixels as cairo's DEST_OVER operator
// does on ARGB32. The same bytes as that blur on a copy holding the mask's rows, painted back
// with DEST_OVER through the placement's pixel map and clip; sigmaX along the rows, sigmaY down
// the columns.
void shadowBehindArgb32(cairo_surface_t* surface, const ShadowPlacement& placement, float sigmaX,
                        float sigmaY, double r, double g, double b, double a);

// Where a shadow blurred on a coarse grid lands on a layer surface: surface pixel (x, y) takes
// the blurred coverage at the grid point ((x + 0.5 + shiftX) / factor - 0.5, (y + 0.5 + shiftY) /
// factor - 0.5), interpolated bilinearly with the grid's edges extended, inside the clip box
// [clipX1, clipX2) x [clipY1, clipY2); none where the point (x + 0.5 + shiftX, y + 0.5 + shiftY)
// (in pixels from the grid's corner) is outside [sourceX1, sourceX2) x [sourceY1, sourceY2).
struct CoarseShadowPlacement {
    int factor = 1;
    double shiftX = 0.0;
    double shiftY = 0.0;
    double sourceX1 = 0.0;
    double sourceY1 = 0.0;
    double sourceX2 = 0.0;
    double sourceY2 = 0.0;
    long long clipX1 = 0;
    long long clipY1 = 0;
    long long clipX2 = 0;
    long long clipY2 = 0;
};

// The shadow of a coverage grid composited behind the pixels of an ARGB32 or layer-format image
// surface: the grid's 8-bit alpha (width x height, rows stride bytes apart) is the coverage, 1
// wherever it is not 0 when binary is true, else its fraction of 255; it is blurred with the
// three box radii as gaussblur_1 blurs (radiiX along the rows, radiiY down the columns), and the
// colour (premultiplied) times it goes behind the surface's pixels as DEST_OVER does. With
// factor 1, binary coverage and whole-pixel shifts, the values are those of shadowBehindArgb32
// for the same coverage.
void coarseShadowBehind(cairo_surface_t* surface, const unsigned char* alpha, int stride, int width,
                        int height, bool binary, const int* radiiX, const int* radiiY,
                        const CoarseShadowPlacement& placement, double r, double g, double b,
                        double a);

// One row of a shadow: the colour (premultiplied) times each coverage value, stored as
// floatRowToArgb32 stores those products.
void shadowRowToArgb32(const float* coverage, unsigned char* out, int width, double r, double g,
                       double b, double a);

// Puts width ARGB32 pixels of behind under those of row, as cairo's DEST_OVER operator does.
void compositeBehindArgb32(unsigned char* row, const unsigned char* behind, int width);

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
