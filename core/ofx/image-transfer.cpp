#include "image-transfer.h"

#include "pixel-transfer.h"

#include <algorithm>
#include <cstddef>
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

namespace {

// The pixels copyOfxImageSrctoDst copies: the source's region of definition within both
// images' bounds, for images of one pixel size.
struct CopyArea {
    int x1, y1, x2, y2;
    size_t rowBytes;
    bool empty() const { return x2 <= x1 || y2 <= y1; }
};

CopyArea sourceCopyArea(const OFX::Image& src, const OFX::Image& dst) {
    const OfxRectI rod = src.getRegionOfDefinition();
    const OfxRectI sb = src.getBounds();
    const OfxRectI db = dst.getBounds();
    CopyArea area{std::max({rod.x1, sb.x1, db.x1}), std::max({rod.y1, sb.y1, db.y1}),
                  std::min({rod.x2, sb.x2, db.x2}), std::min({rod.y2, sb.y2, db.y2}), 0};
    const int pixelBytes = src.getPixelBytes();
    if (pixelBytes != dst.getPixelBytes()) {
        area.x2 = area.x1;
    }
    if (!area.empty()) {
        area.rowBytes = static_cast<size_t>(area.x2 - area.x1) * pixelBytes;
    }
    return area;
}

// The addresses getPixelAddress gives, worked out inline for the pixel loops.
template <typename T> class PixelAddresses {
public:
    explicit PixelAddresses(const OFX::Image& image)
        : data_(static_cast<char*>(image.getPixelData())), bounds_(image.getBounds()),
          rowBytes_(image.getRowBytes()), pixelBytes_(image.getPixelBytes()) {}

    T* operator()(int x, int y) const {
        if (!data_ || x < bounds_.x1 || x >= bounds_.x2 || y < bounds_.y1 || y >= bounds_.y2) {
            return nullptr;
        }
        return reinterpret_cast<T*>(data_ +
                                    static_cast<std::ptrdiff_t>(y - bounds_.y1) * rowBytes_ +
                                    static_cast<std::ptrdiff_t>(x - bounds_.x1) * pixelBytes_);
    }

private:
    char* data_;
    OfxRectI bounds_;
    int rowBytes_;
    int pixelBytes_;
};

} // namespace

void copyOfxImageSrctoDst(OFX::Image* src, OFX::Image* dst) {
    if (!src || !dst) {
        return;
    }
    const CopyArea area = sourceCopyArea(*src, *dst);
    if (area.empty()) {
        return;
    }
    for (int y = area.y1; y < area.y2; ++y) {
        const void* s = src->getPixelAddress(area.x1, y);
        void* d = dst->getPixelAddress(area.x1, y);
        if (s && d) {
            std::memcpy(d, s, area.rowBytes);
        }
    }
}

void clearImageAndCopySource(OFX::Image* src, OFX::Image* dst) {
    if (!src || !dst || src->getPixelData() == dst->getPixelData()) {
        clearImage(dst);
        copyOfxImageSrctoDst(src, dst);
        return;
    }
    const OfxRectI bounds = dst->getBounds();
    if (bounds.x2 <= bounds.x1) {
        return;
    }
    const CopyArea area = sourceCopyArea(*src, *dst);
    const size_t pixelBytes = static_cast<size_t>(dst->getPixelBytes());
    const size_t rowBytes = static_cast<size_t>(bounds.x2 - bounds.x1) * pixelBytes;
    for (int y = bounds.y1; y < bounds.y2; ++y) {
        unsigned char* row = static_cast<unsigned char*>(dst->getPixelAddress(bounds.x1, y));
        if (!row) {
            continue;
        }
        const void* s = !area.empty() && y >= area.y1 && y < area.y2
                            ? src->getPixelAddress(area.x1, y)
                            : nullptr;
        if (!s) {
            std::memset(row, 0, rowBytes);
            continue;
        }
        // Zero left of the copy, the source's pixels, zero right of it.
        const size_t left = static_cast<size_t>(area.x1 - bounds.x1) * pixelBytes;
        std::memset(row, 0, left);
        std::memcpy(row + left, s, area.rowBytes);
        std::memset(row + left + area.rowBytes, 0, rowBytes - left - area.rowBytes);
    }
}

void copyFloatImageToOfx(const FloatImageView& layer, OFX::Image* image, const OfxRectD& rect) {
    if (!image || !layer.pixels) {
        return;
    }
    switch (image->getPixelDepth()) {
    case OFX::eBitDepthFloat:
        compositeFloatImageOverFloat(layer, rect.x1, rect.y1, PixelAddresses<float>(*image));
        break;
    case OFX::eBitDepthUByte:
        compositeFloatImageOverBytes(layer, rect.x1, rect.y1,
                                     PixelAddresses<unsigned char>(*image));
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
