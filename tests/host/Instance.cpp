#include "Instance.h"

#include "ActionError.h"
#include "PropertyTables.h"

#include "ofxImageEffect.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ofxtest {

namespace {
bool succeeded(OfxStatus status) {
    return status == kOfxStatOK || status == kOfxStatReplyDefault;
}

constexpr Access host = Access::HostOnly;

void addScale(PropertySet& p, OfxPointD scale) {
    p.addDouble(kOfxImageEffectPropRenderScale, {scale.x, scale.y}, 2, host);
}

void addRenderStatus(PropertySet& p) {
    p.addInt(propSequentialRenderStatus, {0}, 1, host);
    p.addInt(propInteractiveRenderStatus, {0}, 1, host);
    p.addInt(propRenderQualityDraft, {0}, 1, host);
}
} // namespace

Instance::Instance(std::unique_ptr<Effect> effect)
    : effect_(std::move(effect)), context_(effect_->props.getString(kOfxImageEffectPropContext)) {}

Instance::Instance(Instance&& other) noexcept
    : effect_(std::move(other.effect_)), context_(std::move(other.context_)) {}

Instance::~Instance() {
    if (effect_) {
        effect_->callAction(kOfxActionDestroyInstance, nullptr, nullptr);
    }
}

OfxImageEffectHandle Instance::handle() const {
    return effect_->handle();
}

const PropertySet& Instance::properties() const {
    return effect_->props;
}

OfxStatus Instance::call(const char* action, PropertySet* in, PropertySet* out) {
    return effect_->callAction(action, in != nullptr ? in->handle() : nullptr,
                               out != nullptr ? out->handle() : nullptr);
}

Param& Instance::param(const std::string& name) const {
    Param* p = effect_->params.find(name);
    if (p == nullptr) {
        throw std::out_of_range("no parameter " + name);
    }
    return *p;
}

Clip& Instance::clip(const std::string& name) const {
    Clip* c = effect_->findClip(name);
    if (c == nullptr) {
        throw std::out_of_range("no clip " + name);
    }
    return *c;
}

void Instance::userChanged(Param* p, Clip* c) {
    PropertySet in("begin instance changed arguments");
    in.addString(kOfxPropChangeReason, {kOfxChangeUserEdited}, 1, host);
    call(kOfxActionBeginInstanceChanged, &in, nullptr);
    const OfxStatus status = p != nullptr ? effect_->reportParamChange(*p, kOfxChangeUserEdited)
                                          : effect_->reportClipChange(*c, kOfxChangeUserEdited);
    call(kOfxActionEndInstanceChanged, &in, nullptr);
    if (!succeeded(status)) {
        throw ActionError(std::string(kOfxActionInstanceChanged) + " " +
                              (p != nullptr ? p->name() : c->name()),
                          status);
    }
}

void Instance::setParam(const std::string& name, const ParamValue& value) {
    Param& p = param(name);
    p.setValue(value, effect_->time.load());
    userChanged(&p, nullptr);
}

void Instance::setParam(const std::string& name, const ParamValue& value, double time) {
    Param& p = param(name);
    if (!p.animates()) {
        throw std::invalid_argument("parameter " + name + " does not animate");
    }
    p.setKey(time, value);
    userChanged(&p, nullptr);
}

void Instance::pressButton(const std::string& name) {
    Param& p = param(name);
    if (p.type() != kOfxParamTypePushButton) {
        throw std::invalid_argument(name + " is not a push button");
    }
    userChanged(&p, nullptr);
}

ParamValue Instance::value(const std::string& name) const {
    return param(name).valueAt(effect_->time.load());
}

ParamValue Instance::valueAt(const std::string& name, double time) const {
    return param(name).valueAt(time);
}

std::vector<double> Instance::getValues(const std::string& name, std::optional<double> time) const {
    return param(name).valueAt(time.value_or(effect_->time.load())).numbers;
}

double Instance::getDouble(const std::string& name, std::optional<double> time) const {
    const std::vector<double> v = getValues(name, time);
    if (v.empty()) {
        throw std::invalid_argument("parameter " + name + " holds no number");
    }
    return v.front();
}

int Instance::getInt(const std::string& name, std::optional<double> time) const {
    return int(std::lround(getDouble(name, time)));
}

bool Instance::getBool(const std::string& name, std::optional<double> time) const {
    return getDouble(name, time) != 0.0;
}

std::string Instance::getString(const std::string& name, std::optional<double> time) const {
    return param(name).textAt(time.value_or(effect_->time.load()));
}

