#include "layer-surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if CAIRO_VERSION >= CAIRO_VERSION_ENCODE(1, 17, 2)
#define PARVELIN_HAS_RGBA128F 1
#else
#define PARVELIN_HAS_RGBA128F 0
#endif

bool layerFormatIsFloat() {
    return PARVELIN_HAS_RGBA128F != 0;
}

cairo_format_t layerSurfaceFormat() {
#if PARVELIN_HAS_RGBA128F
    return CAIRO_FORMAT_RGBA128F;
#else
    return CAIRO_FORMAT_ARGB32;
#endif
}

cairo_surface_t* createLayerSurface(int width, int height) {
    return cairo_image_surface_create(layerSurfaceFormat(), width, height);
}

FloatImage::FloatImage(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4, 0.0f) {}

FloatImageView FloatImage::view() {
    return FloatImageView{pixels_.data(), width_, height_, 4 * width_};
}

void argb32RowToFloat(const unsigned char* in, float* out, int width) {
    constexpr float scale = 1.0f / 255.0f;
    for (int x = 0; x < width; ++x) {
        std::uint32_t word;
        std::memcpy(&word, in + 4 * x, sizeof word);
        out[4 * x + 0] = static_cast<float>((word >> 16) & 0xffu) * scale;
        out[4 * x + 1] = static_cast<float>((word >> 8) & 0xffu) * scale;
        out[4 * x + 2] = static_cast<float>(word & 0xffu) * scale;
        out[4 * x + 3] = static_cast<float>(word >> 24) * scale;
    }
}

static std::uint32_t floatToByte(float value) {
    // NaN and values outside 0..1 saturate.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 1.0f) {
        return 255;
    }
    return static_cast<std::uint32_t>(std::lround(value * 255.0f));
}

void floatRowToArgb32(const float* in, unsigned char* out, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t word = (floatToByte(in[4 * x + 3]) << 24) |
                                   (floatToByte(in[4 * x + 0]) << 16) |
                                   (floatToByte(in[4 * x + 1]) << 8) | floatToByte(in[4 * x + 2]);
        std::memcpy(out + 4 * x, &word, sizeof word);
    }
}

LayerPixels::LayerPixels(cairo_surface_t* surface) : surface_(surface) {
    if (!surface_ || cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    if (!data) {
        return;
    }
    switch (cairo_image_surface_get_format(surface_)) {
#if PARVELIN_HAS_RGBA128F
    case CAIRO_FORMAT_RGBA128F:
        view_ = FloatImageView{reinterpret_cast<float*>(data), width, height,
                               stride / static_cast<int>(sizeof(float))};
        break;
#endif
    case CAIRO_FORMAT_ARGB32:
        copy_ = FloatImage(width, height);
        view_ = copy_.view();
        isCopy_ = true;
        for (int y = 0; y < height; ++y) {
            argb32RowToFloat(data + static_cast<std::ptrdiff_t>(y) * stride, view_.row(y), width);
        }
        break;
    default:
        break;
    }
}

void LayerPixels::writeBack() {
    if (!view_.pixels) {
        return;
    }
    if (isCopy_) {
        unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        for (int y = 0; y < view_.height; ++y) {
            floatRowToArgb32(view_.row(y), data + static_cast<std::ptrdiff_t>(y) * stride,
                             view_.width);
        }
    }
    cairo_surface_mark_dirty(surface_);
}
