#pragma once

// An effect instance: the plug-in derives from ImageEffect and overrides the actions it handles.

#include "Clip.h"
#include "Params.h"
#include "PropertySet.h"
#include "SupportEnums.h"

#include <ofxImageEffect.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace OFX {

struct RenderArguments {
    double time = 0;
    OfxPointD renderScale{1, 1};
    OfxRectI renderWindow{0, 0, 0, 0};
    std::string fieldToRender;
};

struct RegionOfDefinitionArguments {
    double time = 0;
    OfxPointD renderScale{1, 1};
};

struct InstanceChangedArgs {
    InstanceChangeReason reason = eChangeUserEdit;
    double time = 0;
    OfxPointD renderScale{1, 1};
};

// Writes the clip preferences into the out-arguments of the clip-preferences action.
class ClipPreferencesSetter {
public:
    explicit ClipPreferencesSetter(OfxPropertySetHandle outArgs) : _outArgs(outArgs) {}

    void setPixelAspectRatio(const Clip& clip, double par);
    void setOutputFrameVarying(bool v);
    void setOutputHasContinuousSamples(bool v);
    void setOutputPremultiplication(PreMultiplicationEnum premultiplication);

    // True when something was set, so the action does not fall back to the host's defaults.
    bool changed() const { return _changed; }

private:
    PropertySet _outArgs;
    bool _changed = false;
};

class ImageEffect : public ParamSet {
public:
    explicit ImageEffect(OfxImageEffectHandle handle);
    ~ImageEffect() override;

    OfxImageEffectHandle getHandle() const { return _handle; }
    PropertySet& getPropertySet() { return _props; }
    ContextEnum getContext() const { return _context; }

    // Throws when the host knows no such clip.
    Clip* fetchClip(const std::string& name);

    OfxPointD getProjectSize() const;
    double getProjectPixelAspectRatio() const;
    // First and last frame of the host's time line; both 0 without the time-line suite.
    void timeLineGetBounds(double& t1, double& t2) const;

    // Without the message suite (v2) these throw Exception::HostInadequate when
    // throwIfMissing is true and do nothing otherwise.
    void setPersistentMessage(const char* type, const std::string& id, const std::string& text,
                              bool throwIfMissing = true);
    void clearPersistentMessage(bool throwIfMissing = true);

    // Actions.
    virtual void render(const RenderArguments& args) = 0;
    // Returns false to let the host use its default region.
    virtual bool getRegionOfDefinition(const RegionOfDefinitionArguments& args, OfxRectD& rod);
    virtual void getClipPreferences(ClipPreferencesSetter& clipPreferences);
    virtual void changedParam(const InstanceChangedArgs& args, const std::string& paramName);
    // Returns false to let the host use its default time domain.
    virtual bool getTimeDomain(OfxRangeD& range);

private:
    OfxImageEffectHandle _handle;
    PropertySet _props;
    ContextEnum _context = eContextNone;
    std::mutex _clipsMutex;
    std::map<std::string, std::unique_ptr<Clip>> _clips;
};

} // namespace OFX
