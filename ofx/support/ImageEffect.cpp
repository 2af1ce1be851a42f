#include "ImageEffect.h"

#include "HostSuites.h"
#include "SupportExceptions.h"

namespace OFX {

void ClipPreferencesSetter::setPixelAspectRatio(const Clip& clip, double par) {
    _outArgs.propSetDouble((std::string(kOfxImageClipPropPARPrefix) + clip.getName()).c_str(), par);
    _changed = true;
}

void ClipPreferencesSetter::setOutputFrameVarying(bool v) {
    _outArgs.propSetInt(kOfxImageEffectFrameVarying, v);
    _changed = true;
}

void ClipPreferencesSetter::setOutputHasContinuousSamples(bool v) {
    _outArgs.propSetInt(kOfxImageClipPropContinuousSamples, v);
    _changed = true;
}

void ClipPreferencesSetter::setOutputPremultiplication(PreMultiplicationEnum premultiplication) {
    _outArgs.propSetString(kOfxImageEffectPropPreMultiplication,
                           mapPreMultiplicationEnumToString(premultiplication));
    _changed = true;
}

ImageEffect::ImageEffect(OfxImageEffectHandle handle) : _handle(handle) {
    const OfxImageEffectSuiteV1& suite = Private::imageEffectSuite();
    OfxPropertySetHandle props = nullptr;
    throwSuiteStatusException(suite.getPropertySet(handle, &props));
    _props = PropertySet(props);
    OfxParamSetHandle paramSet = nullptr;
    throwSuiteStatusException(suite.getParamSet(handle, &paramSet));
    setParamSetHandle(paramSet);
    _context = mapContextStringToEnum(_props.propGetString(kOfxImageEffectPropContext, false));
    _props.propSetPointer(kOfxPropInstanceData, this);
}

ImageEffect::~ImageEffect() {
    if (Private::gSuites.property)
        _props.propSetPointer(kOfxPropInstanceData, nullptr, false);
}

Clip* ImageEffect::fetchClip(const std::string& name) {
    std::lock_guard<std::mutex> lock(_clipsMutex);
    auto found = _clips.find(name);
    if (found != _clips.end())
        return found->second.get();
    OfxImageClipHandle clip = nullptr;
    OfxPropertySetHandle props = nullptr;
    throwSuiteStatusException(
        Private::imageEffectSuite().clipGetHandle(_handle, name.c_str(), &clip, &props));
    return _clips.emplace(name, std::make_unique<Clip>(name, clip, props)).first->second.get();
}

OfxPointD ImageEffect::getProjectSize() const {
    return {_props.propGetDouble(kOfxImageEffectPropProjectSize, 0),
            _props.propGetDouble(kOfxImageEffectPropProjectSize, 1)};
}

double ImageEffect::getProjectPixelAspectRatio() const {
    return _props.propGetDouble(kOfxImageEffectPropProjectPixelAspectRatio);
}

void ImageEffect::timeLineGetBounds(double& t1, double& t2) const {
    t1 = 0;
    t2 = 0;
    if (!Private::gSuites.timeLine)
        return;
    if (Private::gSuites.timeLine->getTimeBounds(_handle, &t1, &t2) != kOfxStatOK) {
        t1 = 0;
        t2 = 0;
    }
}

void ImageEffect::setPersistentMessage(const char* type, const std::string& id,
                                       const std::string& text, bool throwIfMissing) {
    if (!Private::gSuites.messageV2) {
        if (throwIfMissing)
            throw Exception::HostInadequate("no persistent-message suite");
        return;
    }
    Private::gSuites.messageV2->setPersistentMessage(_handle, type, id.c_str(), "%s", text.c_str());
}

void ImageEffect::clearPersistentMessage(bool throwIfMissing) {
    if (!Private::gSuites.messageV2) {
        if (throwIfMissing)
            throw Exception::HostInadequate("no persistent-message suite");
        return;
    }
    Private::gSuites.messageV2->clearPersistentMessage(_handle);
}

bool ImageEffect::getRegionOfDefinition(const RegionOfDefinitionArguments&, OfxRectD&) {
    return false;
}

void ImageEffect::getClipPreferences(ClipPreferencesSetter&) {}

void ImageEffect::changedParam(const InstanceChangedArgs&, const std::string&) {}

bool ImageEffect::getTimeDomain(OfxRangeD&) {
    return false;
}

} // namespace OFX
