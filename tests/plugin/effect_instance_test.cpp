#include "TestHost.h"

#include "ofxImageEffect.h"

#include <gtest/gtest.h>

#include <string>

using namespace ofxtest;

namespace {

const std::string kOutputPAR = std::string(kOfxImageClipPropPARPrefix) + "Output";

TEST(EffectInstance, ClipPreferencesWithoutMultiplePixelAspectRatios) {
    HostOptions options;
    options.pixelAspectRatio = 2.0;
    TestHost host(PARVELIN_BUNDLE, options);
    Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
    const PropertySet out = instance.clipPreferences();
    EXPECT_FALSE(out.has(kOutputPAR));
    EXPECT_EQ(out.getInt(kOfxImageEffectFrameVarying), 1);
    EXPECT_EQ(out.getInt(kOfxImageClipPropContinuousSamples), 1);
}

TEST(EffectInstance, ClipPreferencesTakeTheProjectOrSourcePixelAspectRatio) {
    HostOptions options;
    options.supportsMultipleClipPARs = true;
    options.pixelAspectRatio = 2.0;
    TestHost host(PARVELIN_BUNDLE, options);
    Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
    PropertySet out = instance.clipPreferences();
    EXPECT_EQ(out.getDouble(kOutputPAR), 2.0);
    EXPECT_TRUE(out.pluginWrote(kOutputPAR));
    EXPECT_EQ(out.getInt(kOfxImageEffectFrameVarying), 1);
    EXPECT_EQ(out.getInt(kOfxImageClipPropContinuousSamples), 1);

    // A connected Source gives its own ratio, also when it is not the project's.
    instance.setSourceImage(Image::filled({0, 0, 64, 64}, {0, 0, 0, 1}));
    instance.setPixelAspectRatio(0.5);
    out = instance.clipPreferences();
    EXPECT_EQ(out.getDouble(kOutputPAR), 0.5);
    EXPECT_EQ(instance.clipProperties("Output").getDouble(kOfxImagePropPixelAspectRatio), 0.5);

    instance.disconnect();
    out = instance.clipPreferences();
    EXPECT_EQ(out.getDouble(kOutputPAR), 2.0);
}

TEST(EffectInstance, ClipPreferencesDeclareThePremultipliedOutputWhateverIsConnected) {
    // The host's default would be opaque without a connected input.
    struct Case {
        const char* context;
        bool sourceConnected;
    };
    const Case cases[] = {{kOfxImageEffectContextGenerator, false},
                          {kOfxImageEffectContextGeneral, false},
                          {kOfxImageEffectContextGeneral, true}};
    TestHost host(PARVELIN_BUNDLE);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.context) + (c.sourceConnected ? " with Source" : ""));
        Instance instance = host.createInstance(c.context);
        if (c.sourceConnected) {
            instance.setSourceImage(Image::filled({0, 0, 64, 64}, {0, 0, 0, 1}));
        }
        const PropertySet out = instance.clipPreferences();
        EXPECT_EQ(out.getString(kOfxImageEffectPropPreMultiplication), kOfxImagePreMultiplied);
        EXPECT_EQ(instance.clipProperties("Output").getString(kOfxImageEffectPropPreMultiplication),
                  kOfxImagePreMultiplied);
    }
}

TEST(EffectInstance, TimeDomainIsTheWholeTimeLine) {
    HostOptions options;
    options.frameRange = {10.0, 250.0};
    TestHost host(PARVELIN_BUNDLE, options);
    Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
    const OfxRangeD range = instance.timeDomain();
    EXPECT_EQ(range.min, 10.0);
    EXPECT_EQ(range.max, 250.0);
}

TEST(EffectInstance, InstancesOfBothContextsFetchEveryClipAndParameter) {
    TestHost host(PARVELIN_BUNDLE);
    for (const char* context : {kOfxImageEffectContextGeneral, kOfxImageEffectContextGenerator}) {
        SCOPED_TRACE(context);
        Instance instance = host.createInstance(context);
        EXPECT_EQ(instance.paramNames().size(), 112u);
        EXPECT_TRUE(instance.faults().empty());
    }
}

} // namespace
