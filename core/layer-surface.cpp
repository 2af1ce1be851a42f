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

namespace {

const cairo_user_data_key_t layerWindowKey = {0};

void deleteLayerWindow(void* data) {
    delete static_cast<LayerWindow*>(data);
}

// [first, end) of the full layer's columns (or rows) n with a1 <= int(n + origin) < a2, grown by
// margin and kept within [0, full). int() truncates toward zero, so one more on either side.
void layerSpan(int full, double origin, int a1, int a2, int margin, int& first, int& end) {
    first = end = 0;
    if (full <= 0 || a2 <= a1 || !std::isfinite(origin)) {
        return;
    }
    const double lo = std::floor(a1 - origin) - 1.0 - margin;
    const double hi = std::ceil(a2 - origin) + 1.0 + margin;
    first = static_cast<int>(std::min(std::max(lo, 0.0), static_cast<double>(full)));
    end = static_cast<int>(std::min(std::max(hi, 0.0), static_cast<double>(full)));
    if (end < first) {
        end = first;
    }
}

} // namespace

LayerWindow layerWindowOver(int fullWidth, int fullHeight, double x1, double y1, int ax1, int ay1,
                            int ax2, int ay2, int margin) {
    LayerWindow window;
    window.fullWidth = std::max(fullWidth, 0);
    window.fullHeight = std::max(fullHeight, 0);
    margin = std::max(margin, 0);
    int end = 0;
    layerSpan(window.fullWidth, x1, ax1, ax2, margin, window.x, end);
    window.width = end - window.x;
    layerSpan(window.fullHeight, y1, ay1, ay2, margin, window.y, end);
    window.height = end - window.y;
    if (window.empty()) {
        window.width = window.height = 0;
    }
    return window;
}

LayerWindow wholeLayer(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    return LayerWindow{0, 0, width, height, width, height};
}

namespace {

struct ScratchSurfaceMemory {
    ScratchBuffers* owner;
    void* block;
};

const cairo_user_data_key_t scratchMemoryKey = {0};

void releaseScratchMemory(void* data) {
    auto* memory = static_cast<ScratchSurfaceMemory*>(data);
    memory->owner->release(memory->block);
    delete memory;
}

// An image surface on a block of the thread's scratch buffers, or null without them.
cairo_surface_t* createScratchSurface(int width, int height, bool cleared) {
    ScratchBuffers* buffers = boundScratchBuffers();
    if (!buffers || width <= 0 || height <= 0) {
        return nullptr;
    }
    const cairo_format_t format = layerSurfaceFormat();
    const int stride = cairo_format_stride_for_width(format, width);
    if (stride <= 0) {
        return nullptr;
    }
    const std::size_t bytes = static_cast<std::size_t>(stride) * height;
    void* block = buffers->acquire(bytes);
    if (cleared) {
        std::memset(block, 0, bytes);
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(block), format, width, height, stride);
    auto* memory = new ScratchSurfaceMemory{buffers, block};
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &scratchMemoryKey, memory, releaseScratchMemory) !=
            CAIRO_STATUS_SUCCESS) {
        releaseScratchMemory(memory);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

} // namespace

cairo_surface_t* createLayerSurface(const LayerWindow& window, double scaleX, double scaleY,
                                    bool cleared) {
    const int width = std::max(window.width, 0);
    const int height = std::max(window.height, 0);
    cairo_surface_t* surface = createScratchSurface(width, height, cleared);
    if (!surface) {
        surface = createLayerSurface(width, height);
    }
    cairo_surface_set_device_scale(surface, scaleX, scaleY);
    cairo_surface_set_device_offset(surface, -static_cast<double>(window.x),
                                    -static_cast<double>(window.y));
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        auto* record = new LayerWindow(window);
        if (cairo_surface_set_user_data(surface, &layerWindowKey, record, deleteLayerWindow) !=
            CAIRO_STATUS_SUCCESS) {
            delete record;
        }
    }
    return surface;
}

void clipToLayerUnits(cairo_t* context, const LayerWindow& window, double scaleX, double scaleY,
                      int width, int height) {
    const double x1 = std::max(0.0, (window.x - 1.0) / scaleX);
    const double y1 = std::max(0.0, (window.y - 1.0) / scaleY);
    const double x2 =
        std::min(static_cast<double>(width), (window.x + window.width + 1.0) / scaleX);
    const double y2 =
        std::min(static_cast<double>(height), (window.y + window.height + 1.0) / scaleY);
    cairo_rectangle(context, x1, y1, std::max(x2 - x1, 0.0), std::max(y2 - y1, 0.0));
    cairo_clip(context);
}

LayerWindow layerWindowOf(cairo_surface_t* surface) {
    if (!surface) {
        return LayerWindow{};
    }
    if (const auto* window = static_cast<const LayerWindow*>(
            cairo_surface_get_user_data(surface, &layerWindowKey))) {
        return *window;
    }
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return LayerWindow{};
    }
    return wholeLayer(cairo_image_surface_get_width(surface),
                      cairo_image_surface_get_height(surface));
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
    // Rounded half away from zero, as lround does: exact in double for a positive float.
    return static_cast<std::uint32_t>(static_cast<double>(value * 255.0f) + 0.5);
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
    const LayerWindow window = layerWindowOf(surface_);
    switch (cairo_image_surface_get_format(surface_)) {
#if PARVELIN_HAS_RGBA128F
    case CAIRO_FORMAT_RGBA128F:
        view_ = FloatImageView{reinterpret_cast<float*>(data),           width,    height,
                               stride / static_cast<int>(sizeof(float)), window.x, window.y};
        break;
#endif
    case CAIRO_FORMAT_ARGB32:
        copy_ = std::make_unique<ScratchBlock>(static_cast<std::size_t>(width) * height * 4 *
                                               sizeof(float));
        view_ = FloatImageView{copy_->as<float>(), width, height, 4 * width, window.x, window.y};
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

void userToTargetPixel(cairo_t* context, double* x, double* y) {
    double scaleX = 1.0, scaleY = 1.0, offsetX = 0.0, offsetY = 0.0;
    cairo_surface_t* target = cairo_get_target(context);
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_user_to_device(context, x, y);
    *x = *x * scaleX + offsetX;
    *y = *y * scaleY + offsetY;
}

bool targetUserBox(cairo_t* context, double* x1, double* y1, double* x2, double* y2) {
    cairo_surface_t* target = cairo_get_target(context);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
        return false;
    }
    double scaleX = 1.0, scaleY = 1.0, offsetX = 0.0, offsetY = 0.0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if (!(scaleX > 0.0) || !(scaleY > 0.0)) {
        return false;
    }
    const double w = cairo_image_surface_get_width(target);
    const double h = cairo_image_surface_get_height(target);
    // Surface pixel p is device point d of the transformation with p = d * scale + offset.
    for (int corner = 0; corner < 4; ++corner) {
        double x = ((corner & 1 ? w : 0.0) - offsetX) / scaleX;
        double y = ((corner & 2 ? h : 0.0) - offsetY) / scaleY;
        cairo_device_to_user(context, &x, &y);
        *x1 = corner ? std::min(*x1, x) : x;
        *y1 = corner ? std::min(*y1, y) : y;
        *x2 = corner ? std::max(*x2, x) : x;
        *y2 = corner ? std::max(*y2, y) : y;
    }
    return true;
}
