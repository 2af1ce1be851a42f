// The position handle's pen logic: picking within the tolerance, dragging, the rounded write on
// release, losing focus, and staying passive for a hidden, disabled or host-drawn parameter.

#include "FakeHost.h"

#include <HostSuites.h>
#include <MyPositionInteract.h>

#include <gtest/gtest.h>

namespace {

class TestEffect : public OFX::ImageEffect {
public:
    using OFX::ImageEffect::ImageEffect;
    void render(const OFX::RenderArguments&) override {}
};

using Handle = OFX::MyPositionInteract<PositionPointParam>;

class PositionHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        OFX::Private::setHost(&fakeHost.host);
        OFX::Private::fetchSuites();
        position().props.values[kOfxParamPropType] = {FakeValue{kOfxParamTypeInteger2D}};
        effect = std::make_unique<TestEffect>(&effectHandle);
        interactHandle.props.values[kOfxPropEffectInstance] = {pointerValue(&effectHandle)};
    }

    OfxParamStruct& position() { return effectHandle.paramSet.params["position"]; }
    std::unique_ptr<Handle> makeHandle() {
        return std::make_unique<Handle>(&interactHandle, effect.get());
    }

    static OFX::PenArgs pen(double x, double y, double pixelScale = 1) {
        OFX::PenArgs args;
        args.penPosition = {x, y};
        args.pixelScale = {pixelScale, pixelScale};
        return args;
    }

    FakeHost fakeHost;
    OfxImageEffectStruct effectHandle;
    OfxInteract interactHandle;
    std::unique_ptr<TestEffect> effect;
};

TEST_F(PositionHandleTest, ReleaseWritesThePositionRoundedToTheZoomStep) {
    struct Case {
        double pixelScale;
        OfxPointD dragTo;
        int x, y;
    };
    const Case cases[] = {
        {1, {812.4, 377.6}, 812, 378},    {2.5, {44.7, 377.6}, 45, 378},
        {12, {1234.4, 676.2}, 1230, 680}, {0.5, {12.44, 12.46}, 12, 12},
        {0.5, {-12.44, 0}, -12, 0},
    };
    for (const Case& c : cases) {
        position().x = int(c.dragTo.x);
        position().y = int(c.dragTo.y);
        auto handle = makeHandle();
        ASSERT_TRUE(handle->penDown(pen(position().x, position().y, c.pixelScale)));
        EXPECT_TRUE(handle->penMotion(pen(c.dragTo.x, c.dragTo.y, c.pixelScale)));
        const int writesBefore = position().writes;
        EXPECT_TRUE(handle->penUp(pen(0, 0, c.pixelScale)));
        EXPECT_EQ(position().writes, writesBefore + 1);
        EXPECT_EQ(position().x, c.x) << "pixel scale " << c.pixelScale;
        EXPECT_EQ(position().y, c.y) << "pixel scale " << c.pixelScale;
    }
}

TEST_F(PositionHandleTest, PenIsPoisedWithinSixScreenPixelsBoundaryIncluded) {
    position().x = 100;
    position().y = 100;
    auto handle = makeHandle();
    EXPECT_TRUE(handle->penMotion(pen(112, 88, 2)));
    EXPECT_EQ(interactHandle.redraws, 1);
    EXPECT_TRUE(handle->penMotion(pen(112, 112, 2)));
    EXPECT_EQ(interactHandle.redraws, 1);
    EXPECT_FALSE(handle->penMotion(pen(112.02, 100, 2)));
    EXPECT_EQ(interactHandle.redraws, 2);
    EXPECT_FALSE(handle->penDown(pen(150, 150, 2)));
    EXPECT_FALSE(handle->penUp(pen(100, 100, 2)));
    EXPECT_EQ(position().writes, 0);
}

TEST_F(PositionHandleTest, LosingFocusWhileDraggingWritesNothing) {
    position().x = 10;
    position().y = 10;
    auto handle = makeHandle();
    ASSERT_TRUE(handle->penDown(pen(10, 10)));
    handle->penMotion(pen(300, 300));
    handle->loseFocus(OFX::FocusArgs());
    EXPECT_FALSE(handle->penUp(pen(300, 300)));
    EXPECT_EQ(position().writes, 0);
    EXPECT_EQ(position().x, 10);
}

TEST_F(PositionHandleTest, StaysPassiveForHiddenDisabledOrHostDrawnParameter) {
    const std::pair<const char*, int> flags[] = {{kOfxParamPropSecret, 1},
                                                 {kOfxParamPropEnabled, 0},
                                                 {kOfxParamPropHasHostOverlayHandle, 1}};
    for (auto [flag, value] : flags) {
        position().props.values.erase(kOfxParamPropSecret);
        position().props.values.erase(kOfxParamPropEnabled);
        position().props.values.erase(kOfxParamPropHasHostOverlayHandle);
        position().props.values[flag] = {intValue(value)};
        auto handle = makeHandle();
        EXPECT_FALSE(handle->penDown(pen(position().x, position().y))) << flag;
        EXPECT_FALSE(handle->penMotion(pen(position().x, position().y))) << flag;
        EXPECT_FALSE(handle->draw(OFX::DrawArgs())) << flag;
    }
}

} // namespace