std::vector<double> Instance::keyTimes(const std::string& name) const {
    return param(name).keyTimes();
}

void Instance::deleteAllKeys(const std::string& name) {
    Param& p = param(name);
    p.deleteAllKeys();
    userChanged(&p, nullptr);
}

const PropertySet& Instance::paramProperties(const std::string& name) const {
    return param(name).props;
}

std::vector<std::string> Instance::paramNames() const {
    std::vector<std::string> names;
    for (const auto& p : effect_->params.all()) {
        names.push_back(p->name());
    }
    return names;
}

void Instance::setSourceImage(const Image& image, const std::string& name) {
    Clip& c = clip(name);
    c.input = image;
    c.props.setInt(kOfxImageClipPropConnected, 1);
    c.props.setString(kOfxImageClipPropUnmappedPixelDepth, bitDepthName(image.depth()));
    userChanged(nullptr, &c);
}

void Instance::disconnect(const std::string& name) {
    Clip& c = clip(name);
    c.input.reset();
    c.props.setInt(kOfxImageClipPropConnected, 0);
    userChanged(nullptr, &c);
}

void Instance::setPixelAspectRatio(double par, const std::string& name) {
    Clip& c = clip(name);
    c.props.setDouble(kOfxImagePropPixelAspectRatio, par);
    userChanged(nullptr, &c);
}

const PropertySet& Instance::clipProperties(const std::string& name) const {
    return clip(name).props;
}

void Instance::setFrameRange(OfxRangeD range) {
    for (const auto& c : effect_->clips) {
        c->props.setDoubles(kOfxImageEffectPropFrameRange, {range.min, range.max});
        c->props.setDoubles(kOfxImageEffectPropUnmappedFrameRange, {range.min, range.max});
    }
    effect_->props.setDouble(kOfxImageEffectInstancePropEffectDuration, range.max - range.min);
}

void Instance::setTime(double time) {
    effect_->time = time;
}

double Instance::time() const {
    return effect_->time.load();
}

PropertySet Instance::clipPreferences() {
    // Per-clip pixel aspect ratios are offered only by a host that supports them.
    const bool multiplePARs = effect_->host()->options.supportsMultipleClipPARs;
    PropertySet out("clip preferences");
    for (const auto& c : effect_->clips) {
        const PropertySet& p = c->props;
        out.addString(kOfxImageClipPropComponentsPrefix + c->name(),
                      {p.getString(kOfxImageEffectPropComponents)});
        out.addString(kOfxImageClipPropDepthPrefix + c->name(),
                      {p.getString(kOfxImageEffectPropPixelDepth)});
        if (multiplePARs) {
            out.addDouble(kOfxImageClipPropPARPrefix + c->name(),
                          {p.getDouble(kOfxImagePropPixelAspectRatio)});
        }
    }
    out.addDouble(kOfxImageEffectPropFrameRate, {effect_->host()->options.frameRate});
    out.addString(kOfxImageClipPropFieldOrder, {kOfxImageFieldNone});
    // The standard's default: opaque with no input connected, otherwise the input's state.
    std::string premultiplication = kOfxImageOpaque;
    for (const auto& c : effect_->clips) {
        if (c->name() != kOfxImageEffectOutputClipName &&
            c->props.getInt(kOfxImageClipPropConnected) != 0) {
            premultiplication = c->props.getString(kOfxImageEffectPropPreMultiplication);
        }
    }
    out.addString(kOfxImageEffectPropPreMultiplication, {premultiplication});
    out.addInt(kOfxImageClipPropContinuousSamples, {0});
    out.addInt(kOfxImageEffectFrameVarying, {0});

    const OfxStatus status = call(kOfxImageEffectActionGetClipPreferences, nullptr, &out);
    if (!succeeded(status)) {
        throw ActionError(kOfxImageEffectActionGetClipPreferences, status);
    }
    for (const auto& c : effect_->clips) {
        PropertySet& p = c->props;
        p.setString(kOfxImageEffectPropComponents,
                    out.getString(kOfxImageClipPropComponentsPrefix + c->name()));
        p.setString(kOfxImageEffectPropPixelDepth,
                    out.getString(kOfxImageClipPropDepthPrefix + c->name()));
        if (multiplePARs) {
            p.setDouble(kOfxImagePropPixelAspectRatio,
                        out.getDouble(kOfxImageClipPropPARPrefix + c->name()));
        }
        if (c->name() == kOfxImageEffectOutputClipName) {
            p.setString(kOfxImageEffectPropPreMultiplication,
                        out.getString(kOfxImageEffectPropPreMultiplication));
            p.setString(kOfxImageClipPropFieldOrder, out.getString(kOfxImageClipPropFieldOrder));
            p.setDouble(kOfxImageEffectPropFrameRate, out.getDouble(kOfxImageEffectPropFrameRate));
            p.setInt(kOfxImageClipPropContinuousSamples,
                     out.getInt(kOfxImageClipPropContinuousSamples));
        }
    }
    checkClipFormats();
    effect_->clipPreferencesDirty = false;
    return out;
}

