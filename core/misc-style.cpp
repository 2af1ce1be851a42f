#include "misc-style.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr PangoWeight kWeights[] = {
    PANGO_WEIGHT_THIN, PANGO_WEIGHT_ULTRALIGHT, PANGO_WEIGHT_LIGHT,  PANGO_WEIGHT_SEMILIGHT,
    PANGO_WEIGHT_BOOK, PANGO_WEIGHT_NORMAL,     PANGO_WEIGHT_MEDIUM, PANGO_WEIGHT_SEMIBOLD,
    PANGO_WEIGHT_BOLD, PANGO_WEIGHT_ULTRABOLD,  PANGO_WEIGHT_HEAVY,  PANGO_WEIGHT_ULTRAHEAVY,
};
constexpr int kWeightCount = static_cast<int>(std::size(kWeights));
constexpr int kNormalWeightIndex = 5;
constexpr int kStretchCount = 9;

} // namespace

PangoStyle slantIndexToAttr(int index) {
    switch (index) {
    case 1:
        return PANGO_STYLE_ITALIC;
    case 2:
        return PANGO_STYLE_OBLIQUE;
    default:
        return PANGO_STYLE_NORMAL;
    }
}

int pangoSlantToIndex(PangoStyle style) {
    switch (style) {
    case PANGO_STYLE_ITALIC:
        return 1;
    case PANGO_STYLE_OBLIQUE:
        return 2;
    default:
        return 0;
    }
}

PangoWeight weightIndexToPangoWeight(int index) {
    if (index < 0 || index >= kWeightCount) {
        return PANGO_WEIGHT_NORMAL;
    }
    return kWeights[index];
}

int pangoWeightToIndex(PangoWeight weight) {
    const PangoWeight* found = std::find(std::begin(kWeights), std::end(kWeights), weight);
    return found == std::end(kWeights) ? kNormalWeightIndex
                                       : static_cast<int>(found - std::begin(kWeights));
}

PangoStretch strechIndexToPangoStretch(int index) {
    if (index < 0 || index >= kStretchCount) {
        return PANGO_STRETCH_NORMAL;
    }
    return static_cast<PangoStretch>(index);
}

int pangoStretchToIndex(PangoStretch stretch) {
    const int value = static_cast<int>(stretch);
    return value >= 0 && value < kStretchCount ? value : static_cast<int>(PANGO_STRETCH_NORMAL);
}

PangoAlignment alignIndexToPangoAlign(int index) {
    switch (index) {
    case 1:
        return PANGO_ALIGN_CENTER;
    case 2:
        return PANGO_ALIGN_RIGHT;
    default:
        return PANGO_ALIGN_LEFT;
    }
}

PangoGravity gravityIndexToPangoGravity(int index) {
    switch (index) {
    case 1:
        return PANGO_GRAVITY_EAST;
    case 2:
        return PANGO_GRAVITY_NORTH;
    case 3:
        return PANGO_GRAVITY_WEST;
    default:
        return PANGO_GRAVITY_SOUTH;
    }
}

QColor pangoColorToQColor(PangoColor color) {
    const auto to8Bit = [](guint16 channel) {
        return std::min(255, static_cast<int>(channel * (1.0 / 255.0)));
    };
    return QColor(to8Bit(color.red), to8Bit(color.green), to8Bit(color.blue), 255);
}

PangoColorRGBA QColorToPangoColor(QColor color) {
    const auto to16Bit = [](int channel) { return static_cast<guint16>(channel * 257.0); };
    return {to16Bit(color.red()), to16Bit(color.green()), to16Bit(color.blue()),
            to16Bit(color.alpha())};
}
