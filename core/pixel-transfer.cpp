#include "pixel-transfer.h"

#include <cstddef>

float charToFloat(unsigned char value) {
    return static_cast<float>(value * 0.00392156862745098);
}

unsigned char clamp(float value) {
    if (value >= 1.0f) {
        return 255;
    }
    if (!(value > 0.0f)) { // NaN included
        return 0;
    }
    return static_cast<unsigned char>(value * 255.0f);
}

unsigned char* getPixelDataForCairoSurface(cairo_surface_t* surface, int x, int y) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (!data || x < 0 || y < 0 || x >= width || y >= height) {
        return nullptr;
    }
    const int stride = cairo_image_surface_get_stride(surface);
    return data + static_cast<std::ptrdiff_t>(x) * (stride / width) +
           static_cast<std::ptrdiff_t>(y) * stride;
}

void brightenFloatImage(const FloatImageView& image, double fr, double fg, double fb) {
    if (!image.pixels) {
        return;
    }
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            float* p = image.pixel(x, y);
            p[0] = static_cast<float>(static_cast<double>(p[0]) * fr);
            p[1] = static_cast<float>(static_cast<double>(p[1]) * fg);
            p[2] = static_cast<float>(static_cast<double>(p[2]) * fb);
        }
    }
}

void brightenCairoSurface(cairo_surface_t* surface, double fr, double fg, double fb) {
    LayerPixels layer(surface);
    brightenFloatImage(layer.view(), fr, fg, fb);
    layer.writeBack();
}
