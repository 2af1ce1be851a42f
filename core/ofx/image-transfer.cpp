#include "image-transfer.h"

#include "parallel-work.h"
#include "pixel-transfer.h"
#include "saturating-int.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The first index in [0, n) whose image column or row is at least x, image columns and rows
// growing with the index (int() truncates toward zero, which keeps them in order).
template <typename Position> int firstIndexAtLeast(int n, int x, Position position) {
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (position(mid) < x) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// An ARGB32 layer made ready to go OVER a float RGBA image row by row, straight from its bytes:
// its columns are clipped to the image once and the image column of each is worked out once.
// Layer pixel (c, r), the full layer's pixel (c + window x, r + window y), lands on image pixel
// (int(c + window x + x1), int(y1 + r + window y)), saturating at the int range.
class Argb32LayerRows {
public:
    Argb32LayerRows(cairo_surface_t* surface, const OFX::Image& image, const OfxRectD& rect,
                    const OfxRectI& accepted) {
        cairo_surface_flush(surface);
        data_ = cairo_image_surface_get_data(surface);
        if (!data_ || !image.getPixelData()) {
            return;
        }
        const int width = cairo_image_surface_get_width(surface);
        height_ = cairo_image_surface_get_height(surface);
        stride_ = cairo_image_surface_get_stride(surface);
        const LayerWindow window = layerWindowOf(surface);
        y1_ = rect.y1;
        originY_ = window.y;
        const double x1 = rect.x1;
        const int originX = window.x;
        const auto column = [=](int c) { return saturatingInt((c + originX) + x1); };
        first_ = firstIndexAtLeast(width, accepted.x1, column);
        const int end = std::max(first_, firstIndexAtLeast(width, accepted.x2, column));
        count_ = end - first_;
        if (count_ <= 0 || height_ <= 0) {
            count_ = 0;
            return;
        }
        const int boundsX1 = image.getBounds().x1;
        const std::ptrdiff_t pixelBytes = image.getPixelBytes();
        offsets_ = std::make_unique<ScratchBlock>(sizeof(std::ptrdiff_t) *
                                                  static_cast<std::size_t>(count_));
        std::ptrdiff_t* offsets = offsets_->as<std::ptrdiff_t>();
        // Contiguous when the columns land one on each image column of four floats.
        contiguous_ = pixelBytes == 4 * static_cast<std::ptrdiff_t>(sizeof(float));
        for (int i = 0; i < count_; ++i) {
            offsets[i] = static_cast<std::ptrdiff_t>(column(first_ + i) - boundsX1) * pixelBytes;
            contiguous_ = contiguous_ && offsets[i] == offsets[0] + i * pixelBytes;
        }
    }

    bool empty() const { return count_ == 0; }
    long pixels() const { return static_cast<long>(count_) * height_; }
    int height() const { return height_; }
    int rowOf(int r) const { return saturatingInt(y1_ + (r + originY_)); }
    int firstRowAtLeast(int y) const {
        return firstIndexAtLeast(height_, y, [this](int r) { return rowOf(r); });
    }

    // Composites layer row r OVER the image row whose pixel data starts at row.
    void compositeRow(int r, char* row) const {
        const unsigned char* in = data_ + static_cast<std::ptrdiff_t>(r) * stride_ + 4 * first_;
        if (contiguous_) {
            float* d = reinterpret_cast<float*>(row + offsets_->as<std::ptrdiff_t>()[0]);
            for (int i = 0; i < count_; ++i) {
                compositePixel(in + 4 * i, d + 4 * i);
            }
        } else {
            const std::ptrdiff_t* offsets = offsets_->as<std::ptrdiff_t>();
            for (int i = 0; i < count_; ++i) {
                compositePixel(in + 4 * i, reinterpret_cast<float*>(row + offsets[i]));
            }
        }
    }

private:
    // One ARGB32 pixel OVER one float RGBA pixel; a transparent one leaves it as it is.
    static void compositePixel(const unsigned char* in, float* d) {
        constexpr float scale = 1.0f / 255.0f;
        std::uint32_t word;
        std::memcpy(&word, in, sizeof word);
        if (word == 0) {
            return;
        }
#ifdef __SSE2__
        // The four channels at once, with the same operations as below.
        const __m128i zero = _mm_setzero_si128();
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(word));
        const __m128i ints = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
        const __m128 bgra = _mm_mul_ps(_mm_cvtepi32_ps(ints), _mm_set1_ps(scale));
        const __m128 s = _mm_shuffle_ps(bgra, bgra, _MM_SHUFFLE(3, 0, 1, 2));
        const __m128 keep =
            _mm_sub_ps(_mm_set1_ps(1.0f), _mm_shuffle_ps(bgra, bgra, _MM_SHUFFLE(3, 3, 3, 3)));
        _mm_storeu_ps(d, _mm_add_ps(_mm_mul_ps(keep, _mm_loadu_ps(d)), s));
#else
        const float s0 = static_cast<float>((word >> 16) & 0xffu) * scale;
        const float s1 = static_cast<float>((word >> 8) & 0xffu) * scale;
        const float s2 = static_cast<float>(word & 0xffu) * scale;
        const float s3 = static_cast<float>(word >> 24) * scale;
        d[0] = (1.0f - s3) * d[0] + s0;
        d[1] = (1.0f - s3) * d[1] + s1;
        d[2] = (1.0f - s3) * d[2] + s2;
        d[3] = (1.0f - s3) * d[3] + s3;
#endif
    }

    const unsigned char* data_ = nullptr;
    int height_ = 0;
    int stride_ = 0;
    int first_ = 0;
    int count_ = 0;
    double y1_ = 0.0;
    int originY_ = 0;
    bool contiguous_ = false;
    std::unique_ptr<ScratchBlock> offsets_;
};

