#include "image-transfer.h"

#include "pixel-transfer.h"

#include <algorithm>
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
    // The pixels of the source's region of definition that lie in both images' bounds, a row
    // at a time.
    const OfxRectI rod = src->getRegionOfDefinition();
    const OfxRectI sb = src->getBounds();
    const OfxRectI db = dst->getBounds();
    const int x1 = std::max({rod.x1, sb.x1, db.x1});
    const int x2 = std::min({rod.x2, sb.x2, db.x2});
    const int y1 = std::max({rod.y1, sb.y1, db.y1});
    const int y2 = std::min({rod.y2, sb.y2, db.y2});
    const int pixelBytes = src->getPixelBytes();
    if (x2 <= x1 || pixelBytes != dst->getPixelBytes()) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(x2 - x1) * pixelBytes;
    for (int y = y1; y < y2; ++y) {
        const void* s = src->getPixelAddress(x1, y);
        void* d = dst->getPixelAddress(x1, y);
        if (s && d) {
            std::memcpy(d, s, rowBytes);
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
