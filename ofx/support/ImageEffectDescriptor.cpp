#include "ImageEffectDescriptor.h"

#include "HostSuites.h"
#include "Interact.h"
#include "SupportExceptions.h"

namespace OFX {

ParamSetDescriptor::~ParamSetDescriptor() = default;

template <class DESC> DESC* ParamSetDescriptor::define(const char* type, const std::string& name) {
    OfxPropertySetHandle props = nullptr;
    throwSuiteStatusException(
        Private::parameterSuite().paramDefine(_paramSet, type, name.c_str(), &props));
    auto desc = std::make_unique<DESC>(name, props);
    DESC* result = desc.get();
    _params[name] = std::move(desc);
    return result;
}

IntParamDescriptor* ParamSetDescriptor::defineIntParam(const std::string& name) {
    return define<IntParamDescriptor>(kOfxParamTypeInteger, name);
}
Int2DParamDescriptor* ParamSetDescriptor::defineInt2DParam(const std::string& name) {
    return define<Int2DParamDescriptor>(kOfxParamTypeInteger2D, name);
}
DoubleParamDescriptor* ParamSetDescriptor::defineDoubleParam(const std::string& name) {
    return define<DoubleParamDescriptor>(kOfxParamTypeDouble, name);
}
Double3DParamDescriptor* ParamSetDescriptor::defineDouble3DParam(const std::string& name) {
    return define<Double3DParamDescriptor>(kOfxParamTypeDouble3D, name);
}
RGBAParamDescriptor* ParamSetDescriptor::defineRGBAParam(const std::string& name) {
    return define<RGBAParamDescriptor>(kOfxParamTypeRGBA, name);
}
BooleanParamDescriptor* ParamSetDescriptor::defineBooleanParam(const std::string& name) {
    return define<BooleanParamDescriptor>(kOfxParamTypeBoolean, name);
}
ChoiceParamDescriptor* ParamSetDescriptor::defineChoiceParam(const std::string& name) {
    return define<ChoiceParamDescriptor>(kOfxParamTypeChoice, name);
}
StringParamDescriptor* ParamSetDescriptor::defineStringParam(const std::string& name) {
    return define<StringParamDescriptor>(kOfxParamTypeString, name);
}
PushButtonParamDescriptor* ParamSetDescriptor::definePushButtonParam(const std::string& name) {
    return define<PushButtonParamDescriptor>(kOfxParamTypePushButton, name);
}
GroupParamDescriptor* ParamSetDescriptor::defineGroupParam(const std::string& name) {
    return define<GroupParamDescriptor>(kOfxParamTypeGroup, name);
}
PageParamDescriptor* ParamSetDescriptor::definePageParam(const std::string& name) {
    return define<PageParamDescriptor>(kOfxParamTypePage, name);
}

ImageEffectDescriptor::ImageEffectDescriptor(OfxImageEffectHandle handle) : _handle(handle) {
    const OfxImageEffectSuiteV1& suite = Private::imageEffectSuite();
    OfxPropertySetHandle props = nullptr;
    throwSuiteStatusException(suite.getPropertySet(handle, &props));
    _props = PropertySet(props);
    OfxParamSetHandle paramSet = nullptr;
    throwSuiteStatusException(suite.getParamSet(handle, &paramSet));
    setParamSetHandle(paramSet);
}

ImageEffectDescriptor::~ImageEffectDescriptor() = default;

void ImageEffectDescriptor::setLabel(const std::string& label) {
    _props.propSetString(kOfxPropLabel, label);
}

void ImageEffectDescriptor::setPluginGrouping(const std::string& grouping) {
    _props.propSetString(kOfxImageEffectPluginPropGrouping, grouping);
}

void ImageEffectDescriptor::setPluginDescription(const std::string& description) {
    _props.propSetString(kOfxPropPluginDescription, description, false);
}

void ImageEffectDescriptor::addSupportedContext(ContextEnum context) {
    _props.propAppendString(kOfxImageEffectPropSupportedContexts, mapContextEnumToString(context));
}

void ImageEffectDescriptor::addSupportedBitDepth(BitDepthEnum depth) {
    _props.propAppendString(kOfxImageEffectPropSupportedPixelDepths,
                            mapBitDepthEnumToString(depth));
}

void ImageEffectDescriptor::setSupportsMultiResolution(bool v) {
    _props.propSetInt(kOfxImageEffectPropSupportsMultiResolution, v);
}

void ImageEffectDescriptor::setSupportsMultipleClipDepths(bool v) {
    _props.propSetInt(kOfxImageEffectPropSupportsMultipleClipDepths, v);
}

void ImageEffectDescriptor::setSupportsMultipleClipPARs(bool v) {
    _props.propSetInt(kOfxImageEffectPropSupportsMultipleClipPARs, v);
}

void ImageEffectDescriptor::setSupportsTiles(bool v) {
    _props.propSetInt(kOfxImageEffectPropSupportsTiles, v);
}

void ImageEffectDescriptor::setRenderThreadSafety(RenderSafetyEnum safety) {
    _props.propSetString(kOfxImageEffectPluginRenderThreadSafety,
                         mapRenderSafetyEnumToString(safety));
}

void ImageEffectDescriptor::setOverlayInteractDescriptor(EffectOverlayDescriptor* desc) {
    _overlay.reset(desc);
    if (desc)
        _props.propSetPointer(kOfxImageEffectPluginPropOverlayInteractV1,
                              reinterpret_cast<void*>(desc->getMainEntry()));
}

void ImageEffectDescriptor::addClipPreferencesSlaveParam(const ParamDescriptor& param) {
    _props.propAppendString(kOfxImageEffectPropClipPreferencesSlaveParam, param.getName());
}

ClipDescriptor* ImageEffectDescriptor::defineClip(const std::string& name) {
    OfxPropertySetHandle props = nullptr;
    throwSuiteStatusException(
        Private::imageEffectSuite().clipDefine(_handle, name.c_str(), &props));
    auto clip = std::make_unique<ClipDescriptor>(name, props);
    ClipDescriptor* result = clip.get();
    _clips[name] = std::move(clip);
    return result;
}

} // namespace OFX
