#include "PinnedFontBundle.h"
#include "PluginTestBundle.h"
#include "ReopenedInstance.h"
#include "TestHost.h"

#include "ofxImageEffect.h"
#include "ofxMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

using namespace ofxtest;

namespace {

const Rgba kSourceColour = {0.2f, 0.4f, 0.6f, 1.0f};

struct Box {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // x2, y2 exclusive; empty when nothing matched
    bool empty() const { return x2 <= x1 || y2 <= y1; }
};

// Bounding box of the pixels the predicate accepts.
template <class Pred> Box boxOf(const Image& image, Pred pred) {
    Box box{image.bounds().x2, image.bounds().y2, image.bounds().x1, image.bounds().y1};
    for (int y = image.bounds().y1; y < image.bounds().y2; ++y) {
        for (int x = image.bounds().x1; x < image.bounds().x2; ++x) {
            if (pred(image.pixel(x, y))) {
                box.x1 = std::min(box.x1, x);
                box.y1 = std::min(box.y1, y);
                box.x2 = std::max(box.x2, x + 1);
                box.y2 = std::max(box.y2, y + 1);
            }
        }
    }
    return box;
}

bool inked(const Rgba& p) {
    return p[3] > 0.0f;
}
// Text is black over the white bubble or the blue-ish Source.
bool dark(const Rgba& p) {
    return p[3] > 0.5f && p[0] < 0.1f && p[1] < 0.1f;
}

void expectPixel(const Image& image, int x, int y, const Rgba& expected) {
    const Rgba p = image.pixel(x, y);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(p[k], expected[k], 1e-5) << "pixel (" << x << ", " << y << ") component " << k;
    }
}

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        instance.emplace(host.createInstance(kOfxImageEffectContextGeneral));
        // Wide margins keep the first pixels inside the bubble free of text.
        instance->setParam("bubbleExpansion", 20);
        instance->setParam("fontSize", 40.0);
        instance->setParam("textMessage", "Hello world");
    }
    void TearDown() override { instance.reset(); }

    void connectSource() {
        instance->setSourceImage(Image::filled({0, 0, 1920, 1080}, kSourceColour));
    }
    // The text-message rectangle: the region of definition without its padding.
    Box textRect() {
        const OfxRectD r = instance->regionOfDefinition(0.0);
        return {int(r.x1 + 4), int(r.y1 + 4), int(r.x2 - 4), int(r.y2 - 4)};
    }

    // The same fonts whatever the machine has installed.
    PinnedFontBundle bundle;
    TestHost host{bundle.path()};
    std::optional<Instance> instance;
};

TEST_F(Render, SourceIsCopiedUnderTheBubbleAndTheText) {
    const Box rect = textRect();
    connectSource();
    const Image out = instance->render(0.0);
    expectPixel(out, 10, 10, kSourceColour);
    expectPixel(out, rect.x2 + 10, (rect.y1 + rect.y2) / 2, kSourceColour);
    // Inside the bubble's left margin: the bubble's white.
    expectPixel(out, rect.x1 + 8, (rect.y1 + rect.y2) / 2, {1, 1, 1, 1});
    const Box text = boxOf(out, dark);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text.x1, rect.x1);
    EXPECT_LE(text.x2, rect.x2);
    EXPECT_GE(text.y1, rect.y1);
    EXPECT_LE(text.y2, rect.y2);
    EXPECT_FALSE(instance->persistentMessage().has_value());
    EXPECT_EQ(instance->heldImageCount(), 0);
}

TEST_F(Render, WithoutSourceTheOutputIsTransparentOutsideTheBubble) {
    const Box rect = textRect();
    const Image out = instance->render(0.0);
    const Box ink = boxOf(out, inked);
    EXPECT_EQ(ink.x1, rect.x1);
    EXPECT_EQ(ink.x2, rect.x2);
    EXPECT_GE(ink.y1, rect.y1);
    EXPECT_LE(ink.y2, rect.y2);
    expectPixel(out, 10, 10, {0, 0, 0, 0});
}

TEST_F(Render, DisabledBubbleLeavesTheSourceAroundTheText) {
    const Box rect = textRect();
    connectSource();
    instance->setParam("disableBubble", true);
    const Image out = instance->render(0.0);
    expectPixel(out, rect.x1 + 8, (rect.y1 + rect.y2) / 2, kSourceColour);
    const Box text = boxOf(out, dark);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text.x1, rect.x1);
    EXPECT_LE(text.x2, rect.x2);
}

