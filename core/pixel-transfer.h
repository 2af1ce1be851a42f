#pragma once

#include "layer-surface.h"
#include "parallel-work.h"
#include "saturating-int.h"

#include <cairo.h>

// Byte to float: byte / 255, the product taken in doubles.
float charToFloat(unsigned char value);

// Float to byte: 255 at or above 1, 0 at or below 0 (and for NaN), otherwise value * 255
// truncated.
unsigned char clamp(float value);

// Address of pixel (x, y) of an image surface, or null outside the surface or without data.
unsigned char* getPixelDataForCairoSurface(cairo_surface_t* surface, int x, int y);

// Multiplies R, G and B of every pixel by the factors (in doubles, rounded to float); alpha is
// unchanged, so results may exceed alpha and 1.
void brightenFloatImage(const FloatImageView& image, double fr, double fg, double fb);

// Brightens a layer surface in place. On the ARGB32 fallback the surface cannot hold values
// above 1: brighten the layer's float view with brightenFloatImage and composite that view.
void brightenCairoSurface(cairo_surface_t* surface, double fr, double fg, double fb);

// Calls compositeRow(r, y) for every layer row r of [0, height), y = rowOf(r) being its image row.
// Truncation puts the two layer rows either side of 0 (and every row past the int range) on one
// image row: the first of them composites them all, in order, so no two threads write one row.
template <typename RowOf, typename CompositeRow>
void forEachLayerRow(int height, int threads, RowOf rowOf, CompositeRow compositeRow) {
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (int r = 0; r < height; ++r) {
        const int y = rowOf(r);
        if (r > 0 && rowOf(r - 1) == y) {
            continue;
        }
        for (int k = r; k < height && rowOf(k) == y; ++k) {
            compositeRow(k, y);
        }
    }
}

// Composites a premultiplied float view OVER an image whose pixels pixelAt(x, y) gives (a float*
// to R, G, B, A, or null where the image has no pixel). View pixel (c, r), the full layer's pixel
// (c + originX, r + originY), lands on image pixel (int(c + originX + x1), int(y1 + r + originY)),
// saturating at the int range. Rows of large views run in parallel; every image row is written
// by one thread.
template <typename PixelAt>
void compositeFloatImageOverFloat(const FloatImageView& image, double x1, double y1,
                                  PixelAt pixelAt) {
    if (!image.pixels) {
        return;
    }
    const int width = image.width;
    const int height = image.height;
    const int threads = parallelThreads(static_cast<long>(width) * height);
    const auto rowOf = [&image, y1](int r) { return saturatingInt(y1 + (r + image.originY)); };
    forEachLayerRow(height, threads, rowOf, [&](int r, int y) {
        const float* row = image.row(r);
        for (int c = 0; c < width; ++c) {
            float* d = pixelAt(saturatingInt((c + image.originX) + x1), y);
            if (!d) {
                continue;
            }
            const float* s = row + 4 * c;
            d[0] = (1.0f - s[3]) * d[0] + s[0];
            d[1] = (1.0f - s[3]) * d[1] + s[1];
            d[2] = (1.0f - s[3]) * d[2] + s[2];
            d[3] = (1.0f - s[3]) * d[3] + s[3];
        }
    });
}

// The same OVER onto 8-bit RGBA pixels (pixelAt gives an unsigned char* to R, G, B, A), each
// result stored with clamp, on the calling thread.
template <typename PixelAt>
void compositeFloatImageOverBytes(const FloatImageView& image, double x1, double y1,
                                  PixelAt pixelAt) {
    if (!image.pixels) {
        return;
    }
    for (int r = 0; r < image.height; ++r) {
        const float* row = image.row(r);
        const int y = saturatingInt(y1 + (r + image.originY));
        for (int c = 0; c < image.width; ++c) {
            unsigned char* d = pixelAt(saturatingInt((c + image.originX) + x1), y);
            if (!d) {
                continue;
            }
            const float* s = row + 4 * c;
            for (int k = 0; k < 4; ++k) {
                d[k] = clamp(charToFloat(d[k]) * (1.0f - s[3]) + s[k]);
            }
        }
    }
}
