#pragma once

// Clip descriptor, handed out by ImageEffectDescriptor::defineClip.

#include "PropertySet.h"
#include "SupportEnums.h"

#include <string>

namespace OFX {

class ClipDescriptor {
public:
    ClipDescriptor(const std::string& name, OfxPropertySetHandle props)
        : _name(name), _props(props) {}
    ClipDescriptor(const ClipDescriptor&) = delete;
    ClipDescriptor& operator=(const ClipDescriptor&) = delete;

    const std::string& getName() const { return _name; }
    PropertySet& getPropertySet() { return _props; }

    // Appends to the supported components.
    void addSupportedComponent(PixelComponentEnum components);
    void setOptional(bool optional);
    void setSupportsTiles(bool supportsTiles);

private:
    std::string _name;
    PropertySet _props;
};

} // namespace OFX
