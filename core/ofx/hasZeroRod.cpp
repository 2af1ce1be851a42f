#include "hasZeroRod.h"

bool hasZeroRod(OFX::Clip* clip, double time) {
    if (!clip) {
        return true;
    }
    const OfxRectD rod = clip->getRegionOfDefinition(time);
    return static_cast<int>(rod.x1) == 0 && static_cast<int>(rod.y1) == 0 &&
           static_cast<int>(rod.x2) == 0 && static_cast<int>(rod.y2) == 0;
}
