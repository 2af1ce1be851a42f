#include "ParvelinOFXPluginFactory.h"

#include "ModuleValues.h"
#include "MyPositionOverlayDescriptor.h"

#include <misc-bundle.h>
#include <misc-fontconfig.h>

// Until the effect instance and the parameter definitions are in the tree, the factory still
// builds: without them the effect has only its clips and refuses to create instances.
#if __has_include("ParvelinOFXPlugin.h")
#include "ParvelinOFXPlugin.h"
#define PARVELIN_HAS_EFFECT_INSTANCE 1
#endif
#if __has_include("ParameterDefinitions.h")
#include "ParameterDefinitions.h"
#define PARVELIN_HAS_PARAMETER_DEFINITIONS 1
#endif

namespace {
ParvelinOFXPluginFactory gFactory(kParvelinPluginIdentifier, kParvelinPluginVersionMajor,
                                  kParvelinPluginVersionMinor);

struct Registration {
    Registration() { OFX::PluginFactories::plugIDs().push_back(&gFactory); }
} gRegistration;
} // namespace

void OFX::Plugin::getPluginIDs(OFX::PluginFactoryArray&) {}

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

#ifdef PARVELIN_HAS_PARAMETER_DEFINITIONS
    // The page "Controls" and every parameter, in page order.
    defineParameters(desc);
#endif
}

OFX::ImageEffect* ParvelinOFXPluginFactory::createInstance(OfxImageEffectHandle handle,
                                                           OFX::ContextEnum) {
#ifdef PARVELIN_HAS_EFFECT_INSTANCE
    return new ParvelinOFXPlugin(handle);
#else
    (void)handle;
    throw OFX::Exception::Suite(kOfxStatErrUnsupported);
#endif
}
