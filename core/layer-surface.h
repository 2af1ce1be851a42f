#pragma once

#include <cairo.h>

#include <cstddef>
#include <vector>

// Layers (bubble, text, drop shadow) are drawn on cairo image surfaces of one format: 128-bit
// float RGBA where the cairo in use has it, 32-bit ARGB otherwise. Pixel algorithms work on a
// float RGBA premultiplied view of a layer, so both formats share one implementation.

// True when the cairo this build uses has CAIRO_FORMAT_RGBA128F.
bool layerFormatIsFloat();

// CAIRO_FORMAT_RGBA128F or, without it, CAIRO_FORMAT_ARGB32.
cairo_format_t layerSurfaceFormat();

// A new image surface of the layer format, cleared to transparent. The caller destroys it.
cairo_surface_t* createLayerSurface(int width, int height);

// Float RGBA premultiplied pixels: pixel (x, y) starts at pixels[y * stride + 4 * x], its four
// floats in the order R, G, B, A. The stride counts floats.
struct FloatImageView {
    float* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    float* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
    float* pixel(int x, int y) const { return row(y) + 4 * x; }
    bool isContiguous() const { return stride == 4 * width; }
};

// A contiguous float image that owns its pixels, for scratch work and tests.
class FloatImage {
public:
    FloatImage() = default;
    FloatImage(int width, int height);

    FloatImageView view();
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<float> pixels_;
};

// The float view of an image surface. On an RGBA128F surface the view is the surface's own
// memory; on an ARGB32 surface it is a float copy made once when the view is created, and
// writeBack() stores it into the surface again. Other surface formats give an empty view.
// The surface must outlive the object.
class LayerPixels {
public:
    explicit LayerPixels(cairo_surface_t* surface);
    LayerPixels(const LayerPixels&) = delete;
    LayerPixels& operator=(const LayerPixels&) = delete;

    const FloatImageView& view() const { return view_; }

    // Makes the surface show the view's pixels (converting back on ARGB32) and marks it dirty,
    // so that cairo may draw with it again.
    void writeBack();

private:
    cairo_surface_t* surface_;
    FloatImage copy_;
    FloatImageView view_;
    bool isCopy_ = false;
};

// Conversions between 8-bit ARGB32 rows (premultiplied, native-endian 32-bit words) and float
// RGBA rows of the same width.
void argb32RowToFloat(const unsigned char* in, float* out, int width);
void floatRowToArgb32(const float* in, unsigned char* out, int width);
