#include "PropertyTables.h"

#include "Param.h"

#include "ofxImageEffect.h"
#include "ofxParam.h"

#include <atomic>
#include <cfloat>
#include <climits>

namespace ofxtest {

namespace {
constexpr Access host = Access::HostOnly;
constexpr int variable = 0;
} // namespace

PropertySet hostProperties(const HostOptions& o) {
    PropertySet p("host");
    p.addString(kOfxPropType, {kOfxTypeImageEffectHost}, 1, host);
    p.addString(kOfxPropName, {o.hostName}, 1, host);
    p.addString(kOfxPropLabel, {o.hostLabel}, 1, host);
    p.addInt(kOfxPropVersion, {1, 0, 0}, variable, host);
    p.addString(kOfxPropVersionLabel, {"1.0"}, 1, host);
    p.addInt(kOfxPropAPIVersion, {1, 4}, variable, host);
    p.addInt(kOfxImageEffectHostPropIsBackground, {0}, 1, host);
    p.addInt(kOfxImageEffectPropSupportsOverlays, {1}, 1, host);
    p.addInt(kOfxImageEffectPropSupportsMultiResolution, {1}, 1, host);
    p.addInt(kOfxImageEffectPropSupportsTiles, {1}, 1, host);
    p.addInt(kOfxImageEffectPropTemporalClipAccess, {1}, 1, host);
    p.addString(kOfxImageEffectPropSupportedComponents, {kOfxImageComponentRGBA}, variable, host);
    p.addString(kOfxImageEffectPropSupportedContexts, o.contexts, variable, host);
    p.addString(kOfxImageEffectPropSupportedPixelDepths, {kOfxBitDepthByte, kOfxBitDepthFloat},
                variable, host);
    p.addInt(kOfxImageEffectPropSupportsMultipleClipDepths, {1}, 1, host);
    p.addInt(kOfxImageEffectPropSupportsMultipleClipPARs, {o.supportsMultipleClipPARs ? 1 : 0}, 1,
             host);
    p.addInt(kOfxImageEffectPropSetableFrameRate, {0}, 1, host);
    p.addInt(kOfxImageEffectPropSetableFielding, {0}, 1, host);
    p.addInt(kOfxImageEffectInstancePropSequentialRender, {0}, 1, host);
    p.addString(propOpenGLRenderSupported, {"false"}, 1, host);
    p.addInt(propRenderQualityDraft, {0}, 1, host);
    p.addString(propNativeOrigin, {"kOfxImageEffectHostPropNativeOriginBottomLeft"}, 1, host);
    p.addInt(kOfxParamHostPropSupportsCustomInteract, {0}, 1, host);
    p.addInt(kOfxParamHostPropSupportsStringAnimation, {1}, 1, host);
    p.addInt(kOfxParamHostPropSupportsChoiceAnimation, {1}, 1, host);
    p.addInt(kOfxParamHostPropSupportsBooleanAnimation, {1}, 1, host);
    p.addInt(kOfxParamHostPropSupportsCustomAnimation, {0}, 1, host);
    p.addInt(kOfxParamHostPropSupportsParametricAnimation, {0}, 1, host);
    p.addInt(kOfxParamHostPropMaxParameters, {-1}, 1, host);
    p.addInt(kOfxParamHostPropMaxPages, {0}, 1, host);
    p.addInt(kOfxParamHostPropPageRowColumnCount, {0, 0}, 2, host);
    return p;
}

PropertySet effectDescriptorProperties(const std::string& pluginFilePath) {
    PropertySet p("effect descriptor");
    p.addString(kOfxPropType, {kOfxTypeImageEffect}, 1, host);
    p.addString(kOfxPluginPropFilePath, {pluginFilePath}, 1, host);
    p.addString(kOfxPropLabel, {""});
    p.addString(kOfxPropShortLabel, {""});
    p.addString(kOfxPropLongLabel, {""});
    p.addInt(kOfxPropVersion, {}, variable);
    p.addString(kOfxPropVersionLabel, {""});
    p.addString(kOfxPropPluginDescription, {""});
    p.addString(kOfxPropIcon, {"", ""}, 2);
    p.addString(kOfxImageEffectPropSupportedContexts, {}, variable);
    p.addString(kOfxImageEffectPluginPropGrouping, {""});
    p.addInt(kOfxImageEffectPluginPropSingleInstance, {0});
    p.addString(kOfxImageEffectPluginRenderThreadSafety, {kOfxImageEffectRenderInstanceSafe});
    p.addInt(kOfxImageEffectPluginPropHostFrameThreading, {1});
    p.addPointer(kOfxImageEffectPluginPropOverlayInteractV1);
    p.addInt(kOfxImageEffectPropSupportsMultiResolution, {1});
    p.addInt(kOfxImageEffectPropSupportsTiles, {1});
    p.addInt(kOfxImageEffectPropTemporalClipAccess, {0});
    p.addString(kOfxImageEffectPropSupportedPixelDepths, {}, variable);
    p.addInt(kOfxImageEffectPluginPropFieldRenderTwiceAlways, {1});
    p.addInt(kOfxImageEffectPropSupportsMultipleClipDepths, {0});
    p.addInt(kOfxImageEffectPropSupportsMultipleClipPARs, {0});
    p.addString(kOfxImageEffectPropClipPreferencesSlaveParam, {}, variable);
    p.addString(propOpenGLRenderSupported, {"false"});
    return p;
}

PropertySet effectInstanceProperties(const std::string& context, const PropertySet& descriptor,
                                     const HostOptions& o) {
    PropertySet p("effect instance");
    p.addString(kOfxPropType, {kOfxTypeImageEffectInstance}, 1, host);
    p.addString(kOfxImageEffectPropContext, {context}, 1, host);
    p.addPointer(kOfxPropInstanceData);
    p.addPointer(kOfxImageEffectPropPluginHandle, 1, host);
    p.addDouble(kOfxImageEffectPropProjectSize, {o.projectSize.x, o.projectSize.y}, 2, host);
    p.addDouble(kOfxImageEffectPropProjectOffset, {o.projectOffset.x, o.projectOffset.y}, 2, host);
    p.addDouble(kOfxImageEffectPropProjectExtent,
                {o.projectOffset.x + o.projectSize.x, o.projectOffset.y + o.projectSize.y}, 2,
                host);
    p.addDouble(kOfxImageEffectPropProjectPixelAspectRatio, {o.pixelAspectRatio}, 1, host);
    p.addDouble(kOfxImageEffectInstancePropEffectDuration, {o.frameRange.max - o.frameRange.min}, 1,
                host);
    p.addInt(kOfxImageEffectInstancePropSequentialRender, {0});
    p.addInt(kOfxImageEffectPropSupportsTiles,
             {descriptor.getInt(kOfxImageEffectPropSupportsTiles)});
    p.addString(propOpenGLRenderSupported, {"false"});
    p.addDouble(kOfxImageEffectPropFrameRate, {o.frameRate}, 1, host);
    p.addInt(kOfxPropIsInteractive, {0}, 1, host);
    return p;
}

PropertySet clipDescriptorProperties(const std::string& name) {
    PropertySet p("clip descriptor " + name);
    p.addString(kOfxPropType, {kOfxTypeClip}, 1, host);
    p.addString(kOfxPropName, {name}, 1, host);
    p.addString(kOfxPropLabel, {name});
    p.addString(kOfxPropShortLabel, {name});
    p.addString(kOfxPropLongLabel, {name});
    p.addString(kOfxImageEffectPropSupportedComponents, {}, variable);
    p.addInt(kOfxImageEffectPropTemporalClipAccess, {0});
    p.addInt(kOfxImageClipPropOptional, {0});
    p.addString(kOfxImageClipPropFieldExtraction, {kOfxImageFieldDoubled});
    p.addInt(kOfxImageClipPropIsMask, {0});
    p.addInt(kOfxImageEffectPropSupportsTiles, {1});
    return p;
}

PropertySet clipInstanceProperties(const PropertySet& descriptor, const HostOptions& o) {
    PropertySet p = descriptor;
    for (const std::string& name : p.names()) {
        p.setAccess(name, host);
    }
    p.addString(kOfxImageEffectPropPixelDepth, {kOfxBitDepthFloat}, 1, host);
    p.addString(kOfxImageEffectPropComponents, {kOfxImageComponentRGBA}, 1, host);
    p.addString(kOfxImageClipPropUnmappedPixelDepth, {kOfxBitDepthFloat}, 1, host);
    p.addString(kOfxImageClipPropUnmappedComponents, {kOfxImageComponentRGBA}, 1, host);
    p.addString(kOfxImageEffectPropPreMultiplication, {kOfxImagePreMultiplied}, 1, host);
    p.addDouble(kOfxImagePropPixelAspectRatio, {o.pixelAspectRatio}, 1, host);
    p.addDouble(kOfxImageEffectPropFrameRate, {o.frameRate}, 1, host);
    p.addDouble(kOfxImageEffectPropFrameRange, {o.frameRange.min, o.frameRange.max}, 2, host);
    p.addString(kOfxImageClipPropFieldOrder, {kOfxImageFieldNone}, 1, host);
    p.addInt(kOfxImageClipPropConnected, {0}, 1, host);
    p.addDouble(kOfxImageEffectPropUnmappedFrameRange, {o.frameRange.min, o.frameRange.max}, 2,
                host);
    p.addDouble(kOfxImageEffectPropUnmappedFrameRate, {o.frameRate}, 1, host);
    p.addInt(kOfxImageClipPropContinuousSamples, {0}, 1, host);
    return p;
}

namespace {
std::vector<std::string> dimensionLabels(const std::string& type, int count) {
    if (type == kOfxParamTypeRGB || type == kOfxParamTypeRGBA) {
        std::vector<std::string> rgba{"r", "g", "b", "a"};
        return {rgba.begin(), rgba.begin() + count};
    }
    std::vector<std::string> xyz{"x", "y", "z"};
    return {xyz.begin(), xyz.begin() + count};
}

void addNumbers(PropertySet& p, const char* name, const ParamKind& kind, double value) {
    if (kind.integer) {
        const int v = value >= INT_MAX ? INT_MAX : value <= INT_MIN ? INT_MIN : int(value);
        p.addInt(name, std::vector<int>(kind.count, v), kind.count);
    } else {
        p.addDouble(name, std::vector<double>(kind.count, value), kind.count);
    }
}
} // namespace

bool paramDescriptorProperties(const std::string& type, const std::string& name, PropertySet* out) {
    ParamKind kind;
    if (!paramKindOf(type, &kind)) {
        return false;
    }
    PropertySet p("parameter " + name);
    p.addString(kOfxPropType, {kOfxTypeParameter}, 1, host);
    p.addString(kOfxPropName, {name}, 1, host);
    p.addString(kOfxParamPropType, {type}, 1, host);
    p.addString(kOfxPropLabel, {name});
    p.addString(kOfxPropShortLabel, {name});
    p.addString(kOfxPropLongLabel, {name});
    p.addString(kOfxPropIcon, {"", ""}, 2);
    p.addInt(kOfxParamPropSecret, {0});
    p.addString(kOfxParamPropHint, {""});
    p.addString(kOfxParamPropScriptName, {name});
    p.addString(kOfxParamPropParent, {""});
    p.addInt(kOfxParamPropEnabled, {1});
    p.addPointer(kOfxParamPropDataPtr);

    const bool isLayout = type == kOfxParamTypeGroup || type == kOfxParamTypePage;
    if (!isLayout) {
        p.addPointer(kOfxParamPropInteractV1);
        p.addDouble(kOfxParamPropInteractSize, {0.0, 0.0}, 2);
        p.addDouble(kOfxParamPropInteractSizeAspect, {1.0});
        p.addInt(kOfxParamPropInteractMinimumSize, {10, 10}, 2);
        p.addInt(kOfxParamPropInteractPreferedSize, {10, 10}, 2);
    }
    if (kind.count > 0) {
        if (kind.text) {
            p.addString(kOfxParamPropDefault, {""});
        } else {
            addNumbers(p, kOfxParamPropDefault, kind, 0.0);
        }
        p.addInt(kOfxParamPropAnimates, {kind.canAnimate ? 1 : 0});
        p.addInt(kOfxParamPropIsAnimating, {0}, 1, host);
        p.addInt(kOfxParamPropIsAutoKeying, {0}, 1, host);
        p.addInt(kOfxParamPropPersistant, {1});
        p.addInt(kOfxParamPropEvaluateOnChange, {1});
        p.addInt(kOfxParamPropPluginMayWrite, {0});
        p.addString(kOfxParamPropCacheInvalidation, {kOfxParamInvalidateValueChange});
        p.addInt(kOfxParamPropCanUndo, {1});
    }
    if (kind.numericRange) {
        const double low = kind.integer ? double(INT_MIN) : -DBL_MAX;
        const double high = kind.integer ? double(INT_MAX) : DBL_MAX;
        addNumbers(p, kOfxParamPropMin, kind, low);
        addNumbers(p, kOfxParamPropMax, kind, high);
        addNumbers(p, kOfxParamPropDisplayMin, kind, low);
        addNumbers(p, kOfxParamPropDisplayMax, kind, high);
        if (kind.count > 1) {
            p.addString(kOfxParamPropDimensionLabel, dimensionLabels(type, kind.count), kind.count);
        }
    }
    if (kind.isDouble) {
        p.addDouble(kOfxParamPropIncrement, {1.0});
        p.addInt(kOfxParamPropDigits, {2});
        p.addString(kOfxParamPropDoubleType, {kOfxParamDoubleTypePlain});
        p.addString(kOfxParamPropDefaultCoordinateSystem, {kOfxParamCoordinatesCanonical});
        if (kind.count == 1) {
            p.addInt(kOfxParamPropShowTimeMarker, {0});
        }
    }
    if (kind.count == 2 && !kind.text) {
        p.addInt(kOfxParamPropHasHostOverlayHandle, {0}, 1, host);
        p.addInt(kOfxParamPropUseHostOverlayHandle, {0});
    }
    if (type == kOfxParamTypeChoice) {
        p.addString(kOfxParamPropChoiceOption, {}, variable);
    } else if (type == kOfxParamTypeString) {
        p.addString(kOfxParamPropStringMode, {kOfxParamStringIsSingleLine});
        p.addInt(kOfxParamPropStringFilePathExists, {1});
    } else if (type == kOfxParamTypeCustom) {
        p.addPointer(propCustomInterpCallback);
    } else if (type == kOfxParamTypeGroup) {
        p.addInt(kOfxParamPropGroupOpen, {1});
    } else if (type == kOfxParamTypePage) {
        p.addString(kOfxParamPropPageChild, {}, variable);
    }
    *out = p;
    return true;
}

PropertySet paramSetProperties() {
    PropertySet p("parameter set");
    p.addInt(propParamSetNeedsSyncing, {0});
    p.addString(propParamPageOrder, {}, variable);
    return p;
}

PropertySet imageProperties() {
    PropertySet p("image");
    p.addString(kOfxPropType, {kOfxTypeImage}, 1, host);
    p.addString(kOfxImageEffectPropPixelDepth, {kOfxBitDepthFloat}, 1, host);
    p.addString(kOfxImageEffectPropComponents, {kOfxImageComponentRGBA}, 1, host);
    p.addString(kOfxImageEffectPropPreMultiplication, {kOfxImagePreMultiplied}, 1, host);
    p.addDouble(kOfxImageEffectPropRenderScale, {1.0, 1.0}, 2, host);
    p.addDouble(kOfxImagePropPixelAspectRatio, {1.0}, 1, host);
    p.addPointer(kOfxImagePropData, 1, host);
    p.addInt(kOfxImagePropBounds, {0, 0, 0, 0}, 4, host);
    p.addInt(kOfxImagePropRegionOfDefinition, {0, 0, 0, 0}, 4, host);
    p.addInt(kOfxImagePropRowBytes, {0}, 1, host);
    p.addString(kOfxImagePropField, {kOfxImageFieldNone}, 1, host);
    p.addString(kOfxImagePropUniqueIdentifier, {""}, 1, host);
    return p;
}

PropertySet imagePropertiesOf(Image& pixels, OfxPointD renderScale, double pixelAspectRatio,
                              const std::string& premultiplication) {
    static std::atomic<int> nextId{1};
    PropertySet p = imageProperties();
    const OfxRectI& b = pixels.bounds();
    p.setString(kOfxImageEffectPropPixelDepth, bitDepthName(pixels.depth()));
    p.setString(kOfxImageEffectPropPreMultiplication, premultiplication);
    p.setDoubles(kOfxImageEffectPropRenderScale, {renderScale.x, renderScale.y});
    p.setDouble(kOfxImagePropPixelAspectRatio, pixelAspectRatio);
    p.setPointer(kOfxImagePropData, pixels.data());
    p.setInts(kOfxImagePropBounds, {b.x1, b.y1, b.x2, b.y2});
    p.setInts(kOfxImagePropRegionOfDefinition, {b.x1, b.y1, b.x2, b.y2});
    p.setInt(kOfxImagePropRowBytes, pixels.rowBytes());
    p.setString(kOfxImagePropUniqueIdentifier, std::to_string(nextId++));
    return p;
}

} // namespace ofxtest
