#include "Image.h"

#include "ofxImageEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace ofxtest {

const char* bitDepthName(BitDepth depth) {
    return depth == BitDepth::Byte ? kOfxBitDepthByte : kOfxBitDepthFloat;
}

Image::Image(OfxRectI bounds, BitDepth depth) : bounds_(bounds), depth_(depth) {
    const std::size_t n = empty() ? 0 : std::size_t(width()) * std::size_t(height()) * 4;
    if (depth == BitDepth::Float) {
        floats_.assign(n, 0.0f);
    } else {
        bytes_.assign(n, 0);
    }
}

Image Image::filled(OfxRectI bounds, Rgba colour, BitDepth depth) {
    Image image(bounds, depth);
    image.fill(colour);
    return image;
}

int Image::rowBytes() const {
    const int componentBytes = depth_ == BitDepth::Float ? int(sizeof(float)) : 1;
    return std::max(width(), 0) * 4 * componentBytes;
}

bool Image::sameBytes(const Image& other) const {
    const OfxRectI& b = other.bounds_;
    return bounds_.x1 == b.x1 && bounds_.y1 == b.y1 && bounds_.x2 == b.x2 && bounds_.y2 == b.y2 &&
           depth_ == other.depth_ &&
           std::memcmp(data(), other.data(), std::size_t(rowBytes()) * height()) == 0;
}

bool Image::contains(int x, int y) const {
    return x >= bounds_.x1 && x < bounds_.x2 && y >= bounds_.y1 && y < bounds_.y2;
}

void* Image::data() {
    return depth_ == BitDepth::Float ? static_cast<void*>(floats_.data())
                                     : static_cast<void*>(bytes_.data());
}

const void* Image::data() const {
    return const_cast<Image*>(this)->data();
}

std::size_t Image::offset(int x, int y) const {
    if (!contains(x, y)) {
        throw std::out_of_range("pixel outside the image bounds");
    }
    return (std::size_t(y - bounds_.y1) * std::size_t(width()) + std::size_t(x - bounds_.x1)) * 4;
}

Rgba Image::pixel(int x, int y) const {
    const std::size_t i = offset(x, y);
    Rgba c;
    for (int k = 0; k < 4; ++k) {
        c[k] = depth_ == BitDepth::Float ? floats_[i + k] : bytes_[i + k] / 255.0f;
    }
    return c;
}

void Image::setPixel(int x, int y, Rgba colour) {
    const std::size_t i = offset(x, y);
    for (int k = 0; k < 4; ++k) {
        if (depth_ == BitDepth::Float) {
            floats_[i + k] = colour[k];
        } else {
            const float v = std::clamp(colour[k], 0.0f, 1.0f);
            bytes_[i + k] = std::uint8_t(std::lround(v * 255.0f));
        }
    }
}

void Image::fill(Rgba colour) {
    for (int y = bounds_.y1; y < bounds_.y2; ++y) {
        for (int x = bounds_.x1; x < bounds_.x2; ++x) {
            setPixel(x, y, colour);
        }
    }
}

Image Image::converted(BitDepth depth) const {
    if (depth == depth_) {
        return *this;
    }
    Image out(bounds_, depth);
    for (int y = bounds_.y1; y < bounds_.y2; ++y) {
        for (int x = bounds_.x1; x < bounds_.x2; ++x) {
            out.setPixel(x, y, pixel(x, y));
        }
    }
    return out;
}

Image Image::scaled(OfxPointD scale) const {
    if (scale.x == 1.0 && scale.y == 1.0) {
        return *this;
    }
    const OfxRectI b{int(std::floor(bounds_.x1 * scale.x)), int(std::floor(bounds_.y1 * scale.y)),
                     int(std::ceil(bounds_.x2 * scale.x)), int(std::ceil(bounds_.y2 * scale.y))};
    Image out(b, depth_);
    for (int y = b.y1; y < b.y2; ++y) {
        const int sy = std::clamp(int(std::floor((y + 0.5) / scale.y)), bounds_.y1, bounds_.y2 - 1);
        for (int x = b.x1; x < b.x2; ++x) {
            const int sx =
                std::clamp(int(std::floor((x + 0.5) / scale.x)), bounds_.x1, bounds_.x2 - 1);
            out.setPixel(x, y, pixel(sx, sy));
        }
    }
    return out;
}

} // namespace ofxtest
