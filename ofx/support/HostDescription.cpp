#include "HostDescription.h"

#include "HostSuites.h"
#include "PropertySet.h"

namespace OFX {

namespace {
ImageEffectHostDescription gDescription;
}

ImageEffectHostDescription* getImageEffectHostDescription() {
    return &gDescription;
}

void Private::loadHostDescription() {
    gDescription = ImageEffectHostDescription();
    if (!gSuites.host || !gSuites.property)
        return;
    PropertySet props(gSuites.host->host);
    gDescription.hostName = props.propGetString(kOfxPropName, false);
    gDescription.supportsMultipleClipPARs =
        props.propGetInt(kOfxImageEffectPropSupportsMultipleClipPARs, false) != 0;
}

} // namespace OFX
