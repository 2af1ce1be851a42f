#pragma once

// The plug-in's single factory: identity, describe, describeInContext and createInstance.

#include <OfxSupport.h>

// Reverse-domain identifier of the effect.
inline constexpr const char* kParvelinPluginIdentifier = "net.parvelin.Parvelin";
inline constexpr unsigned int kParvelinPluginVersionMajor = 1;
inline constexpr unsigned int kParvelinPluginVersionMinor = 0;

class ParvelinOFXPluginFactory : public OFX::PluginFactoryHelper<ParvelinOFXPluginFactory> {
public:
    ParvelinOFXPluginFactory(const std::string& id, unsigned int major, unsigned int minor)
        : OFX::PluginFactoryHelper<ParvelinOFXPluginFactory>(id, major, minor) {}

    void load() override {}
    // Lets go of the text engine's kept measures and layouts, and the fonts they hold.
    void unload() override;
    void describe(OFX::ImageEffectDescriptor& desc) override;
    void describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum context) override;
    OFX::ImageEffect* createInstance(OfxImageEffectHandle handle,
                                     OFX::ContextEnum context) override;
};
