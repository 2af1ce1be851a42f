#pragma once

#include "text-measure-key.h"

#include <memory>

class TextLayout;

// What a drawn layout was made from: the placement's key (message, record, configuration and
// drawing context), the pre-colour copy's choice of attributes and the origin it was placed at.
struct DrawnLayoutKey {
    TextMeasureKey placement;
    bool preColorPass = false;
    double originX = 0.0, originY = 0.0;

    bool matches(const TextMeasureKey& otherPlacement, bool otherPreColorPass, double x,
                 double y) const;
};

// The layouts of the last few text draws, ready to be drawn again: set up with font options
// and attributes, updated on the context and prepared for drawing at the origin. Used under the
// text-engine lock; a layout made on another font configuration than the current one is
// dropped at the next look-up.
std::shared_ptr<TextLayout> keptDrawnLayout(const TextMeasureKey& placement, bool preColorPass,
                                            double originX, double originY);
void keepDrawnLayout(DrawnLayoutKey key, std::shared_ptr<TextLayout> layout);

// Drops the kept layouts (and the font maps and configurations they hold on to).
void forgetDrawnLayouts();
