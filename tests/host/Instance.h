#pragma once

#include "Effect.h"
#include "HostContext.h"
#include "Image.h"
#include "Param.h"
#include "PropertySet.h"

#include "ofxCore.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ofxtest {

// One effect instance as a test drives it. Parameter changes made here are the user's: each
// is reported to the plug-in between begin and end instance changed actions. Actions that the
// plug-in fails throw ActionError. Destruction sends the destroy action.
class Instance {
public:
    explicit Instance(std::unique_ptr<Effect> effect);
    ~Instance();
    Instance(Instance&& other) noexcept;
    Instance& operator=(Instance&&) = delete;

    const std::string& context() const { return context_; }
    OfxImageEffectHandle handle() const;
    const PropertySet& properties() const;

    // Parameters. Without a time the constant value changes, or, once the parameter has keys,
    // the key at the current time (as in a host's auto-key mode); with a time a key is set.
    void setParam(const std::string& name, const ParamValue& value);
    void setParam(const std::string& name, const ParamValue& value, double time);
    void pressButton(const std::string& name);
    ParamValue value(const std::string& name) const; // at the current time
    ParamValue valueAt(const std::string& name, double time) const;
    double getDouble(const std::string& name, std::optional<double> time = {}) const;
    int getInt(const std::string& name, std::optional<double> time = {}) const;
    bool getBool(const std::string& name, std::optional<double> time = {}) const;
    std::string getString(const std::string& name, std::optional<double> time = {}) const;
    std::vector<double> getValues(const std::string& name, std::optional<double> time = {}) const;
    std::vector<double> keyTimes(const std::string& name) const;
    void deleteAllKeys(const std::string& name);
    const PropertySet& paramProperties(const std::string& name) const;
    std::vector<std::string> paramNames() const;

    // Clips. An image connected to an input is given in pixels at render scale 1.
    void setSourceImage(const Image& image, const std::string& clip = "Source");
    void disconnect(const std::string& clip = "Source");
    // The pixel aspect ratio of an input's pixels (the project's until changed).
    void setPixelAspectRatio(double par, const std::string& clip = "Source");
    const PropertySet& clipProperties(const std::string& name) const;
    // The frame range of every clip (and the effect's duration).
    void setFrameRange(OfxRangeD range);

    // The time line's current time.
    void setTime(double time);
    double time() const;

    // Actions.
    PropertySet clipPreferences(); // runs the action and applies it to the clips
    OfxRectD regionOfDefinition(double time, OfxPointD renderScale = {1.0, 1.0});
    OfxRangeD timeDomain();
    // Clip preferences when due, region of definition and is identity, then begin sequence
    // render, render and end sequence render of one frame (or a copy of the clip an identity
    // names). The window defaults to the project's frame at the render scale.
    Image render(double time, OfxPointD renderScale = {1.0, 1.0},
                 std::optional<OfxRectI> window = {});

    // What the host saw.
    std::optional<Message> persistentMessage() const;
    std::vector<ChangeRecord> changes() const;
    void clearChanges();
    int heldImageCount() const;
    std::vector<std::string> faults() const;

private:
    Param& param(const std::string& name) const;
    Clip& clip(const std::string& name) const;
    // A change by the user to a parameter or a clip, reported to the plug-in.
    void userChanged(Param* p, Clip* c);
    OfxStatus call(const char* action, PropertySet* in, PropertySet* out);
    OfxRectI projectWindow(OfxPointD renderScale) const;
    void checkClipFormats();

    std::unique_ptr<Effect> effect_;
    std::string context_;
};

} // namespace ofxtest
