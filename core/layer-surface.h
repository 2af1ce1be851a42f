#pragma once

#include "scratch-buffers.h"

#include <cairo.h>

#include <cstddef>
#include <memory>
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

// The part of a full layer of fullWidth x fullHeight pixels that a surface holds: its pixel
// (c, r) is the full layer's pixel (x + c, y + r).
struct LayerWindow {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int fullWidth = 0;
    int fullHeight = 0;

    bool empty() const { return width <= 0 || height <= 0; }
};

// The part of a full layer whose pixels land inside the image area [ax1, ax2) x [ay1, ay2),
// full-layer pixel (c, r) landing on image pixel (int(c + x1), int(y1 + r)), grown by margin
// pixels on every side and kept within the full layer.
LayerWindow layerWindowOver(int fullWidth, int fullHeight, double x1, double y1, int ax1, int ay1,
                            int ax2, int ay2, int margin);

// The whole of a full layer.
LayerWindow wholeLayer(int width, int height);

// A new surface of the layer format for that part of a full layer, with the device scale and a
// device offset, so that drawing in the full layer's coordinates puts on it exactly the pixels
// the full layer would hold there. Transparent unless cleared is false (for a surface that is
// painted over whole). Its memory comes from the thread's scratch buffers when a lease has
// bound some (ScratchPool). The caller destroys it.
cairo_surface_t* createLayerSurface(const LayerWindow& window, double scaleX, double scaleY,
                                    bool cleared = true);

// Clips a context on a surface that holds that part of a full layer at the device scale to the
// width x height units from the origin of user space, where user space is the full layer's
// space: the clip is kept to the surface's part and a pixel around it, within the reach of
// cairo's fixed-point coordinates.
void clipToLayerUnits(cairo_t* context, const LayerWindow& window, double scaleX, double scaleY,
                      int width, int height);

// Cairo keeps path coordinates in 24.8 fixed point in the target's pixels, so points 2^23 pixels
// or more from the target's pixel (0, 0) are not kept as given; this bound leaves room.
inline constexpr double kFixedPointReachPixels = 4194304.0; // 2^22

// The user-space point in the pixels of the context's target.
void userToTargetPixel(cairo_t* context, double* x, double* y);

// The box of the context's user space that lands on its target image surface, from the corners
// of the surface; false when the target is not an image surface or its device scale is not
// positive.
bool targetUserBox(cairo_t* context, double* x1, double* y1, double* x2, double* y2);

// The part of a full layer that a surface holds: what createLayerSurface(window, ...) gave it,
// otherwise the whole surface.
LayerWindow layerWindowOf(cairo_surface_t* surface);

// Float RGBA premultiplied pixels: pixel (x, y) starts at pixels[y * stride + 4 * x], its four
// floats in the order R, G, B, A. The stride counts floats.
struct FloatImageView {
    float* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    // The full layer's pixel of the view's pixel (0, 0), for a view of part of a layer.
    int originX = 0;
    int originY = 0;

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
    std::unique_ptr<ScratchBlock> copy_;
    FloatImageView view_;
    bool isCopy_ = false;
};

// Conversions between 8-bit ARGB32 rows (premultiplied, native-endian 32-bit words) and float
// RGBA rows of the same width.
void argb32RowToFloat(const unsigned char* in, float* out, int width);
void floatRowToArgb32(const float* in, unsigned char* out, int width);
