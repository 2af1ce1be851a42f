// Values a host hands over outside the declared ranges (hosts need not clamp, and the test host
// does not): the records take them clamped to the range, or the default when not finite.
#include "ReopenedInstance.h"
#include "TestHost.h"

#include "ofxImageEffect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace ofxtest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct HostileCase {
    const char* name;
    std::vector<std::pair<std::string, ParamValue>> values; // set in this order
    bool bubbleShown;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<HostileCase>& hostileCases() {
    static const std::vector<HostileCase> cases = {
        {"TypingSpeedFarBelowZero",
         {{"humanizeDuration", 50}, {"humanizeTypingSpeed", -1e9}, {"enableHumanize", true}},
         true},
        {"TypingDurationAtIntMaxAndSpeedFarAboveOne",
         {{"humanizeTypingSpeed", 1e9}, {"humanizeDuration", INT_MAX}, {"enableHumanize", true}},
         false}, // 100000 frames: nothing typed yet
        {"BrightnessNotANumber", {{"brightnessRGB", {kNaN, 2.0, 1.0}}}, true},
        {"BrightnessInfinite", {{"brightnessRGB", {kInf, kInf, -kInf}}}, true},
        {"TriangleTailScaleNotANumber",
         {{"enableTail", true}, {"tailStyle", 0}, {"tailYScale", kNaN}, {"tailXScale", kNaN}},
         true},
        {"WaveyTailScaleInfinite",
         {{"enableTail", true}, {"tailSide", 3}, {"tailYScale", kInf}, {"tailXScale", -kInf}},
         true},
        {"ShadowDirectionAndDistanceNotANumber",
         {{"enableDropShadow", true},
          {"dropShadowDirection", kNaN},
          {"dropShadowDistance", kNaN},
          {"dropShadowSoftness", kInf}},
         true},
        {"ShadowDistanceHuge", {{"enableDropShadow", true}, {"dropShadowDistance", 1e300}}, true},
        {"ShadowColourAboveOne",
         {{"enableDropShadow", true}, {"dropShadowColor", {2.0, 2.0, 2.0, 2.0}}},
         true},
        {"ShadowColourBelowZero",
         {{"enableDropShadow", true}, {"dropShadowColor", {-1.0, -1.0, -1.0, -1.0}}},
         true},
        {"ShadowColourMixed",
         {{"enableDropShadow", true}, {"dropShadowColor", {3.0, -2.0, 0.5, 1.5}}},
         true},
        {"LetterSpaceHuge", {{"letterSpace", 1e12}}, false},
        {"LetterSpaceHugeNegative", {{"letterSpace", -1e12}}, true},
        {"LineSpacingHuge", {{"textMessage", "Hello\nworld"}, {"lineSpacing", 1e12}}, false},
        {"LineSpacingHugeNegative",
         {{"textMessage", "Hello\nworld"}, {"lineSpacing", -1e12}},
         false}, // lines overlapping by 10000 pixels leave no height
        {"CornerRadiusAtIntMin", {{"cornerRadius", INT_MIN}}, true},
        {"CornerRadiiAtIntMax",
         {{"individualRounding", true}, {"topLeftRadius", INT_MAX}, {"bottomLeftRadius", INT_MAX}},
         true},
        {"ExpansionAtIntMax", {{"bubbleExpansion", INT_MAX}}, true},
        {"SideExpansionsAtIntMinAndMax",
         {{"individualExpansion", true}, {"leftExpansion", INT_MIN}, {"rightExpansion", INT_MAX}},
         true},
        {"BorderAtIntMax", {{"borderWidth", INT_MAX}}, true},
        {"CircleWithExpansionAndBorderAtIntMax",
         {{"bubbleShape", 1}, {"bubbleExpansion", INT_MAX}, {"borderWidth", INT_MAX}},
         true},
        {"ColoursNotANumber",
         {{"bubbleBGColor", {kNaN, kNaN, kNaN, kNaN}},
          {"color", {kInf, kNaN, -kInf, kNaN}},
          {"borderWidth", 4},
          {"borderColor", {kNaN, 0.0, 0.0, kInf}}},
         true},
        {"GradientPositionsNotANumber",
         {{"enableGradient", true},
          {"gradientType", 1},
          {"startXPosition", kNaN},
          {"endYPosition", kInf},
          {"gradColorMidpoint", kNaN},
          {"enableTextGradient", true},
          {"textStartXPosition", -kInf},
          {"textGradColorMidpoint", kInf}},
         true},
        {"CursorValuesOutside",
         {{"enableTextCursor", true},
          {"cursorOffset", INT_MIN},
          {"cursorBlinkRate", INT_MAX},
          {"cursorWidth", INT_MAX},
          {"cursorPositionOffset", {double(INT_MAX), double(INT_MIN)}}},
         true},
        {"PositionAtIntMin",
         {{"position", {double(INT_MIN), double(INT_MIN)}}},
         false}, // off frame
    };
    return cases;
}

bool finitePixel(const Rgba& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3]);
}

bool premultipliedPixel(const Rgba& p) {
    const float slack = 1e-5f;
    return p[3] >= -slack && p[3] <= 1 + slack && p[0] >= -slack && p[0] <= p[3] + slack &&
           p[1] >= -slack && p[1] <= p[3] + slack && p[2] >= -slack && p[2] <= p[3] + slack;
}

