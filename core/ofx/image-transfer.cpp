#include "image-transfer.h"

#include "pixel-transfer.h"

#include <cstring>

void clearImage(OFX::Image* image) {
    if (!image) {
        return;
    }
    const OfxRectI bounds = image->getBounds();
    const int bytesPerPixel = image->getPixelBytes();
    if (bounds.x2 <= bounds.x1) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(bounds.x2 - bounds.x1) * bytesPerPixel;
    for (int y = bounds.y1; y < bounds.y2; ++y) {
        void* row = image->getPixelAddress(bounds.x1, y);
        if (row) {
            std::memset(row, 0, rowBytes);
        }
    }
}

void copyOfxImageSrctoDst(OFX::Image* src, OFX::Image* dst) {
    if (!src || !dst) {
        return;
    }
    const OfxRectI rod = src->getRegionOfDefinition();
    for (int y = rod.y1; y < rod.y2; ++y) {
        for (int x = rod.x1; x < rod.x2; ++x) {
            const void* s = src->getPixelAddress(x, y);
            void* d = dst->getPixelAddress(x, y);
            if (s && d) {
                std::memcpy(d, s, 4 * sizeof(float));
            }
        }
    }
}

void copyFloatImageToOfx(const FloatImageView& layer, OFX::Image* image, const OfxRectD& rect) {
    if (!image || !layer.pixels) {
        return;
    }
    switch (image->getPixelDepth()) {
    case OFX::eBitDepthFloat:
        compositeFloatImageOverFloat(layer, rect.x1, rect.y1, [image](int x, int y) {
            return static_cast<float*>(image->getPixelAddress(x, y));
        });
        break;
    case OFX::eBitDepthUByte:
        compositeFloatImageOverBytes(layer, rect.x1, rect.y1, [image](int x, int y) {
            return static_cast<unsigned char*>(image->getPixelAddress(x, y));
        });
        break;
    default:
        break;
    }
}

void copyCairoImageToOfx(cairo_surface_t* surface, OFX::Image* image, const OfxRectD& rect) {
    LayerPixels layer(surface);
    copyFloatImageToOfx(layer.view(), image, rect);
}

void copyBrightenedCairoImageToOfx(cairo_surface_t* surface, OFX::Image* image,
                                   const OfxRectD& rect, double fr, double fg, double fb) {
    LayerPixels layer(surface);
    brightenFloatImage(layer.view(), fr, fg, fb);
    copyFloatImageToOfx(layer.view(), image, rect);
}