TEST_F(Render, DisabledTextLeavesOnlyTheBubble) {
    const Box rect = textRect();
    instance->setParam("disableText", true);
    const Image out = instance->render(0.0);
    EXPECT_TRUE(boxOf(out, dark).empty());
    expectPixel(out, (rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2, {1, 1, 1, 1});
}

TEST_F(Render, BrightnessScalesTheTextColourComponents) {
    instance->setParam("disableBubble", true);
    instance->setParam("color", {0.25, 0.25, 0.25, 1.0});
    const Image plain = instance->render(0.0);
    instance->setParam("brightnessRGB", {1.0, 2.0, 1.0});
    const Image bright = instance->render(0.0);

    int textPixels = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const Rgba a = plain.pixel(x, y);
            const Rgba b = bright.pixel(x, y);
            textPixels += a[3] > 0 ? 1 : 0;
            ASSERT_NEAR(b[0], a[0], 1e-6);
            ASSERT_NEAR(b[1], 2 * a[1], 1e-6);
            ASSERT_NEAR(b[2], a[2], 1e-6);
            ASSERT_NEAR(b[3], a[3], 1e-6);
        }
    }
    EXPECT_GT(textPixels, 100);
}

TEST_F(Render, RevealShowsPartOfTheMessageUnlessTypingIsOn) {
    instance->setParam("textMessage", "one two three four");
    instance->setParam("disableBubble", true);
    const Box whole = boxOf(instance->render(0.0), dark);
    ASSERT_FALSE(whole.empty());

    instance->setParam("textReveal", 0.5);
    instance->setParam("revealType", 1);
    const Box half = boxOf(instance->render(0.0), dark);
    ASSERT_FALSE(half.empty());
    EXPECT_EQ(half.x1, whole.x1);
    EXPECT_LT(half.x2, whole.x2 - 40);

    // Humanized typing wins over the reveal: the typing state has typed nothing yet.
    instance->setParam("enableHumanize", true);
    EXPECT_TRUE(boxOf(instance->render(0.0), inked).empty());
}

TEST_F(Render, HalfRenderScaleFillsHalfTheArea) {
    const Box full = boxOf(instance->render(0.0), inked);
    const Image out = instance->render(0.0, {0.5, 0.5});
    EXPECT_EQ(out.width(), 960);
    EXPECT_EQ(out.height(), 540);
    const Box half = boxOf(out, inked);
    EXPECT_NEAR(half.x1, full.x1 / 2.0, 1.0);
    EXPECT_NEAR(half.x2, full.x2 / 2.0, 1.0);
    EXPECT_NEAR(half.y1, full.y1 / 2.0, 1.0);
    EXPECT_NEAR(half.y2, full.y2 / 2.0, 1.0);
    expectPixel(out, (half.x1 + half.x2) / 2, half.y1 + 4, {1, 1, 1, 1});
}

TEST_F(Render, HalfRenderScaleKeepsTheDropShadowInsideTheScaledRectangle) {
    instance->setParam("enableDropShadow", true);
    instance->setParam("dropShadowSoftness", 6.0);
    // Up and to the right, towards the bubble's top right corner.
    instance->setParam("dropShadowDirection", 45.0);
    instance->setParam("dropShadowDistance", 10.0);
    const Box rect = textRect();
    const Box full = boxOf(instance->render(0.0), inked);
    const Box half = boxOf(instance->render(0.0, {0.5, 0.5}), inked);
    ASSERT_FALSE(half.empty());
    EXPECT_GE(full.x1, rect.x1);
    EXPECT_LE(full.x2, rect.x2);
    EXPECT_GE(full.y1, rect.y1);
    EXPECT_LE(full.y2, rect.y2);
    EXPECT_GE(half.x1, rect.x1 / 2);
    EXPECT_LE(half.x2, (rect.x2 + 1) / 2);
    EXPECT_GE(half.y1, rect.y1 / 2);
    EXPECT_LE(half.y2, (rect.y2 + 1) / 2);
}

// The drop shadow's softness is in the project's pixels: at reduced render scales, the same as
// on both axes and different on each, the shadow covers as many pixels as the full-scale frame
// averaged over boxes of the scale's size does.
TEST_F(Render, ReducedRenderScalesShadowTheShareOfTheFullFrameDownsampled) {
    instance->setParam("textMessage", "Hello shadow");
    instance->setParam("fontSize", 120.0);
    instance->setParam("bubbleExpansion", 150);
    instance->setParam("bubbleBGColor", {1.0, 1.0, 1.0, 0.0});
    instance->setParam("enableDropShadow", true);
    instance->setParam("dropShadowSoftness", 20.0);
    instance->setParam("dropShadowDistance", 0.0);
    instance->setParam("dropShadowColor", {1.0, 0.0, 0.0, 1.0});
    // Where the red shadow shows at all: the text is black.
    const auto shadowed = [](float red) { return red >= 1.0f / 255.0f; };
    const Image full = instance->render(0.0);
    const struct { int boxX, boxY; } cases[] = {{2, 2}, {4, 4}, {2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "boxes of " << c.boxX << " x " << c.boxY);
        const Image scaled = instance->render(0.0, {1.0 / c.boxX, 1.0 / c.boxY});
        int fullShare = 0, scaledShare = 0;
        for (int y = scaled.bounds().y1; y < scaled.bounds().y2; ++y) {
            for (int x = scaled.bounds().x1; x < scaled.bounds().x2; ++x) {
                scaledShare += shadowed(scaled.pixel(x, y)[0]) ? 1 : 0;
                float red = 0.0f;
                for (int j = 0; j < c.boxY; ++j) {
                    for (int i = 0; i < c.boxX; ++i) {
                        red += full.pixel(x * c.boxX + i, y * c.boxY + j)[0];
                    }
                }
                fullShare += shadowed(red / float(c.boxX * c.boxY)) ? 1 : 0;
            }
        }
        ASSERT_GT(fullShare, 1000);
        EXPECT_NEAR(double(scaledShare) / fullShare, 1.0, 0.05)
            << scaledShare << " pixels against " << fullShare;
    }
}

