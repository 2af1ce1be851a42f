#include "image-transfer.h"

#include "parallel-work.h"
#include "pixel-transfer.h"
#include "saturating-int.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

OfxRectI intersection(const OfxRectI& a, const OfxRectI& b) {
    return OfxRectI{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2),
                    std::min(a.y2, b.y2)};
}

// The addresses getPixelAddress gives, worked out inline for the pixel loops.
template <typename T> class PixelAddresses {
public:
    // Pixels outside clip give null as well.
    PixelAddresses(const OFX::Image& image, const OfxRectI& clip)
        : data_(static_cast<char*>(image.getPixelData())), bounds_(image.getBounds()),
          accepted_(intersection(bounds_, clip)), rowBytes_(image.getRowBytes()),
          pixelBytes_(image.getPixelBytes()) {}

    T* operator()(int x, int y) const {
        if (!data_ || x < accepted_.x1 || x >= accepted_.x2 || y < accepted_.y1 ||
            y >= accepted_.y2) {
            return nullptr;
        }
        return reinterpret_cast<T*>(data_ +
                                    static_cast<std::ptrdiff_t>(y - bounds_.y1) * rowBytes_ +
                                    static_cast<std::ptrdiff_t>(x - bounds_.x1) * pixelBytes_);
    }

private:
    char* data_;
    OfxRectI bounds_;
    OfxRectI accepted_;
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
    if (image) {
        copyFloatImageToOfx(layer, image, rect, image->getBounds());
    }
}

void copyFloatImageToOfx(const FloatImageView& layer, OFX::Image* image, const OfxRectD& rect,
                         const OfxRectI& clip) {
    if (!image || !layer.pixels) {
        return;
    }
    switch (image->getPixelDepth()) {
    case OFX::eBitDepthFloat:
        compositeFloatImageOverFloat(layer, rect.x1, rect.y1, PixelAddresses<float>(*image, clip));
        break;
    case OFX::eBitDepthUByte:
        compositeFloatImageOverBytes(layer, rect.x1, rect.y1,
                                     PixelAddresses<unsigned char>(*image, clip));
        break;
    default:
        break;
    }
}

namespace {

// The first column in [0, n) whose image column is at least x, image columns growing with the
// column (int() truncates toward zero, which keeps them in order).
template <typename Column> int firstColumnAtLeast(int n, int x, Column column) {
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (column(mid) < x) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// An ARGB32 layer OVER a float RGBA image, straight from its bytes: each byte becomes the float
// the layer's float view would hold, and each row is clipped to the image once.
void compositeArgb32OverFloat(cairo_surface_t* surface, OFX::Image& image, const OfxRectD& rect,
                              const OfxRectI& clip) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    char* base = static_cast<char*>(image.getPixelData());
    if (!data || !base) {
        return;
    }
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const LayerWindow window = layerWindowOf(surface);
    const OfxRectI bounds = image.getBounds();
    const std::ptrdiff_t rowBytes = image.getRowBytes();
    const std::ptrdiff_t pixelBytes = image.getPixelBytes();
    const double x1 = rect.x1, y1 = rect.y1;
    const int originX = window.x, originY = window.y;
    const auto column = [=](int c) { return saturatingInt((c + originX) + x1); };
    const OfxRectI accepted = intersection(bounds, clip);
    const int first = firstColumnAtLeast(width, accepted.x1, column);
    const int end = std::max(first, firstColumnAtLeast(width, accepted.x2, column));
    if (first >= end) {
        return;
    }
    // The image column of every layer column, worked out once for all rows.
    ScratchBlock offsetBlock(sizeof(std::ptrdiff_t) * static_cast<std::size_t>(end - first));
    std::ptrdiff_t* offsets = offsetBlock.as<std::ptrdiff_t>();
    for (int c = first; c < end; ++c) {
        offsets[c - first] = static_cast<std::ptrdiff_t>(column(c) - bounds.x1) * pixelBytes;
    }
    constexpr float scale = 1.0f / 255.0f;
    const int threads = parallelThreads(static_cast<long>(end - first) * height);
    const auto rowOf = [=](int r) { return saturatingInt(y1 + (r + originY)); };
    forEachLayerRow(height, threads, rowOf, [&](int r, int y) {
        if (y < accepted.y1 || y >= accepted.y2) {
            return;
        }
        char* row = base + static_cast<std::ptrdiff_t>(y - bounds.y1) * rowBytes;
        const unsigned char* in = data + static_cast<std::ptrdiff_t>(r) * stride + 4 * first;
        for (int i = 0; i < end - first; ++i) {
            std::uint32_t word;
            std::memcpy(&word, in + 4 * i, sizeof word);
            if (word == 0) {
                continue; // transparent: the pixel stays as it is
            }
            float* d = reinterpret_cast<float*>(row + offsets[i]);
            const float s0 = static_cast<float>((word >> 16) & 0xffu) * scale;
            const float s1 = static_cast<float>((word >> 8) & 0xffu) * scale;
            const float s2 = static_cast<float>(word & 0xffu) * scale;
            const float s3 = static_cast<float>(word >> 24) * scale;
            d[0] = (1.0f - s3) * d[0] + s0;
            d[1] = (1.0f - s3) * d[1] + s1;
            d[2] = (1.0f - s3) * d[2] + s2;
            d[3] = (1.0f - s3) * d[3] + s3;
        }
    });
}

} // namespace

void copyCairoImageToOfx(cairo_surface_t* surface, OFX::Image* image, const OfxRectD& rect) {
    if (image) {
        copyCairoImageToOfx(surface, image, rect, image->getBounds());
    }
}

void copyCairoImageToOfx(cairo_surface_t* surface, OFX::Image* image, const OfxRectD& rect,
                         const OfxRectI& clip) {
    if (surface && image && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 &&
        image->getPixelDepth() == OFX::eBitDepthFloat) {
        compositeArgb32OverFloat(surface, *image, rect, clip);
        return;
    }
    LayerPixels layer(surface);
    copyFloatImageToOfx(layer.view(), image, rect, clip);
}

void copyBrightenedCairoImageToOfx(cairo_surface_t* surface, OFX::Image* image,
                                   const OfxRectD& rect, double fr, double fg, double fb) {
    LayerPixels layer(surface);
    brightenFloatImage(layer.view(), fr, fg, fb);
    copyFloatImageToOfx(layer.view(), image, rect);
}
