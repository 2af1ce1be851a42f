#pragma once

// What the host says about itself, read once when the plug-in is loaded.

#include <string>

namespace OFX {

struct ImageEffectHostDescription {
    std::string hostName;
    bool supportsMultipleClipPARs = false;
};

// Never null; empty until the load action has run.
ImageEffectHostDescription* getImageEffectHostDescription();

namespace Private {
// Reads the host's property set into the description.
void loadHostDescription();
} // namespace Private

} // namespace OFX
