#pragma once

// The effect descriptor given to describe and describe-in-context, with the parameter and clip
// descriptors it defines. It owns every descriptor it hands out.

#include "ClipDescriptor.h"
#include "ParamDescriptors.h"
#include "PropertySet.h"
#include "SupportEnums.h"

#include <ofxImageEffect.h>

#include <map>
#include <memory>
#include <string>

namespace OFX {

class EffectOverlayDescriptor;

class ParamSetDescriptor {
public:
    ParamSetDescriptor() = default;
    virtual ~ParamSetDescriptor();
    ParamSetDescriptor(const ParamSetDescriptor&) = delete;
    ParamSetDescriptor& operator=(const ParamSetDescriptor&) = delete;

    IntParamDescriptor* defineIntParam(const std::string& name);
    Int2DParamDescriptor* defineInt2DParam(const std::string& name);
    DoubleParamDescriptor* defineDoubleParam(const std::string& name);
    Double3DParamDescriptor* defineDouble3DParam(const std::string& name);
    RGBAParamDescriptor* defineRGBAParam(const std::string& name);
    BooleanParamDescriptor* defineBooleanParam(const std::string& name);
    ChoiceParamDescriptor* defineChoiceParam(const std::string& name);
    StringParamDescriptor* defineStringParam(const std::string& name);
    PushButtonParamDescriptor* definePushButtonParam(const std::string& name);
    GroupParamDescriptor* defineGroupParam(const std::string& name);
    PageParamDescriptor* definePageParam(const std::string& name);

protected:
    void setParamSetHandle(OfxParamSetHandle handle) { _paramSet = handle; }

private:
    template <class DESC> DESC* define(const char* type, const std::string& name);

    OfxParamSetHandle _paramSet = nullptr;
    std::map<std::string, std::unique_ptr<ParamDescriptor>> _params;
};

class ImageEffectDescriptor : public ParamSetDescriptor {
public:
    explicit ImageEffectDescriptor(OfxImageEffectHandle handle);
    ~ImageEffectDescriptor() override;

    OfxImageEffectHandle getHandle() const { return _handle; }
    PropertySet& getPropertySet() { return _props; }

    void setLabel(const std::string& label);
    void setPluginGrouping(const std::string& grouping);
    void setPluginDescription(const std::string& description);
    void addSupportedContext(ContextEnum context);
    void addSupportedBitDepth(BitDepthEnum depth);
    void setSupportsMultiResolution(bool v);
    void setSupportsMultipleClipDepths(bool v);
    void setSupportsMultipleClipPARs(bool v);
    void setSupportsTiles(bool v);
    void setRenderThreadSafety(RenderSafetyEnum safety);
    // Takes ownership of the overlay descriptor and gives the host its entry point.
    void setOverlayInteractDescriptor(EffectOverlayDescriptor* desc);
    // A change of this parameter makes the host ask for the clip preferences again.
    void addClipPreferencesSlaveParam(const ParamDescriptor& param);

    ClipDescriptor* defineClip(const std::string& name);

private:
    OfxImageEffectHandle _handle;
    PropertySet _props;
    std::map<std::string, std::unique_ptr<ClipDescriptor>> _clips;
    std::unique_ptr<EffectOverlayDescriptor> _overlay;
};

} // namespace OFX
