#include "ClipDescriptor.h"

#include <ofxImageEffect.h>

namespace OFX {

void ClipDescriptor::addSupportedComponent(PixelComponentEnum components) {
    _props.propAppendString(kOfxImageEffectPropSupportedComponents,
                            mapPixelComponentEnumToString(components));
}

void ClipDescriptor::setOptional(bool optional) {
    _props.propSetInt(kOfxImageClipPropOptional, optional);
}

void ClipDescriptor::setSupportsTiles(bool supportsTiles) {
    _props.propSetInt(kOfxImageEffectPropSupportsTiles, supportsTiles);
}

} // namespace OFX
