#pragma once

#include "PropertySet.h"

#include <string>
#include <vector>

namespace ofxtest {

class Effect;

// What describe-in-context declared for one context, copied for inspection.
struct ContextDescription {
    struct Clip {
        std::string name;
        PropertySet props;
    };
    struct Param {
        std::string name;
        std::string type;
        PropertySet props;
    };

    std::string context;
    PropertySet effect; // the context descriptor's properties
    PropertySet paramSet;
    std::vector<Clip> clips;   // in definition order
    std::vector<Param> params; // in definition order

    static ContextDescription of(const std::string& context, const Effect& descriptor);

    bool hasParam(const std::string& name) const;
    // They throw std::out_of_range for an unknown name.
    const Param& param(const std::string& name) const;
    const Clip& clip(const std::string& name) const;
    std::vector<std::string> paramNames() const;
    std::vector<std::string> pageChildren(const std::string& page) const;
};

} // namespace ofxtest