// A depth the effect did not declare, or components a clip does not support, is a fault.
void Instance::checkClipFormats() {
    const auto* descriptor =
        static_cast<const Effect*>(effect_->props.getPointer(kOfxImageEffectPropPluginHandle));
    const std::vector<std::string> none;
    const auto& depths = descriptor != nullptr
                             ? descriptor->props.getStrings(kOfxImageEffectPropSupportedPixelDepths)
                             : none;
    auto contains = [](const std::vector<std::string>& list, const std::string& v) {
        return list.empty() || std::find(list.begin(), list.end(), v) != list.end();
    };
    for (const auto& c : effect_->clips) {
        const std::string depth = c->props.getString(kOfxImageEffectPropPixelDepth);
        const std::string components = c->props.getString(kOfxImageEffectPropComponents);
        if (!contains(depths, depth)) {
            effect_->addFault("clip " + c->name() + " set to undeclared depth " + depth);
        }
        if (!contains(c->props.getStrings(kOfxImageEffectPropSupportedComponents), components)) {
            effect_->addFault("clip " + c->name() + " set to unsupported " + components);
        }
    }
}

OfxRectD Instance::regionOfDefinition(double time, OfxPointD renderScale) {
    if (effect_->clipPreferencesDirty.exchange(false)) {
        clipPreferences();
    }
    // The host's default: the Source's region in the General and Filter contexts when it is
    // connected, otherwise the project's extent.
    const auto& offset = effect_->props.getDoubles(kOfxImageEffectPropProjectOffset);
    const auto& extent = effect_->props.getDoubles(kOfxImageEffectPropProjectExtent);
    OfxRectD fallback{offset[0], offset[1], extent[0], extent[1]};
    Clip* source = effect_->findClip(kOfxImageEffectSimpleSourceClipName);
    if (context_ != kOfxImageEffectContextGenerator && source != nullptr && source->input) {
        const double par = source->props.getDouble(kOfxImagePropPixelAspectRatio);
        const OfxRectI& b = source->input->bounds();
        fallback = OfxRectD{b.x1 * par, double(b.y1), b.x2 * par, double(b.y2)};
    }

    PropertySet in("region of definition arguments");
    in.addDouble(kOfxPropTime, {time}, 1, host);
    addScale(in, renderScale);
    PropertySet out("region of definition results");
    out.addDouble(kOfxImageEffectPropRegionOfDefinition,
                  {fallback.x1, fallback.y1, fallback.x2, fallback.y2}, 4);
    const OfxStatus status = call(kOfxImageEffectActionGetRegionOfDefinition, &in, &out);
    if (!succeeded(status)) {
        throw ActionError(kOfxImageEffectActionGetRegionOfDefinition, status);
    }
    if (status == kOfxStatReplyDefault) {
        return fallback;
    }
    const auto& r = out.getDoubles(kOfxImageEffectPropRegionOfDefinition);
    return OfxRectD{r[0], r[1], r[2], r[3]};
}

OfxRangeD Instance::timeDomain() {
    const OfxRangeD range = effect_->host()->options.frameRange;
    PropertySet out("time domain results");
    out.addDouble(kOfxImageEffectPropFrameRange, {range.min, range.max}, 2);
    const OfxStatus status = call(kOfxImageEffectActionGetTimeDomain, nullptr, &out);
    if (!succeeded(status)) {
        throw ActionError(kOfxImageEffectActionGetTimeDomain, status);
    }
    if (status == kOfxStatReplyDefault) {
        return range;
    }
    const auto& r = out.getDoubles(kOfxImageEffectPropFrameRange);
    return OfxRangeD{r[0], r[1]};
}

