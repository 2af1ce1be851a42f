// A test-only plug-in built from the support layer. The host name chooses which operations
// throw and what: "faults:describe=memory,render=suite" makes describe throw std::bad_alloc
// and render an Exception::Suite with kOfxStatErrBadIndex. Kinds: suite, host, memory, other.
// Its parameters and overlay show how changes and animated values reach the plug-in; the word
// "badNames" in the host name makes it describe names that resolve to nothing.

#include "OfxSupport.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {

void throwIfChosen(const std::string& operation) {
    const std::string& plan = OFX::getImageEffectHostDescription()->hostName;
    const std::string key = operation + "=";
    std::size_t at = plan.find(key);
    while (at != std::string::npos && at > 0 && plan[at - 1] != ':' && plan[at - 1] != ',') {
        at = plan.find(key, at + 1);
    }
    if (at == std::string::npos) {
        return;
    }
    const std::string kind = plan.substr(at + key.size(), plan.find(',', at) - at - key.size());
    if (kind == "suite") {
        throw OFX::Exception::Suite(kOfxStatErrBadIndex);
    }
    if (kind == "host") {
        throw OFX::Exception::HostInadequate("probe");
    }
    if (kind == "memory") {
        throw std::bad_alloc();
    }
    throw std::runtime_error("probe");
}

// Parameters: a change of "a" sets "b" to a + 1 and a change of "b" sets "c" to b + 1, so a
// value the plug-in sets reaches its own changedParam. "lastChange" records the last change
// seen as "name reason time". Render writes "level" at the frame time into every red sample
// and, where the Source has a float pixel, its red into green.
class FaultProbe : public OFX::ImageEffect {
public:
    explicit FaultProbe(OfxImageEffectHandle handle)
        : OFX::ImageEffect(handle), output_(fetchClip(kOfxImageEffectOutputClipName)),
          source_(fetchClip(kOfxImageEffectSimpleSourceClipName)), a_(fetchIntParam("a")),
          b_(fetchIntParam("b")), c_(fetchIntParam("c")), level_(fetchDoubleParam("level")),
          lastChange_(fetchStringParam("lastChange")) {
        throwIfChosen("construct");
    }

    void render(const OFX::RenderArguments& args) override {
        throwIfChosen("render");
        OFX::Image* out = output_->fetchImage(args.time);
        if (out == nullptr) {
            OFX::throwSuiteStatusException(kOfxStatFailed);
        }
        OFX::Image* src = source_->isConnected() ? source_->fetchImage(args.time) : nullptr;
        const bool floatSource = src != nullptr && src->getPixelDepth() == OFX::eBitDepthFloat;
        const float level = float(level_->getValueAtTime(args.time));
        const OfxRectI b = out->getBounds();
        for (int y = b.y1; y < b.y2; ++y) {
            for (int x = b.x1; x < b.x2; ++x) {
                float* p = static_cast<float*>(out->getPixelAddress(x, y));
                const float* s =
                    floatSource ? static_cast<const float*>(src->getPixelAddress(x, y)) : nullptr;
                p[0] = level;
                p[1] = s != nullptr ? s[0] : 0.0f;
                p[2] = 0.0f;
                p[3] = 1.0f;
            }
        }
        delete src;
        delete out;
    }

    bool getRegionOfDefinition(const OFX::RegionOfDefinitionArguments& args,
                               OfxRectD& rod) override {
        throwIfChosen("regionOfDefinition");
        rod = OfxRectD{0.0, 0.0, 10.0 + args.time, 10.0};
        return true;
    }

    void getClipPreferences(OFX::ClipPreferencesSetter& setter) override {
        throwIfChosen("clipPreferences");
        setter.setOutputFrameVarying(true);
    }

    void changedParam(const OFX::InstanceChangedArgs& args, const std::string& name) override {
        throwIfChosen("changedParam");
        if (name == "lastChange") {
            return;
        }
        const char* reason = args.reason == OFX::eChangePluginEdit ? "plugin" : "user";
        lastChange_->setValue(name + " " + reason + " " + std::to_string(int(args.time)));
        if (name == "a") {
            b_->setValue(a_->getValueAtTime(args.time) + 1);
        } else if (name == "b") {
            c_->setValue(b_->getValueAtTime(args.time) + 1);
        }
    }

private:
    OFX::Clip* output_;
    OFX::Clip* source_;
    OFX::IntParam* a_;
    OFX::IntParam* b_;
    OFX::IntParam* c_;
    OFX::DoubleParam* level_;
    OFX::StringParam* lastChange_;
};

// An overlay whose pen-down sets "a" to the pen's x position.
class ProbeOverlay : public OFX::OverlayInteract {
public:
    ProbeOverlay(OfxInteractHandle handle, OFX::ImageEffect* effect)
        : OFX::OverlayInteract(handle), a_(effect->fetchIntParam("a")) {
        addParamToSlaveTo(a_);
    }
    bool draw(const OFX::DrawArgs&) override { return true; }
    bool penDown(const OFX::PenArgs& args) override {
        a_->setValue(int(args.penPosition.x));
        requestRedraw();
        return true;
    }

private:
    OFX::IntParam* a_;
};

class ProbeOverlayDescriptor
    : public OFX::DefaultEffectOverlayDescriptor<ProbeOverlayDescriptor, ProbeOverlay> {};

class FaultProbeFactory : public OFX::PluginFactoryHelper<FaultProbeFactory> {
public:
    FaultProbeFactory()
        : OFX::PluginFactoryHelper<FaultProbeFactory>("org.parvelin.FaultProbe", 1, 0) {}

    void load() override { throwIfChosen("load"); }

    void describe(OFX::ImageEffectDescriptor& desc) override {
        throwIfChosen("describe");
        desc.setLabel("Fault probe");
        desc.addSupportedContext(OFX::eContextGeneral);
        desc.addSupportedBitDepth(OFX::eBitDepthFloat);
        desc.setOverlayInteractDescriptor(new ProbeOverlayDescriptor);
    }

    void describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum) override {
        throwIfChosen("describeInContext");
        desc.defineClip(kOfxImageEffectSimpleSourceClipName)
            ->addSupportedComponent(OFX::ePixelComponentRGBA);
        desc.defineClip(kOfxImageEffectOutputClipName)
            ->addSupportedComponent(OFX::ePixelComponentRGBA);
        for (const char* name : {"a", "b", "c"}) {
            desc.defineIntParam(name);
        }
        OFX::DoubleParamDescriptor* level = desc.defineDoubleParam("level");
        level->setDefault(0.25);
        desc.defineStringParam("lastChange");
        if (OFX::getImageEffectHostDescription()->hostName.find("badNames") != std::string::npos) {
            OFX::PageParamDescriptor* page = desc.definePageParam("Controls");
            page->getPropertySet().propSetString(kOfxParamPropPageChild, "ghost", 0);
            level->getPropertySet().propSetString(kOfxParamPropParent, "a", 0);
            desc.getPropertySet().propSetString(kOfxImageEffectPropClipPreferencesSlaveParam,
                                                "missing", 0);
        }
    }

    OFX::ImageEffect* createInstance(OfxImageEffectHandle handle, OFX::ContextEnum) override {
        throwIfChosen("createInstance");
        return new FaultProbe(handle);
    }
};

FaultProbeFactory gFactory;

struct Registration {
    Registration() { OFX::PluginFactories::plugIDs().push_back(&gFactory); }
} gRegistration;

} // namespace

void OFX::Plugin::getPluginIDs(OFX::PluginFactoryArray&) {}
