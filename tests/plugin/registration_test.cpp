#include "TestHost.h"

#include "ofxImageEffect.h"

#include <gtest/gtest.h>

#include <string>

using namespace ofxtest;

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Registration, OneImageEffectPluginWithTheParvelinIdentityAndVersion) {
    TestHost host(PARVELIN_BUNDLE);
    EXPECT_EQ(host.pluginCount(), 1);
    const OfxPlugin& plugin = host.plugin();
    EXPECT_STREQ(plugin.pluginApi, kOfxImageEffectPluginApi);
    EXPECT_EQ(plugin.apiVersion, 1);
    EXPECT_TRUE(endsWith(plugin.pluginIdentifier, ".Parvelin")) << plugin.pluginIdentifier;
    EXPECT_EQ(plugin.pluginVersionMajor, 1u);
    EXPECT_EQ(plugin.pluginVersionMinor, 0u);
}

TEST(Registration, DescribeDeclaresTheEffect) {
    TestHost host(PARVELIN_BUNDLE);
    const PropertySet& d = host.effectDescriptor();
    EXPECT_EQ(d.getString(kOfxPropLabel), "Parvelin");
    EXPECT_EQ(d.getString(kOfxImageEffectPluginPropGrouping), "Draw");
    EXPECT_EQ(d.getString(kOfxPropPluginDescription), "Text drawing node plugin");
    EXPECT_EQ(
        d.getStrings(kOfxImageEffectPropSupportedContexts),
        (std::vector<std::string>{kOfxImageEffectContextGeneral, kOfxImageEffectContextGenerator}));
    EXPECT_EQ(d.getStrings(kOfxImageEffectPropSupportedPixelDepths),
              (std::vector<std::string>{kOfxBitDepthFloat}));
    EXPECT_EQ(d.getInt(kOfxImageEffectPropSupportsMultiResolution), 1);
    EXPECT_EQ(d.getInt(kOfxImageEffectPropSupportsMultipleClipDepths), 1);
    EXPECT_EQ(d.getInt(kOfxImageEffectPropSupportsTiles), 0);
    EXPECT_EQ(d.getString(kOfxImageEffectPluginRenderThreadSafety), kOfxImageEffectRenderFullySafe);
    EXPECT_NE(d.getPointer(kOfxImageEffectPluginPropOverlayInteractV1), nullptr);
}

TEST(Registration, MultipleClipPixelAspectRatiosOnlyOnAHostThatSupportsThem) {
    for (bool supported : {false, true}) {
        HostOptions options;
        options.supportsMultipleClipPARs = supported;
        TestHost host(PARVELIN_BUNDLE, options);
        const PropertySet& d = host.effectDescriptor();
        EXPECT_EQ(d.getInt(kOfxImageEffectPropSupportsMultipleClipPARs), supported ? 1 : 0);
        EXPECT_EQ(d.pluginWrote(kOfxImageEffectPropSupportsMultipleClipPARs), supported);
    }
}

TEST(Registration, EachContextIsDescribedOnceWithTheSameClips) {
    TestHost host(PARVELIN_BUNDLE);
    const ContextDescription& general = host.describeInContext(kOfxImageEffectContextGeneral);
    const ContextDescription& generator = host.describeInContext(kOfxImageEffectContextGenerator);
    host.describeInContext(kOfxImageEffectContextGeneral);
    EXPECT_EQ(host.describeInContextCount(kOfxImageEffectContextGeneral), 1);
    for (const ContextDescription* d : {&general, &generator}) {
        ASSERT_EQ(d->clips.size(), 2u) << d->context;
        EXPECT_EQ(d->clips[0].name, "Source");
        EXPECT_EQ(d->clips[0].props.getInt(kOfxImageClipPropOptional), 1);
        EXPECT_EQ(d->clips[1].name, "Output");
        EXPECT_EQ(d->clips[1].props.getInt(kOfxImageClipPropOptional), 0);
        EXPECT_EQ(d->clips[1].props.getInt(kOfxImageEffectPropSupportsTiles), 0);
        for (const auto& clip : d->clips) {
            EXPECT_EQ(clip.props.getStrings(kOfxImageEffectPropSupportedComponents),
                      (std::vector<std::string>{kOfxImageComponentRGBA}));
        }
        EXPECT_EQ(d->paramNames(), general.paramNames());
    }
    EXPECT_EQ(statusOf([&] { host.describeInContext(kOfxImageEffectContextFilter); }),
              kOfxStatErrUnsupported);
    EXPECT_TRUE(host.faults().empty()); // names of parents, page children and slaves resolve
}

} // namespace
