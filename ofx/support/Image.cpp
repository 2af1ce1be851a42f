#include "Image.h"

#include "HostSuites.h"

#include <ofxImageEffect.h>

namespace OFX {

namespace {
OfxRectI readRect(const PropertySet& props, const char* property) {
    return {props.propGetInt(property, 0), props.propGetInt(property, 1),
            props.propGetInt(property, 2), props.propGetInt(property, 3)};
}
} // namespace

Image::Image(OfxPropertySetHandle props) : _props(props) {
    _data = _props.propGetPointer(kOfxImagePropData);
    _bounds = readRect(_props, kOfxImagePropBounds);
    _rod = readRect(_props, kOfxImagePropRegionOfDefinition);
    _rowBytes = _props.propGetInt(kOfxImagePropRowBytes);
    _depth = mapBitDepthStringToEnum(_props.propGetString(kOfxImageEffectPropPixelDepth));
    _components =
        mapPixelComponentStringToEnum(_props.propGetString(kOfxImageEffectPropComponents));
}

Image::~Image() {
    if (Private::gSuites.imageEffect)
        Private::gSuites.imageEffect->clipReleaseImage(_props.propSetHandle());
}

int Image::getPixelComponentCount() const {
    switch (_components) {
    case ePixelComponentRGBA:
        return 4;
    case ePixelComponentRGB:
        return 3;
    case ePixelComponentAlpha:
        return 1;
    default:
        return 0;
    }
}

int Image::getPixelBytes() const {
    switch (_depth) {
    case eBitDepthUByte:
        return getPixelComponentCount();
    case eBitDepthUShort:
    case eBitDepthHalf:
        return 2 * getPixelComponentCount();
    case eBitDepthFloat:
        return 4 * getPixelComponentCount();
    default:
        return 0;
    }
}

void* Image::getPixelAddress(int x, int y) const {
    if (!_data || x < _bounds.x1 || x >= _bounds.x2 || y < _bounds.y1 || y >= _bounds.y2)
        return nullptr;
    char* row = static_cast<char*>(_data) + static_cast<ptrdiff_t>(y - _bounds.y1) * _rowBytes;
    return row + static_cast<ptrdiff_t>(x - _bounds.x1) * getPixelBytes();
}

} // namespace OFX
