#include "BubbleParamsBundle.h"

void createTailDeltaCells(BubbleParamsBundle& bundle) {
    bundle.tailDeltaCells = std::shared_ptr<int[]>(new int[4]{0, 0, 0, 0});
    bundle.tailDeltaLeft = &bundle.tailDeltaCells[0];
    bundle.tailDeltaRight = &bundle.tailDeltaCells[1];
    bundle.tailDeltaBottom = &bundle.tailDeltaCells[2];
    bundle.tailDeltaTop = &bundle.tailDeltaCells[3];
}
