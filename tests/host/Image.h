#pragma once

#include "ofxCore.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ofxtest {

enum class BitDepth { Byte, Float };

const char* bitDepthName(BitDepth depth);

using Rgba = std::array<float, 4>;

// An RGBA image in host memory, premultiplied, rows running upward from bounds.y1 as in
// OpenFX. Pixel coordinates are absolute (the first pixel is (bounds.x1, bounds.y1)).
class Image {
public:
    Image() = default;
    explicit Image(OfxRectI bounds, BitDepth depth = BitDepth::Float);
    static Image filled(OfxRectI bounds, Rgba colour, BitDepth depth = BitDepth::Float);

    const OfxRectI& bounds() const { return bounds_; }
    BitDepth depth() const { return depth_; }
    int width() const { return bounds_.x2 - bounds_.x1; }
    int height() const { return bounds_.y2 - bounds_.y1; }
    int rowBytes() const;
    bool empty() const { return width() <= 0 || height() <= 0; }
    bool contains(int x, int y) const;

    // Address of pixel (bounds.x1, bounds.y1).
    void* data();
    const void* data() const;

    // Components as floats; bytes are scaled to 0..1.
    Rgba pixel(int x, int y) const;
    void setPixel(int x, int y, Rgba colour);
    void fill(Rgba colour);

    Image converted(BitDepth depth) const;
    // Nearest-neighbour resample to `scale` of this image, bounds scaled and rounded outward.
    Image scaled(OfxPointD scale) const;

    // Same bounds, depth and pixel bytes.
    bool sameBytes(const Image& other) const;

private:
    std::size_t offset(int x, int y) const;

    OfxRectI bounds_{0, 0, 0, 0};
    BitDepth depth_ = BitDepth::Float;
    std::vector<float> floats_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace ofxtest
