#include "hasZeroRod.h"

#include <cmath>

namespace {

// Truncation toward zero gives 0; done in floating point so that huge values cannot overflow.
bool truncatesToZero(double value) {
    return std::trunc(value) == 0.0;
}

} // namespace

bool hasZeroRod(OFX::Clip* clip, double time) {
    if (!clip) {
        return true;
    }
    const OfxRectD rod = clip->getRegionOfDefinition(time);
    return truncatesToZero(rod.x1) && truncatesToZero(rod.y1) && truncatesToZero(rod.x2) &&
           truncatesToZero(rod.y2);
}
