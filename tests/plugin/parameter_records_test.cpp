#include "TestHost.h"

#include "ofxImageEffect.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ofxtest;

namespace {

double width(const OfxRectD& r) {
    return r.x2 - r.x1;
}
double height(const OfxRectD& r) {
    return r.y2 - r.y1;
}

// The records built from the parameters are seen through the measured rectangle.
class ParameterRecords : public ::testing::Test {
protected:
    void SetUp() override { instance.emplace(host.createInstance(kOfxImageEffectContextGeneral)); }
    void TearDown() override { instance.reset(); }
    OfxRectD rod(double time = 0.0) { return instance->regionOfDefinition(time); }

    TestHost host{PARVELIN_BUNDLE};
    std::optional<Instance> instance;
};

TEST_F(ParameterRecords, SideExpansionsCountOnlyWhenIndividual) {
    const OfxRectD uniform = rod();
    instance->setParam("topExpansion", 100);
    instance->setParam("leftExpansion", 60);
    EXPECT_DOUBLE_EQ(height(rod()), height(uniform));
    EXPECT_DOUBLE_EQ(width(rod()), width(uniform));

    instance->setParam("individualExpansion", true);
    EXPECT_DOUBLE_EQ(height(rod()), height(uniform) + 90);
    EXPECT_DOUBLE_EQ(width(rod()), width(uniform) + 50);

    // With the switch on, the uniform expansion no longer reaches the sides.
    instance->setParam("bubbleExpansion", 0);
    EXPECT_DOUBLE_EQ(height(rod()), height(uniform) + 90);
}

TEST_F(ParameterRecords, CornerRadiiCountOnlyWhenIndividual) {
    // A wavey tail on the bottom-left corner widens the bubble by 0.707 of that corner's radius
    // (20 gives 14, 30 gives 21).
    instance->setParam("enableTail", true);
    instance->setParam("tailSide", 0);
    instance->setParam("cornerRadius", 20);
    const OfxRectD uniform = rod();
    instance->setParam("bottomLeftRadius", 30);
    EXPECT_DOUBLE_EQ(width(rod()), width(uniform));
    instance->setParam("individualRounding", true);
    EXPECT_DOUBLE_EQ(width(rod()), width(uniform) - 14 + 21);
}

TEST_F(ParameterRecords, AnimatedValuesAreReadAtTheActionTime) {
    instance->setParam("fontSize", 20.0, 0.0);
    instance->setParam("fontSize", 80.0, 10.0);
    EXPECT_GT(height(rod(10.0)), height(rod(0.0)) + 40);
    EXPECT_GT(height(rod(5.0)), height(rod(0.0)));

    instance->setParam("textMessage", "a", 0.0);
    instance->setParam("textMessage", "a much longer message", 20.0);
    EXPECT_GT(width(rod(20.0)), 3 * width(rod(19.0)));
}

TEST_F(ParameterRecords, FixedSizingUsesTheBubbleSizeWhateverTheMessage) {
    instance->setParam("bubbleSizing", 1);
    instance->setParam("bubbleSize", {300, 120});
    EXPECT_DOUBLE_EQ(width(rod()), 308);
    EXPECT_DOUBLE_EQ(height(rod()), 128);
    instance->setParam("textMessage", "");
    EXPECT_DOUBLE_EQ(width(rod()), 308);
    // Centred both ways around the anchor moved by (4, -4).
    instance->setParam("horizontalJustify", 1);
    instance->setParam("verticalJustify", 1);
    instance->setParam("position", {500, 400});
    const OfxRectD r = rod();
    EXPECT_DOUBLE_EQ(r.x1, 504 - 150 - 4);
    EXPECT_DOUBLE_EQ(r.y2, 396 + 60 + 4);
}

} // namespace
