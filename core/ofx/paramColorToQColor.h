#pragma once

// Colour parameters as QColor: each component times 255, truncated toward zero.

#include <Params.h>

#include <QColor>

// The current value of an RGBA parameter.
QColor paramColorToQColor(const OFX::RGBAParam* param);

// The current value of an RGB parameter, alpha 255.
QColor paramColorToQColor(const OFX::RGBParam* param);
