#include "Overlay.h"
#include "TestHost.h"

#include "ofxImageEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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

TEST_F(HostRoundTrip, ConcurrentFramesEachGetTheirOwnOutputImage) {
    instance.setParam("level", 0.0, 0.0);
    instance.setParam("level", 1.0, 16.0);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int frame = t; frame < 16; frame += 4) {
                const Image out = instance.render(frame, {1.0, 1.0}, OfxRectI{0, 0, 8, 8});
                wrong += out.pixel(7, 7)[0] == float(frame) / 16.0f ? 0 : 1;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(instance.heldImageCount(), 0);
}

TEST_F(HostRoundTrip, ConcurrentRendersOfTheSameTimeKeepTheirOwnWindows) {
    instance.setParam("level", 0.5);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const OfxRectI window{2 * t, 0, 2 * t + 2, 1};
            for (int i = 0; i < 20; ++i) {
                const Image out = instance.render(5.0, {1.0, 1.0}, window);
                for (int x = window.x1; x < window.x2; ++x) {
                    wrong += out.pixel(x, 0)[0] == 0.5f ? 0 : 1;
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(HostRoundTrip, SourceReachesThePluginInTheClipDepthAtTheRenderScale) {
    // An 8-bit Source whose red rises with x; the plug-in only takes float images.
    Image source(OfxRectI{0, 0, 8, 2}, BitDepth::Byte);
    for (int x = 0; x < 8; ++x) {
        source.setPixel(x, 0, {x / 7.0f, 0.0f, 0.0f, 1.0f});
        source.setPixel(x, 1, {x / 7.0f, 0.0f, 0.0f, 1.0f});
    }
    instance.setSourceImage(source);
    EXPECT_EQ(instance.clipProperties("Source").getString(kOfxImageEffectPropPixelDepth),
              kOfxBitDepthFloat);
    EXPECT_EQ(instance.clipProperties("Source").getString(kOfxImageClipPropUnmappedPixelDepth),
              kOfxBitDepthByte);
    const Image half = instance.render(0.0, {0.5, 0.5}, OfxRectI{0, 0, 4, 1});
    for (int x = 0; x < 4; ++x) {
        EXPECT_NEAR(half.pixel(x, 0)[1], (2 * x + 1) / 7.0f, 1.0f / 255) << x;
    }
    instance.disconnect();
    EXPECT_FLOAT_EQ(instance.render(0.0, {1.0, 1.0}, OfxRectI{0, 0, 1, 1}).pixel(0, 0)[1], 0.0f);
    EXPECT_EQ(instance.heldImageCount(), 0);
}

TEST_F(HostRoundTrip, OverlayEventsReachTheInteractAndItsParameterChangesTheEffect) {
    Overlay overlay(instance);
    EXPECT_EQ(overlay.properties().getStrings(kOfxInteractPropSlaveToParam),
              (std::vector<std::string>{"a"}));
    EXPECT_TRUE(overlay.draw());
    EXPECT_TRUE(overlay.penDown({42.7, 3.0}));
    EXPECT_FALSE(overlay.penUp({42.7, 3.0})); // left to the host
    EXPECT_EQ(overlay.redrawRequests(), 1);
    EXPECT_EQ(instance.getInt("a"), 42);
    EXPECT_EQ(instance.getInt("b"), 43);
}

TEST_F(HostRoundTrip, RegionOfDefinitionAndClipPreferencesComeFromThePlugin) {
    const OfxRectD rod = instance.regionOfDefinition(5.0);
    EXPECT_DOUBLE_EQ(rod.x2, 15.0);
    EXPECT_EQ(instance.clipPreferences().getInt(kOfxImageEffectFrameVarying), 1);
    EXPECT_EQ(instance.clipProperties("Output").getString(kOfxImageEffectPropPixelDepth),
              kOfxBitDepthFloat);
}

} // namespace
