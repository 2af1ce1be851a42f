#include "TestHost.h"

#include "../../plugin/TextSizeCache.h"

#include "ofxImageEffect.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ofxtest;

namespace {

void expectRect(const OfxRectD& r, double x1, double y1, double x2, double y2) {
    EXPECT_DOUBLE_EQ(r.x1, x1);
    EXPECT_DOUBLE_EQ(r.y1, y1);
    EXPECT_DOUBLE_EQ(r.x2, x2);
    EXPECT_DOUBLE_EQ(r.y2, y2);
}

class RegionOfDefinition : public ::testing::Test {
protected:
    void SetUp() override { instance.emplace(host.createInstance(kOfxImageEffectContextGeneral)); }
    void TearDown() override { instance.reset(); }

    TestHost host{PARVELIN_BUNDLE};
    std::optional<Instance> instance;
};

TEST_F(RegionOfDefinition, TextRectanglePaddedByFourAndUnitedWithTheSource) {
    // A fixed 200 x 100 bubble whose rectangle is (100, 50, 300, 150).
    instance->setParam("bubbleSizing", 1);
    instance->setParam("bubbleSize", {200, 100});
    instance->setParam("position", {96, 154});
    expectRect(instance->regionOfDefinition(0.0), 96, 46, 304, 154);
    // The render scale plays no part.
    expectRect(instance->regionOfDefinition(0.0, {0.5, 0.5}), 96, 46, 304, 154);

    instance->setSourceImage(Image::filled({0, 0, 1920, 1080}, {0, 0, 0, 1}));
    expectRect(instance->regionOfDefinition(0.0), 0, 0, 1920, 1080);
    instance->setParam("position", {1800, 1100});
    expectRect(instance->regionOfDefinition(0.0), 0, 0, 2008, 1100);

    instance->disconnect();
    expectRect(instance->regionOfDefinition(0.0), 1800, 992, 2008, 1100);
}

TEST_F(RegionOfDefinition, EmptyMessageGivesTheBarePadding) {
    instance->setParam("textMessage", "");
    expectRect(instance->regionOfDefinition(0.0), -4, -4, 4, 4);
    instance->setSourceImage(Image::filled({10, 20, 30, 40}, {0, 0, 0, 1}));
    expectRect(instance->regionOfDefinition(0.0), -4, -4, 30, 40);
}

TEST_F(RegionOfDefinition, MeasuredTextGrowsWithTheFontSize) {
    const OfxRectD small = instance->regionOfDefinition(0.0);
    instance->setParam("fontSize", 96.0);
    const OfxRectD large = instance->regionOfDefinition(0.0);
    // Top-left justification keeps the left and top edges at the anchor.
    EXPECT_DOUBLE_EQ(large.x1, small.x1);
    EXPECT_DOUBLE_EQ(large.y2, small.y2);
    EXPECT_GT(large.x2 - large.x1, 1.5 * (small.x2 - small.x1) - 40);
    EXPECT_LT(large.y1, small.y1);
}

TEST(TextSizeCache, KeepsTheTruncatedSidesOfTheLastRectangle) {
    TextSizeCache cache;
    EXPECT_EQ(cache.load().width, 0);
    EXPECT_EQ(cache.load().height, 0);
    cache.store({100, 50, 300, 150});
    EXPECT_EQ(cache.load().width, 200);
    EXPECT_EQ(cache.load().height, 100);
    cache.store({100.0, 50.0, 300.9, 150.7});
    EXPECT_EQ(cache.load().width, 200);
    EXPECT_EQ(cache.load().height, 100);
    cache.store({0, 0, 0, 0});
    EXPECT_EQ(cache.load().width, 0);
}

} // namespace
