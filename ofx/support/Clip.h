#pragma once

// A clip of an effect instance, fetched by name from the ImageEffect, which owns it.

#include "Image.h"
#include "PropertySet.h"

#include <ofxImageEffect.h>

#include <string>

namespace OFX {

class Clip {
public:
    Clip(const std::string& name, OfxImageClipHandle handle, OfxPropertySetHandle props)
        : _name(name), _handle(handle), _props(props) {}
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    const std::string& getName() const { return _name; }
    OfxImageClipHandle getHandle() const { return _handle; }
    PropertySet& getPropertySet() { return _props; }

    bool isConnected() const;
    double getPixelAspectRatio() const;
    OfxRangeD getFrameRange() const;
    OfxRectD getRegionOfDefinition(double t) const;
    // The image at a time, or null when the host has none; the caller deletes it.
    Image* fetchImage(double t);

private:
    std::string _name;
    OfxImageClipHandle _handle;
    PropertySet _props;
};

} // namespace OFX
