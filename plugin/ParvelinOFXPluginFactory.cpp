#include "ParvelinOFXPluginFactory.h"

#include "ModuleValues.h"
#include "MyPositionOverlayDescriptor.h"

#include <draw-measure.h>
#include <misc-bundle.h>
#include <misc-fontconfig.h>
#include <scratch-buffers.h>

#include "ParameterDefinitions.h"
#include "ParvelinOFXPlugin.h"

namespace {
ParvelinOFXPluginFactory gFactory(kParvelinPluginIdentifier, kParvelinPluginVersionMajor,
                                  kParvelinPluginVersionMinor);

struct Registration {
    Registration() { OFX::PluginFactories::plugIDs().push_back(&gFactory); }
} gRegistration;
} // namespace

void OFX::Plugin::getPluginIDs(OFX::PluginFactoryArray&) {}

void ParvelinOFXPluginFactory::unload() {
    forgetTextMeasures();
    ScratchPool::shared().releaseIdle();
}

void ParvelinOFXPluginFactory::describe(OFX::ImageEffectDescriptor& desc) {
    desc.setLabel("Parvelin");
    desc.setPluginGrouping("Draw");
    desc.setPluginDescription("Text drawing node plugin");
    desc.addSupportedContext(OFX::eContextGeneral);
    desc.addSupportedContext(OFX::eContextGenerator);
    desc.addSupportedBitDepth(OFX::eBitDepthFloat);
    desc.setSupportsMultiResolution(true);
    desc.setSupportsMultipleClipDepths(true);
    desc.setSupportsTiles(false);
    desc.setRenderThreadSafety(OFX::eRenderFullySafe);
    desc.setOverlayInteractDescriptor(new MyPositionOverlayDescriptor);
    if (OFX::getImageEffectHostDescription()->supportsMultipleClipPARs)
        desc.setSupportsMultipleClipPARs(true);
}

void ParvelinOFXPluginFactory::describeInContext(OFX::ImageEffectDescriptor& desc,
                                                 OFX::ContextEnum) {
    bundleRoot =
        getFormattedOFXPath(desc.getPropertySet().propGetString(kOfxPluginPropFilePath, false));
    pluginConfig = getConfigJson(bundleRoot);
    fontsConfText = fcFileAsStr(bundleRoot);
    setFCSettings(bundleRoot, fontsConfText, "", pluginConfig);

    OFX::ClipDescriptor* source = desc.defineClip(kOfxImageEffectSimpleSourceClipName);
    source->addSupportedComponent(OFX::ePixelComponentRGBA);
    source->setOptional(true);

    OFX::ClipDescriptor* output = desc.defineClip(kOfxImageEffectOutputClipName);
    output->addSupportedComponent(OFX::ePixelComponentRGBA);
    output->setSupportsTiles(false);

    // The page "Controls" and every parameter, in page order.
    defineParameters(desc);
}

OFX::ImageEffect* ParvelinOFXPluginFactory::createInstance(OfxImageEffectHandle handle,
                                                           OFX::ContextEnum) {
    return new ParvelinOFXPlugin(handle);
}
