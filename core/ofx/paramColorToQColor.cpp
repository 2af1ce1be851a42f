#include "paramColorToQColor.h"

QColor paramColorToQColor(const OFX::RGBAParam* param) {
    double r = 0, g = 0, b = 0, a = 0;
    param->getValue(r, g, b, a);
    return QColor(int(r * 255), int(g * 255), int(b * 255), int(a * 255));
}

QColor paramColorToQColor(const OFX::RGBParam* param) {
    double r = 0, g = 0, b = 0;
    param->getValue(r, g, b);
    return QColor(int(r * 255), int(g * 255), int(b * 255), 255);
}
