#include "hasZeroRod.h"

#include <HostSuites.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An image-effect suite that answers only the region of definition of a clip.
OfxRectD regionToAnswer{0, 0, 0, 0};
double askedTime = -1;

OfxStatus fakeClipRegionOfDefinition(OfxImageClipHandle, OfxTime time, OfxRectD* bounds) {
    askedTime = time;
    *bounds = regionToAnswer;
    return kOfxStatOK;
}

class HasZeroRod : public ::testing::Test {
protected:
    void SetUp() override {
        suite = OfxImageEffectSuiteV1{};
        suite.clipGetRegionOfDefinition = fakeClipRegionOfDefinition;
        saved = OFX::Private::gSuites.imageEffect;
        OFX::Private::gSuites.imageEffect = &suite;
    }
    void TearDown() override { OFX::Private::gSuites.imageEffect = saved; }

    OfxImageEffectSuiteV1 suite{};
    const OfxImageEffectSuiteV1* saved = nullptr;
};

TEST_F(HasZeroRod, RegionsThatTruncateToZero) {
    struct Case {
        OfxRectD region;
        bool zero;
    };
    const Case cases[] = {
        {{0.5, -0.5, 0.9, 0.0}, true}, {{0, 0, 0, 0}, true},    {{-0.99, 0.99, 0.5, -0.1}, true},
        {{0, 0, 1920, 1080}, false},   {{0, 0, 1.0, 0}, false}, {{-1.0, 0, 0, 0}, false},
    };
    OFX::Clip clip("Source", reinterpret_cast<OfxImageClipHandle>(&suite), nullptr);
    for (const Case& c : cases) {
        regionToAnswer = c.region;
        EXPECT_EQ(hasZeroRod(&clip, 12.5), c.zero)
            << c.region.x1 << " " << c.region.y1 << " " << c.region.x2 << " " << c.region.y2;
        EXPECT_EQ(askedTime, 12.5);
    }
}

TEST_F(HasZeroRod, NullClipHasZeroRegion) {
    EXPECT_TRUE(hasZeroRod(nullptr, 0.0));
}

} // namespace
