#include "ContextDescription.h"

#include "Effect.h"

#include <stdexcept>

namespace ofxtest {

ContextDescription ContextDescription::of(const std::string& context, const Effect& descriptor) {
    ContextDescription d;
    d.context = context;
    d.effect = descriptor.props;
    d.paramSet = descriptor.params.props;
    for (const auto& c : descriptor.clips) {
        d.clips.push_back({c->name(), c->props});
    }
    for (const auto& p : descriptor.params.all()) {
        d.params.push_back({p->name(), p->type(), p->props});
    }
    return d;
}

bool ContextDescription::hasParam(const std::string& name) const {
    for (const Param& p : params) {
        if (p.name == name) {
            return true;
        }
    }
    return false;
}

const ContextDescription::Param& ContextDescription::param(const std::string& name) const {
    for (const Param& p : params) {
        if (p.name == name) {
            return p;
        }
    }
    throw std::out_of_range("no parameter " + name + " in context " + context);
}

const ContextDescription::Clip& ContextDescription::clip(const std::string& name) const {
    for (const Clip& c : clips) {
        if (c.name == name) {
            return c;
        }
    }
    throw std::out_of_range("no clip " + name + " in context " + context);
}

std::vector<std::string> ContextDescription::paramNames() const {
    std::vector<std::string> names;
    for (const Param& p : params) {
        names.push_back(p.name);
    }
    return names;
}

std::vector<std::string> ContextDescription::pageChildren(const std::string& page) const {
    return param(page).props.getStrings(kOfxParamPropPageChild);
}

} // namespace ofxtest
