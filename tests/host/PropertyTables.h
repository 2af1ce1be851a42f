#pragma once

#include "HostOptions.h"
#include "Image.h"
#include "PropertySet.h"

#include <string>

namespace ofxtest {

// The standard's property lists, one function per kind of object, with their defaults.

PropertySet hostProperties(const HostOptions& options);
PropertySet effectDescriptorProperties(const std::string& pluginFilePath);
PropertySet effectInstanceProperties(const std::string& context, const PropertySet& descriptor,
                                     const HostOptions& options);
PropertySet clipDescriptorProperties(const std::string& name);
// A clip instance's set: the descriptor's values, now read-only, plus the instance properties.
PropertySet clipInstanceProperties(const PropertySet& descriptor, const HostOptions& options);
// False for a parameter type the host does not support.
bool paramDescriptorProperties(const std::string& type, const std::string& name, PropertySet* out);
PropertySet paramSetProperties();
PropertySet imageProperties();
// The image properties that describe `pixels` (which must outlive the set) to a plug-in.
PropertySet imagePropertiesOf(Image& pixels, OfxPointD renderScale = {1.0, 1.0},
                              double pixelAspectRatio = 1.0,
                              const std::string& premultiplication = "OfxImageAlphaPremultiplied");

// Property names the C API headers do not spell out.
constexpr const char* propParamSetNeedsSyncing = "OfxPropParamSetNeedsSyncing";
constexpr const char* propParamPageOrder = "OfxPluginPropParamPageOrder";
constexpr const char* propOpenGLRenderSupported = "OfxImageEffectPropOpenGLRenderSupported";
constexpr const char* propRenderQualityDraft = "OfxImageEffectPropRenderQualityDraft";
constexpr const char* propSequentialRenderStatus = "OfxImageEffectPropSequentialRenderStatus";
constexpr const char* propInteractiveRenderStatus = "OfxImageEffectPropInteractiveRenderStatus";
constexpr const char* propNativeOrigin = "OfxImageEffectHostPropNativeOrigin";
constexpr const char* propCustomInterpCallback = "OfxParamPropCustomCallbackV1";

} // namespace ofxtest
