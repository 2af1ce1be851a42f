#pragma once

#include "HostContext.h"
#include "Image.h"
#include "Param.h"
#include "PropertySet.h"

#include "ofxImageEffect.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ofxtest {

class Effect;

// The parameters of an effect descriptor or instance, in definition order.
class ParamSet {
public:
    explicit ParamSet(Effect* owner);
    static ParamSet* fromHandle(OfxParamSetHandle handle);
    OfxParamSetHandle handle() const;

    Effect* owner() const { return owner_; }
    Param* find(const std::string& name) const;
    const std::vector<std::unique_ptr<Param>>& all() const { return params_; }
    Param& add(std::unique_ptr<Param> param);

    PropertySet props;
    int editDepth = 0;

private:
    static constexpr std::uint32_t magicValue = 0x50534554; // "PSET"
    std::uint32_t magic_ = magicValue;
    Effect* owner_;
    std::vector<std::unique_ptr<Param>> params_;
};

// A clip descriptor or instance. An instance of an input clip may carry the image the test
// connected to it, at render scale 1 in pixel coordinates.
class Clip {
public:
    Clip(std::string name, PropertySet props, Effect* owner);
    static Clip* fromHandle(OfxImageClipHandle handle);
    OfxImageClipHandle handle() const;

    const std::string& name() const { return name_; }
    Effect* owner() const { return owner_; }
    PropertySet props;
    std::optional<Image> input;

private:
    static constexpr std::uint32_t magicValue = 0x434C4950; // "CLIP"
    std::uint32_t magic_ = magicValue;
    std::string name_;
    Effect* owner_;
};

// An image handed to the plug-in by clipGetImage, alive until clipReleaseImage.
struct HeldImage {
    PropertySet props{"image"};
    Image pixels; // a copy for input clips; unused for the Output
    Effect* owner = nullptr;
};

// One instanceChanged action the host sent.
struct ChangeRecord {
    std::string type; // kOfxTypeParameter or kOfxTypeClip
    std::string name;
    std::string reason;
    double time = 0.0;
    OfxStatus status = kOfxStatOK;
    int depth = 0; // 0 for a change made by the test, 1 and more when nested in the plug-in's
};

// An effect descriptor (describe and describe in context) or an effect instance.
class Effect {
public:
    Effect(HostContext* host, PropertySet props, bool instance);
    ~Effect();
    static Effect* fromHandle(const void* handle);
    OfxImageEffectHandle handle() const;

    HostContext* host() const { return host_; }
    bool isInstance() const { return instance_; }
    PropertySet props;
    ParamSet params;
    std::vector<std::unique_ptr<Clip>> clips;
    Clip* findClip(const std::string& name) const;

    // Time-line state.
    std::atomic<double> time{0.0};

    // Persistent message.
    void setPersistentMessage(const std::string& type, const std::string& id,
                              const std::string& text);
    void clearPersistentMessage();
    std::optional<Message> persistentMessage() const;

    // Frames being rendered: the Output image and the render scale of each. Frames of the
    // same time may render at once; a lookup prefers the frame the calling thread renders.
    void beginFrame(double frameTime, Image* output, OfxPointD renderScale);
    void endFrame(Image* output);
    bool frameAt(double frameTime, Image** output, OfxPointD* renderScale) const;
    bool rendering() const { return renderDepth_.load() > 0; }

    // Images held by the plug-in.
    PropertySet* holdImage(std::unique_ptr<HeldImage> image);
    bool releaseImage(PropertySet* props);
    int heldImageCount() const;

    // Parameter changes are reported to the plug-in as instanceChanged actions; a change the
    // plug-in makes inside its own handling is reported at once, nested.
    OfxStatus reportParamChange(const Param& param, const char* reason);
    OfxStatus reportClipChange(const Clip& clip, const char* reason);
    std::vector<ChangeRecord> changes() const;
    void clearChanges();
    std::atomic<bool> clipPreferencesDirty{true};
    std::vector<std::string> clipPreferenceSlaves;
    // Misuse the host noticed, e.g. runaway change recursion or images kept after a render.
    void addFault(std::string fault);
    std::vector<std::string> faults() const;

    OfxStatus callAction(const char* action, OfxPropertySetHandle in, OfxPropertySetHandle out);

private:
    OfxStatus reportChange(const std::string& type, const std::string& name, const char* reason);

    static constexpr std::uint32_t magicValue = 0x45464654; // "EFFT"
    std::uint32_t magic_ = magicValue;
    HostContext* host_;
    bool instance_;

    mutable std::mutex mutex_;
    std::optional<Message> persistent_;
    struct Frame {
        double time;
        Image* output;
        OfxPointD renderScale;
        std::thread::id thread;
    };
    std::vector<Frame> frames_;
    std::atomic<int> renderDepth_{0};
    std::map<PropertySet*, std::unique_ptr<HeldImage>> held_;
    std::vector<ChangeRecord> changes_;
    std::vector<std::string> faults_;
    int changeDepth_ = 0;
};

// Nested change reports deeper than this are dropped and recorded as a fault.
constexpr int maxChangeDepth = 32;

} // namespace ofxtest