// The white bubble (or its red border): opaque and not the black text.
bool bubbleInk(const Rgba& p) {
    return p[3] > 0.5f && p[0] > 0.5f;
}

class OutOfRangeValues : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        instance.emplace(host.createInstance(kOfxImageEffectContextGeneral));
        instance->setParam("bubbleExpansion", 20);
        instance->setParam("fontSize", 40.0);
        instance->setParam("textMessage", "Hello world");
    }
    void TearDown() override { instance.reset(); }

    TestHost host{PARVELIN_BUNDLE};
    std::optional<Instance> instance;
};

TEST_P(OutOfRangeValues, RenderCompletesWithFinitePixels) {
    for (const auto& [name, value] : GetParam().values) {
        instance->setParam(name, value);
    }
    instance->regionOfDefinition(60.0);
    const Image out = instance->render(60.0);
    int nonFinite = 0, bubble = 0, notPremultiplied = 0;
    for (int y = out.bounds().y1; y < out.bounds().y2; ++y) {
        for (int x = out.bounds().x1; x < out.bounds().x2; ++x) {
            const Rgba p = out.pixel(x, y);
            nonFinite += finitePixel(p) ? 0 : 1;
            bubble += bubbleInk(p) ? 1 : 0;
            notPremultiplied += premultipliedPixel(p) ? 0 : 1;
        }
    }
    EXPECT_EQ(nonFinite, 0);
    // Components from 0 to alpha, alpha from 0 to 1.
    EXPECT_EQ(notPremultiplied, 0);
    // Nor does the plug-in pass such values on to other parameters.
    EXPECT_TRUE(instance->faults().empty());
    if (GetParam().bubbleShown) {
        EXPECT_GT(bubble, 1000);
    }
}

// A project opened with such typing values builds its table in the constructor.
TEST(OutOfRangeTypingValues, ProjectOpenedWithThemBuildsABoundedTable) {
    TestHost host{PARVELIN_BUNDLE};
    Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
    instance.setParam("textMessage", "Hello world");
    Instance reopened = reopenWithValues(
        instance,
        {{"enableHumanize", true}, {"humanizeDuration", INT_MAX}, {"humanizeTypingSpeed", 1e9}});
    const Image out = reopened.render(60.0);
    EXPECT_FALSE(out.empty());
}

long inkedPixels(const Image& image) {
    long inked = 0;
    for (int y = image.bounds().y1; y < image.bounds().y2; ++y) {
        for (int x = image.bounds().x1; x < image.bounds().x2; ++x) {
            inked += image.pixel(x, y)[3] > 0.0f ? 1 : 0;
        }
    }
    return inked;
}

// Attribute sizes far beyond the font-size range draw as the largest size does, without a
// message from Pango, whatever the process drew before: first in the process, again in the
// same instance, in a second instance and after other frames. Each case is the first to use
// its size in the process.
TEST(OutOfRangeAttributeSizes, EveryRenderOfAFrameIsThatOfTheLargestSize) {
    const struct {
        const char* attrList;
        const char* largest;
    } cases[] = {
        {"0 -1 size 2147483647", "0 -1 size 7680000"},
        {"0 4 scale 1e30\n5 6 absolute-size 2147483647",
         "0 4 scale 6.5535\n5 6 absolute-size 10240000"},
        {"0 4 size -2147483648\n5 7 font-desc \"DejaVu Sans 999999px\"",
         "0 4 size 768\n5 7 font-desc \"DejaVu Sans 10000px\""},
    };
    TestHost host{PARVELIN_BUNDLE};
    const auto setUp = [](Instance& instance, const char* attrList) {
        instance.setParam("textMessage", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80 ok");
        instance.setParam("attrList", attrList);
        instance.setParam("disableBubble", true);
        instance.setParam("enableDropShadow", true);
        instance.setParam("dropShadowSoftness", 100.0);
        // The right end of the text, which shows at every one of these sizes.
        instance.setParam("position", {1800.0, 540.0});
        instance.setParam("horizontalJustify", 2);
        instance.setParam("verticalJustify", 1);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrList);
        testing::internal::CaptureStderr();
        Instance first = host.createInstance(kOfxImageEffectContextGeneral);
        setUp(first, c.attrList);
        const Image frame = first.render(0.0);
        const Image again = first.render(0.0);
        Instance second = host.createInstance(kOfxImageEffectContextGeneral);
        setUp(second, c.attrList);
        const Image inSecond = second.render(0.0);
        first.setParam("textMessage", "Hello");
        first.setParam("attrList", "0 5 size 20480");
        first.render(0.0);
        first.setParam("attrList", "");
        first.render(0.0);
        setUp(first, c.attrList);
        const Image afterOthers = first.render(0.0);
        setUp(second, c.largest);
        const Image largest = second.render(0.0);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.find("Pango"), std::string::npos) << printed;
        EXPECT_GT(inkedPixels(largest), 10000);
        EXPECT_TRUE(frame.sameBytes(largest));
        EXPECT_TRUE(again.sameBytes(largest));
        EXPECT_TRUE(inSecond.sameBytes(largest));
        EXPECT_TRUE(afterOthers.sameBytes(largest));
    }
}

INSTANTIATE_TEST_SUITE_P(HostValues, OutOfRangeValues, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
