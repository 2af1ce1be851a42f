#include "Clip.h"

#include "HostSuites.h"
#include "SupportExceptions.h"

namespace OFX {

bool Clip::isConnected() const {
    return _props.propGetInt(kOfxImageClipPropConnected) != 0;
}

double Clip::getPixelAspectRatio() const {
    return _props.propGetDouble(kOfxImagePropPixelAspectRatio);
}

OfxRangeD Clip::getFrameRange() const {
    return {_props.propGetDouble(kOfxImageEffectPropFrameRange, 0),
            _props.propGetDouble(kOfxImageEffectPropFrameRange, 1)};
}

OfxRectD Clip::getRegionOfDefinition(double t) const {
    OfxRectD rod{0, 0, 0, 0};
    throwSuiteStatusException(
        Private::imageEffectSuite().clipGetRegionOfDefinition(_handle, t, &rod));
    return rod;
}

Image* Clip::fetchImage(double t) {
    OfxPropertySetHandle image = nullptr;
    OfxStatus status = Private::imageEffectSuite().clipGetImage(_handle, t, nullptr, &image);
    if (status == kOfxStatFailed || (status == kOfxStatOK && !image))
        return nullptr;
    throwSuiteStatusException(status);
    try {
        return new Image(image);
    } catch (...) {
        Private::imageEffectSuite().clipReleaseImage(image);
        throw;
    }
}

} // namespace OFX