OfxRectI Instance::projectWindow(OfxPointD renderScale) const {
    const double par = effect_->props.getDouble(kOfxImageEffectPropProjectPixelAspectRatio);
    const auto& offset = effect_->props.getDoubles(kOfxImageEffectPropProjectOffset);
    const auto& extent = effect_->props.getDoubles(kOfxImageEffectPropProjectExtent);
    return OfxRectI{int(std::floor(offset[0] * renderScale.x / par)),
                    int(std::floor(offset[1] * renderScale.y)),
                    int(std::ceil(extent[0] * renderScale.x / par)),
                    int(std::ceil(extent[1] * renderScale.y))};
}

Image Instance::render(double time, OfxPointD renderScale, std::optional<OfxRectI> window) {
    regionOfDefinition(time, renderScale);
    const OfxRectI w = window.value_or(projectWindow(renderScale));
    Clip& output = clip(kOfxImageEffectOutputClipName);
    const BitDepth depth = output.props.getString(kOfxImageEffectPropPixelDepth) == kOfxBitDepthByte
                               ? BitDepth::Byte
                               : BitDepth::Float;
    Image image(w, depth);

    PropertySet sequence("sequence render arguments");
    sequence.addDouble(kOfxImageEffectPropFrameRange, {time, time}, 2, host);
    sequence.addDouble(kOfxImageEffectPropFrameStep, {1.0}, 1, host);
    sequence.addInt(kOfxPropIsInteractive, {0}, 1, host);
    addScale(sequence, renderScale);
    addRenderStatus(sequence);

    PropertySet in("render arguments");
    in.addDouble(kOfxPropTime, {time}, 1, host);
    in.addString(kOfxImageEffectPropFieldToRender, {kOfxImageFieldNone}, 1, host);
    in.addInt(kOfxImageEffectPropRenderWindow, {w.x1, w.y1, w.x2, w.y2}, 4, host);
    addScale(in, renderScale);
    addRenderStatus(in);

    // An identity answer names the clip whose image stands for the frame.
    PropertySet identityIn("is identity arguments");
    identityIn.addDouble(kOfxPropTime, {time}, 1, host);
    identityIn.addString(kOfxImageEffectPropFieldToRender, {kOfxImageFieldNone}, 1, host);
    identityIn.addInt(kOfxImageEffectPropRenderWindow, {w.x1, w.y1, w.x2, w.y2}, 4, host);
    addScale(identityIn, renderScale);
    PropertySet identityOut("is identity results");
    identityOut.addString(kOfxPropName, {""});
    identityOut.addDouble(kOfxPropTime, {time});
    const OfxStatus identity = call(kOfxImageEffectActionIsIdentity, &identityIn, &identityOut);
    if (!succeeded(identity)) {
        throw ActionError(kOfxImageEffectActionIsIdentity, identity);
    }
    if (identity == kOfxStatOK && !identityOut.getString(kOfxPropName).empty()) {
        const Clip& from = clip(identityOut.getString(kOfxPropName));
        if (from.input) {
            const Image in = from.input->scaled(renderScale).converted(depth);
            for (int y = w.y1; y < w.y2; ++y) {
                for (int x = w.x1; x < w.x2; ++x) {
                    if (in.contains(x, y)) {
                        image.setPixel(x, y, in.pixel(x, y));
                    }
                }
            }
        }
        return image;
    }

    const OfxStatus begin = call(kOfxImageEffectActionBeginSequenceRender, &sequence, nullptr);
    if (!succeeded(begin)) {
        throw ActionError(kOfxImageEffectActionBeginSequenceRender, begin);
    }
    effect_->beginFrame(time, &image, renderScale);
    const OfxStatus status = call(kOfxImageEffectActionRender, &in, nullptr);
    effect_->endFrame(&image);
    if (!effect_->rendering() && effect_->heldImageCount() > 0) {
        effect_->addFault("images still held after rendering frame " + std::to_string(time));
    }
    const OfxStatus end = call(kOfxImageEffectActionEndSequenceRender, &sequence, nullptr);
    if (!succeeded(status)) {
        throw ActionError(kOfxImageEffectActionRender, status);
    }
    if (!succeeded(end)) {
        throw ActionError(kOfxImageEffectActionEndSequenceRender, end);
    }
    return image;
}

std::optional<Message> Instance::persistentMessage() const {
    return effect_->persistentMessage();
}

std::vector<ChangeRecord> Instance::changes() const {
    return effect_->changes();
}

void Instance::clearChanges() {
    effect_->clearChanges();
}

int Instance::heldImageCount() const {
    return effect_->heldImageCount();
}

std::vector<std::string> Instance::faults() const {
    return effect_->faults();
}

} // namespace ofxtest