TEST_F(Render, MissingOutputImageFails) {
    // A render action for a frame the host has no Output image for.
    PropertySet in("render arguments");
    in.addDouble(kOfxPropTime, {3.0}, 1, Access::HostOnly);
    in.addString(kOfxImageEffectPropFieldToRender, {kOfxImageFieldNone}, 1, Access::HostOnly);
    in.addInt(kOfxImageEffectPropRenderWindow, {0, 0, 1920, 1080}, 4, Access::HostOnly);
    in.addDouble(kOfxImageEffectPropRenderScale, {1.0, 1.0}, 2, Access::HostOnly);
    Effect* effect = Effect::fromHandle(instance->handle());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->callAction(kOfxImageEffectActionRender, in.handle(), nullptr),
              kOfxStatFailed);
    EXPECT_EQ(instance->heldImageCount(), 0);
}

} // namespace

namespace {

TEST_F(Render, ProjectOpenedWithTypingOnShowsTypedTextAtOnce) {
    instance->setParam("disableBubble", true);
    const Box whole = boxOf(instance->render(0.0), dark);
    Instance reopened = reopenWithValues(
        *instance, {{"enableHumanize", true}, {"humanizeDuration", 20}, {"randomSeed", 3}});
    // Nothing is typed at the first frame; the text grows from the message's start.
    EXPECT_TRUE(boxOf(reopened.render(0.0), dark).empty());
    const Box early = boxOf(reopened.render(5.0), dark);
    const Box late = boxOf(reopened.render(20.0), dark);
    ASSERT_FALSE(early.empty());
    EXPECT_EQ(early.x1, whole.x1);
    EXPECT_EQ(late.x1, whole.x1);
    EXPECT_LT(early.x2, late.x2);
    EXPECT_LE(late.x2, whole.x2);
}

} // namespace

namespace {

TEST_F(Render, EveryFrameAndEveryChangeClearAStandingPersistentMessage) {
    const struct {
        const char* name;
        std::function<void(Instance&)> action;
    } actions[] = {
        {"render", [](Instance& i) { i.render(0.0); }},
        {"parameter change", [](Instance& i) { i.setParam("fontSize", 30.0); }},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        Effect* effect = Effect::fromHandle(instance->handle());
        ASSERT_NE(effect, nullptr);
        effect->setPersistentMessage(kOfxMessageError, "", "left from before");
        ASSERT_TRUE(instance->persistentMessage().has_value());
        a.action(*instance);
        EXPECT_FALSE(instance->persistentMessage().has_value());
    }
}

// Wrong keys come from the bundle's neighbour-key table, whichever way typing was turned on.
TEST(RenderTyping, WrongKeysComeFromTheNeighbourKeyTable) {
    PluginTestBundle bundle;
    // Each neighbour is a long run of wide letters, so a wrong key on screen is unmistakable.
    bundle.write("json/nkeys.json", R"({"a": ["WWWWWWWWWW"], "b": ["WWWWWWWWWW"]})");
    HostOptions small;
    small.projectSize = {640, 360};
    TestHost host(bundle.path(), small);
    Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
    instance.setParam("position", {40, 150});
    instance.setParam("disableBubble", true);
    instance.setParam("fontSize", 40.0);
    instance.setParam("textMessage", "ab");
    instance.setParam("mistakeCharset", "ab");
    instance.setParam("humanizeAccuracy", 0.0);
    instance.setParam("humanizeDuration", 20);
    const Box whole = boxOf(instance.render(0.0), dark);
    ASSERT_FALSE(whole.empty());

    // The widest text over the frames of the typing.
    auto widestTyped = [](Instance& typing) {
        int widest = 0;
        for (int t = 1; t <= 21; ++t) {
            const Box box = boxOf(typing.render(double(t)), dark);
            widest = std::max(widest, box.empty() ? 0 : box.x2 - box.x1);
        }
        return widest;
    };
    {
        SCOPED_TRACE("project opened with typing on");
        Instance opened = reopenWithValues(instance, {{"enableHumanize", true}});
        EXPECT_GT(widestTyped(opened), 3 * (whole.x2 - whole.x1));
    }
    {
        SCOPED_TRACE("typing switched on");
        instance.setParam("enableHumanize", true);
        EXPECT_GT(widestTyped(instance), 3 * (whole.x2 - whole.x1));
    }
}

} // namespace
