#pragma once

// An instance created the way a host opens a saved project: the parameters hold their saved
// values (those of another instance, with some replaced) before the plug-in constructs it.

#include "TestHost.h"

#include "ofxImageEffect.h"

#include <map>
#include <memory>
#include <string>

inline ofxtest::Instance reopenWithValues(const ofxtest::Instance& like,
                                          const std::map<std::string, ofxtest::ParamValue>& saved) {
    using namespace ofxtest;
    const Effect* original = Effect::fromHandle(like.handle());
    auto effect = std::make_unique<Effect>(original->host(), original->props, true);
    effect->clipPreferenceSlaves = original->clipPreferenceSlaves;
    effect->time = original->time.load();
    for (const auto& clip : original->clips) {
        effect->clips.push_back(std::make_unique<Clip>(clip->name(), clip->props, effect.get()));
    }
    for (const auto& p : original->params.all()) {
        Param& copy = effect->params.add(
            std::make_unique<Param>(p->name(), p->type(), p->props, effect.get(), true));
        const auto value = saved.find(p->name());
        if (value != saved.end()) {
            copy.setValue(value->second, effect->time.load());
        } else if (p->kind().count > 0) {
            copy.setValue(p->valueAt(effect->time.load()), effect->time.load());
        }
    }
    effect->params.props = original->params.props;
    const OfxStatus status = effect->callAction(kOfxActionCreateInstance, nullptr, nullptr);
    if (status != kOfxStatOK && status != kOfxStatReplyDefault) {
        throw ActionError(kOfxActionCreateInstance, status);
    }
    Instance instance(std::move(effect));
    instance.clipPreferences();
    return instance;
}
