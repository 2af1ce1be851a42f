#pragma once

#include <QColor>
#include <pango/pango.h>

// Conversions between the integer choices of the parameters and Pango's style values.
PangoStyle slantIndexToAttr(int index);
int pangoSlantToIndex(PangoStyle style);
PangoWeight weightIndexToPangoWeight(int index);
int pangoWeightToIndex(PangoWeight weight);
PangoStretch strechIndexToPangoStretch(int index);
int pangoStretchToIndex(PangoStretch stretch);
PangoAlignment alignIndexToPangoAlign(int index);
PangoGravity gravityIndexToPangoGravity(int index);

// A Pango colour with its alpha, every channel 16 bits.
struct PangoColorRGBA {
    guint16 red;
    guint16 green;
    guint16 blue;
    guint16 alpha;
};

// Each 16-bit channel divided by 255 (not 257), truncated and capped at 255; alpha 255.
QColor pangoColorToQColor(PangoColor color);
// Each 8-bit channel times 257, so 255 gives 65535.
PangoColorRGBA QColorToPangoColor(QColor color);
