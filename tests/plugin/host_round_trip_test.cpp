#include "TestHost.h"

#include "ofxImageEffect.h"

#include <gtest/gtest.h>

using namespace ofxtest;

namespace {

class HostRoundTrip : public ::testing::Test {
protected:
    TestHost host{PARVELIN_FAULT_BUNDLE};
    Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
};

TEST_F(HostRoundTrip, AValueThePluginSetsReachesItsOwnChangedParam) {
    instance.setTime(7.0);
    instance.setParam("a", 10);
    EXPECT_EQ(instance.getInt("b"), 11);
    EXPECT_EQ(instance.getInt("c"), 12); // set in the plug-in's handling of its own change of b

    std::vector<std::string> order;
    for (const ChangeRecord& change : instance.changes()) {
        if (change.name != "lastChange") {
            order.push_back(change.name + " " + change.reason + " " + std::to_string(change.depth));
        }
        EXPECT_EQ(change.status, kOfxStatOK) << change.name;
        EXPECT_DOUBLE_EQ(change.time, 7.0);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"a OfxChangeUserEdited 0", "b OfxChangePluginEdited 1",
                                        "c OfxChangePluginEdited 2"}));
    EXPECT_EQ(instance.getString("lastChange"), "c plugin 7");
    EXPECT_TRUE(instance.faults().empty());
}

TEST_F(HostRoundTrip, RenderReadsAnimatedValuesAtTheFrameTime) {
    instance.setParam("level", 0.0, 0.0);
    instance.setParam("level", 1.0, 10.0);
    struct Frame {
        double time;
        float red;
    };
    for (const Frame& f :
         {Frame{0.0, 0.0f}, Frame{2.5, 0.25f}, Frame{10.0, 1.0f}, Frame{30.0, 1.0f}}) {
        const Image out = instance.render(f.time, {0.5, 0.5}, OfxRectI{0, 0, 4, 3});
        EXPECT_FLOAT_EQ(out.pixel(3, 2)[0], f.red) << f.time;
        EXPECT_FLOAT_EQ(out.pixel(0, 0)[3], 1.0f);
    }
    EXPECT_EQ(instance.heldImageCount(), 0);
    EXPECT_TRUE(instance.faults().empty());
}

TEST_F(HostRoundTrip, RegionOfDefinitionAndClipPreferencesComeFromThePlugin) {
    const OfxRectD rod = instance.regionOfDefinition(5.0);
    EXPECT_DOUBLE_EQ(rod.x2, 15.0);
    EXPECT_EQ(instance.clipPreferences().getInt(kOfxImageEffectFrameVarying), 1);
    EXPECT_EQ(instance.clipProperties("Output").getString(kOfxImageEffectPropPixelDepth),
              kOfxBitDepthFloat);
}

} // namespace
