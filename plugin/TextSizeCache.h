#pragma once

#include "saturating-int.h"

#include <ofxCore.h>

#include <atomic>
#include <cstdint>

// Width and height of the last unpadded text-message rectangle. Region-of-definition calls
// store it on render threads; parameter changes read it on the host's thread. Both numbers
// live in one atomic word, so a reader never sees the width of one rectangle with the height
// of another.
class TextSizeCache {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };

    // Each side truncated toward zero.
    void store(const OfxRectD& rect) {
        const auto width = static_cast<std::uint32_t>(saturatingInt(rect.x2 - rect.x1));
        const auto height = static_cast<std::uint32_t>(saturatingInt(rect.y2 - rect.y1));
        packed_.store((static_cast<std::uint64_t>(width) << 32) | height,
                      std::memory_order_release);
    }

    Size load() const {
        const std::uint64_t packed = packed_.load(std::memory_order_acquire);
        return {static_cast<int>(static_cast<std::uint32_t>(packed >> 32)),
                static_cast<int>(static_cast<std::uint32_t>(packed))};
    }

private:
    std::atomic<std::uint64_t> packed_{0};
};
