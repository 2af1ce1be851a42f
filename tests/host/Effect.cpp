#include "Effect.h"

#include "PropertyTables.h"

#include <cstdio>

namespace ofxtest {

ParamSet::ParamSet(Effect* owner) : props(paramSetProperties()), owner_(owner) {}

ParamSet* ParamSet::fromHandle(OfxParamSetHandle handle) {
    auto* set = reinterpret_cast<ParamSet*>(handle);
    return set != nullptr && set->magic_ == magicValue ? set : nullptr;
}

OfxParamSetHandle ParamSet::handle() const {
    return reinterpret_cast<OfxParamSetHandle>(const_cast<ParamSet*>(this));
}

Param* ParamSet::find(const std::string& name) const {
    for (const auto& p : params_) {
        if (p->name() == name) {
            return p.get();
        }
    }
    return nullptr;
}

Param& ParamSet::add(std::unique_ptr<Param> param) {
    params_.push_back(std::move(param));
    return *params_.back();
}

Clip::Clip(std::string name, PropertySet properties, Effect* owner)
    : props(std::move(properties)), name_(std::move(name)), owner_(owner) {}

Clip* Clip::fromHandle(OfxImageClipHandle handle) {
    auto* clip = reinterpret_cast<Clip*>(handle);
    return clip != nullptr && clip->magic_ == magicValue ? clip : nullptr;
}

OfxImageClipHandle Clip::handle() const {
    return reinterpret_cast<OfxImageClipHandle>(const_cast<Clip*>(this));
}

Effect::Effect(HostContext* host, PropertySet properties, bool instance)
    : props(std::move(properties)), params(this), host_(host), instance_(instance) {}

Effect::~Effect() {
    magic_ = 0;
}

Effect* Effect::fromHandle(const void* handle) {
    auto* effect = static_cast<Effect*>(const_cast<void*>(handle));
    return effect != nullptr && effect->magic_ == magicValue ? effect : nullptr;
}

OfxImageEffectHandle Effect::handle() const {
    return reinterpret_cast<OfxImageEffectHandle>(const_cast<Effect*>(this));
}

Clip* Effect::findClip(const std::string& name) const {
    for (const auto& c : clips) {
        if (c->name() == name) {
            return c.get();
        }
    }
    return nullptr;
}

void Effect::setPersistentMessage(const std::string& type, const std::string& id,
                                  const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    persistent_ = Message{this, "persistent", type, id, text};
}

void Effect::clearPersistentMessage() {
    std::lock_guard<std::mutex> lock(mutex_);
    persistent_.reset();
}

std::optional<Message> Effect::persistentMessage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return persistent_;
}

void Effect::beginFrame(double frameTime, Image* output, OfxPointD renderScale) {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.push_back({frameTime, output, renderScale, std::this_thread::get_id()});
    ++renderDepth_;
}

void Effect::endFrame(Image* output) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = frames_.begin(); it != frames_.end(); ++it) {
        if (it->output == output) {
            frames_.erase(it);
            --renderDepth_;
            return;
        }
    }
}

bool Effect::frameAt(double frameTime, Image** output, OfxPointD* renderScale) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Frame* found = nullptr;
    for (const Frame& f : frames_) {
        if (f.time == frameTime && (found == nullptr || f.thread == std::this_thread::get_id())) {
            found = &f;
        }
    }
    if (found == nullptr) {
        return false;
    }
    *output = found->output;
    *renderScale = found->renderScale;
    return true;
}

PropertySet* Effect::holdImage(std::unique_ptr<HeldImage> image) {
    std::lock_guard<std::mutex> lock(mutex_);
    PropertySet* props = &image->props;
    props->owner = image.get();
    held_[props] = std::move(image);
    return props;
}

bool Effect::releaseImage(PropertySet* props) {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_.erase(props) != 0;
}

int Effect::heldImageCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(held_.size());
}

OfxStatus Effect::callAction(const char* action, OfxPropertySetHandle in,
                             OfxPropertySetHandle out) {
    return host_->mainEntry(action, handle(), in, out);
}

OfxStatus Effect::reportParamChange(const Param& param, const char* reason) {
    for (const std::string& s : clipPreferenceSlaves) {
        if (s == param.name()) {
            clipPreferencesDirty = true;
        }
    }
    return reportChange(kOfxTypeParameter, param.name(), reason);
}

OfxStatus Effect::reportClipChange(const Clip& clip, const char* reason) {
    clipPreferencesDirty = true;
    return reportChange(kOfxTypeClip, clip.name(), reason);
}

OfxStatus Effect::reportChange(const std::string& type, const std::string& name,
                               const char* reason) {
    if (changeDepth_ >= maxChangeDepth) {
        addFault("change reports nested deeper than " + std::to_string(maxChangeDepth) + " at " +
                 name);
        return kOfxStatOK;
    }
    PropertySet in("instance changed arguments");
    in.addString(kOfxPropType, {type}, 1, Access::HostOnly);
    in.addString(kOfxPropName, {name}, 1, Access::HostOnly);
    in.addString(kOfxPropChangeReason, {reason}, 1, Access::HostOnly);
    in.addDouble(kOfxPropTime, {time.load()}, 1, Access::HostOnly);
    in.addDouble(kOfxImageEffectPropRenderScale, {1.0, 1.0}, 2, Access::HostOnly);

    const std::size_t index = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        changes_.push_back({type, name, reason, time.load(), kOfxStatOK, changeDepth_});
        return changes_.size() - 1;
    }();
    ++changeDepth_;
    const OfxStatus status = callAction(kOfxActionInstanceChanged, in.handle(), nullptr);
    --changeDepth_;
    std::lock_guard<std::mutex> lock(mutex_);
    changes_[index].status = status;
    return status;
}

void Effect::addFault(std::string fault) {
    std::fprintf(stderr, "test host: fault: %s\n", fault.c_str());
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(std::move(fault));
}

std::vector<std::string> Effect::faults() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_;
}

std::vector<ChangeRecord> Effect::changes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return changes_;
}

void Effect::clearChanges() {
    std::lock_guard<std::mutex> lock(mutex_);
    changes_.clear();
}

} // namespace ofxtest
