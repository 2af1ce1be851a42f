#pragma once

#include <cairo.h>

#include <cstddef>

// Byte to float: byte / 255, the product taken in doubles.
float charToFloat(unsigned char value);

// Float to byte: 255 at or above 1, 0 at or below 0, otherwise value * 255 truncated.
unsigned char clamp(float value);

// Address of pixel (x, y) of an image surface, or null outside the surface or without data.
unsigned char* getPixelDataForCairoSurface(cairo_surface_t* surface, int x, int y);

// Multiplies R, G and B of every pixel of a float RGBA view by the factors; alpha unchanged.
void brightenFloatPixels(float* pixels, int width, int height, int strideFloats, double fr,
                         double fg, double fb);

// Composites a premultiplied float RGBA view OVER an image whose pixels pixelAt(x, y) gives
// (a float* to four floats, or null where the image has no pixel). Surface pixel (c, r) lands on
// image pixel (int(c + x1), int(y1 + r)). Rows run in parallel, each row's columns in a nested
// parallel region.
template <typename PixelAt>
void compositeFloatPixelsOverFloat(const float* pixels, int width, int height, int strideFloats,
                                   double x1, double y1, PixelAt pixelAt) {
    if (!pixels) {
        return;
    }
#pragma omp parallel for schedule(static)
    for (int r = 0; r < height; ++r) {
        const float* row = pixels + static_cast<std::ptrdiff_t>(r) * strideFloats;
        const int y = static_cast<int>(y1 + r);
#pragma omp parallel for schedule(static)
        for (int c = 0; c < width; ++c) {
            float* d = pixelAt(static_cast<int>(c + x1), y);
            if (!d) {
                continue;
            }
            const float* s = row + 4 * c;
            d[0] = (1.0f - s[3]) * d[0] + s[0];
            d[1] = (1.0f - s[3]) * d[1] + s[1];
            d[2] = (1.0f - s[3]) * d[2] + s[2];
            d[3] = (1.0f - s[3]) * d[3] + s[3];
        }
    }
}

// The same OVER onto 8-bit RGBA pixels (pixelAt gives an unsigned char* to four bytes), on the
// calling thread.
template <typename PixelAt>
void compositeFloatPixelsOverBytes(const float* pixels, int width, int height, int strideFloats,
                                   double x1, double y1, PixelAt pixelAt) {
    if (!pixels) {
        return;
    }
    for (int r = 0; r < height; ++r) {
        const float* row = pixels + static_cast<std::ptrdiff_t>(r) * strideFloats;
        const int y = static_cast<int>(y1 + r);
        for (int c = 0; c < width; ++c) {
            unsigned char* d = pixelAt(static_cast<int>(c + x1), y);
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
