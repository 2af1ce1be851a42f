#pragma once
// A render over part of the frame against one over the whole text-message rectangle.
#include "TestHost.h"

#include <algorithm>
#include <cmath>

namespace ofxtest {

struct WindowDifference {
    int differing = 0;  // components further than the tolerance from the whole render's
    float worst = 0.0f; // the largest difference of a component
    int shadowed = 0;   // pixels the shadow shows in
};

// Compares each pixel of part with whole's, or with outside where whole does not reach, and
// counts the pixels where shadowed(pixel, the pixel of plain) holds, plain being the same
// window rendered without the shadow.
template <typename Shadowed>
WindowDifference compareWithWhole(const Image& part, const Image& whole, const Image& plain,
                                  const Rgba& outside, float tolerance, Shadowed shadowed) {
    WindowDifference result;
    for (int y = part.bounds().y1; y < part.bounds().y2; ++y) {
        for (int x = part.bounds().x1; x < part.bounds().x2; ++x) {
            const Rgba p = part.pixel(x, y);
            const Rgba q = whole.contains(x, y) ? whole.pixel(x, y) : outside;
            for (int k = 0; k < 4; ++k) {
                const float d = std::fabs(p[k] - q[k]);
                result.worst = std::max(result.worst, d);
                result.differing += d > tolerance ? 1 : 0;
            }
            result.shadowed += shadowed(p, plain.pixel(x, y)) ? 1 : 0;
        }
    }
    return result;
}

} // namespace ofxtest