// ARGB32 layers OVER a float RGBA image in one pass over its rows, writing only pixels inside
// clip: on every image row, each layer's rows that land there, layer after layer in the order
// given and row after row within a layer. Each pixel thus meets the layers' pixels in the order
// that compositing the layers one after the other gives. Image rows run in parallel for large
// layers, every row on one thread.
void compositeArgb32LayersOverFloat(std::initializer_list<cairo_surface_t*> surfaces,
                                    OFX::Image& image, const OfxRectD& rect, const OfxRectI& clip) {
    char* base = static_cast<char*>(image.getPixelData());
    if (!base) {
        return;
    }
    const OfxRectI bounds = image.getBounds();
    const OfxRectI accepted = intersection(bounds, clip);
    std::vector<std::unique_ptr<Argb32LayerRows>> layers;
    long pixels = 0;
    long long yBegin = accepted.y2, yEnd = accepted.y1;
    for (cairo_surface_t* surface : surfaces) {
        auto layer = std::make_unique<Argb32LayerRows>(surface, image, rect, accepted);
        if (layer->empty()) {
            continue;
        }
        pixels += layer->pixels();
        yBegin = std::min<long long>(yBegin, layer->rowOf(0));
        yEnd = std::max<long long>(yEnd, layer->rowOf(layer->height() - 1) + 1LL);
        layers.push_back(std::move(layer));
    }
    const int first = static_cast<int>(std::max<long long>(yBegin, accepted.y1));
    const int end = static_cast<int>(std::min<long long>(yEnd, accepted.y2));
    const std::ptrdiff_t rowBytes = image.getRowBytes();
    const int threads = parallelThreads(pixels);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (int y = first; y < end; ++y) {
        char* row = base + static_cast<std::ptrdiff_t>(y - bounds.y1) * rowBytes;
        for (const auto& layer : layers) {
            for (int r = layer->firstRowAtLeast(y); r < layer->height() && layer->rowOf(r) == y;
                 ++r) {
                layer->compositeRow(r, row);
            }
        }
    }
}

// True when copyCairoImageToOfx composites that layer into that image straight from its bytes.
bool compositesArgb32Directly(cairo_surface_t* surface, const OFX::Image& image) {
    return surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 &&
           image.getPixelDepth() == OFX::eBitDepthFloat;
}

} // namespace

void copyCairoImageToOfx(cairo_surface_t* surface, OFX::Image* image, const OfxRectD& rect) {
    if (image) {
        copyCairoImageToOfx(surface, image, rect, image->getBounds());
    }
}

void copyCairoImageToOfx(cairo_surface_t* surface, OFX::Image* image, const OfxRectD& rect,
                         const OfxRectI& clip) {
    if (image && compositesArgb32Directly(surface, *image)) {
        compositeArgb32LayersOverFloat({surface}, *image, rect, clip);
        return;
    }
    LayerPixels layer(surface);
    copyFloatImageToOfx(layer.view(), image, rect, clip);
}

bool compositesLayersInOnePass(const OFX::Image& image) {
    return layerSurfaceFormat() == CAIRO_FORMAT_ARGB32 &&
           image.getPixelDepth() == OFX::eBitDepthFloat;
}

void copyCairoImagesToOfx(cairo_surface_t* under, cairo_surface_t* over, OFX::Image* image,
                          const OfxRectD& rect, const OfxRectI& clip) {
    if (!image) {
        return;
    }
    if (compositesArgb32Directly(under, *image) && compositesArgb32Directly(over, *image)) {
        compositeArgb32LayersOverFloat({under, over}, *image, rect, clip);
        return;
    }
    if (under) {
        copyCairoImageToOfx(under, image, rect, clip);
    }
    if (over) {
        copyCairoImageToOfx(over, image, rect, clip);
    }
}

void copyBrightenedCairoImageToOfx(cairo_surface_t* surface, OFX::Image* image,
                                   const OfxRectD& rect, double fr, double fg, double fb) {
    LayerPixels layer(surface);
    brightenFloatImage(layer.view(), fr, fg, fb);
    copyFloatImageToOfx(layer.view(), image, rect);
}
