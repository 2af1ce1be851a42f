#include "Instance.h"
#include "PropertyTables.h"
#include "Suites.h"

#include "ofxImageEffect.h"

#include <gtest/gtest.h>

#include <string>

using namespace ofxtest;

namespace {

bool identityWanted = false;
bool alphaOutput = false;
int renders = 0;

// A stand-in plug-in: renders red 0.5 into its Output, or names the Source as identity.
OfxStatus fakeEntry(const char* action, const void* handle, OfxPropertySetHandle in,
                    OfxPropertySetHandle out) {
    const std::string a = action;
    auto effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
    if (a == kOfxImageEffectActionIsIdentity && identityWanted) {
        propertySuite()->propSetString(out, kOfxPropName, 0, "Source");
        return kOfxStatOK;
    }
    if (a == kOfxImageEffectActionGetClipPreferences && alphaOutput) {
        propertySuite()->propSetString(out, "OfxImageClipPropComponents_Output", 0,
                                       kOfxImageComponentAlpha);
        return kOfxStatOK;
    }
    if (a != kOfxImageEffectActionRender) {
        return kOfxStatReplyDefault;
    }
    ++renders;
    double time = 0.0;
    propertySuite()->propGetDouble(in, kOfxPropTime, 0, &time);
    OfxImageClipHandle clip = nullptr;
    OfxPropertySetHandle image = nullptr;
    imageEffectSuite()->clipGetHandle(effect, "Output", &clip, nullptr);
    if (imageEffectSuite()->clipGetImage(clip, time, nullptr, &image) != kOfxStatOK) {
        return kOfxStatFailed;
    }
    void* data = nullptr;
    int bounds[4] = {0, 0, 0, 0};
    propertySuite()->propGetPointer(image, kOfxImagePropData, 0, &data);
    propertySuite()->propGetIntN(image, kOfxImagePropBounds, 4, bounds);
    const int n = (bounds[2] - bounds[0]) * (bounds[3] - bounds[1]);
    for (int i = 0; i < n; ++i) {
        static_cast<float*>(data)[4 * i] = 0.5f;
    }
    imageEffectSuite()->clipReleaseImage(image);
    return kOfxStatOK;
}

class InstanceRender : public ::testing::Test {
protected:
    InstanceRender() {
        identityWanted = false;
        alphaOutput = false;
        renders = 0;
        host.options.projectSize = {8.0, 4.0};
        host.options.pixelAspectRatio = 2.0;
        host.mainEntry = fakeEntry;
        HostContext::current = &host;
    }
    ~InstanceRender() override { HostContext::current = nullptr; }

    Instance make() {
        const PropertySet descriptor = effectDescriptorProperties("");
        auto effect = std::make_unique<Effect>(
            &host,
            effectInstanceProperties(kOfxImageEffectContextGeneral, descriptor, host.options),
            true);
        for (const char* name : {"Source", "Output"}) {
            PropertySet props =
                clipInstanceProperties(clipDescriptorProperties(name), host.options);
            props.setStrings(kOfxImageEffectPropSupportedComponents, {kOfxImageComponentRGBA});
            props.setInt(kOfxImageClipPropConnected, std::string(name) == "Output");
            effect->clips.push_back(std::make_unique<Clip>(name, props, effect.get()));
        }
        return Instance(std::move(effect));
    }

    HostContext host;
};

TEST_F(InstanceRender, DefaultWindowIsTheProjectFrameInPixelsAtTheRenderScale) {
    Instance instance = make();
    // 8 by 4 canonical units at pixel aspect ratio 2 and scale 0.5: 2 by 2 pixels.
    const Image out = instance.render(0.0, {0.5, 0.5});
    EXPECT_EQ(out.bounds().x2, 2);
    EXPECT_EQ(out.bounds().y2, 2);
    EXPECT_FLOAT_EQ(out.pixel(1, 1)[0], 0.5f);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(instance.heldImageCount(), 0);
    EXPECT_TRUE(instance.faults().empty());
}

TEST_F(InstanceRender, AnIdentityAnswerCopiesTheNamedClipInsteadOfRendering) {
    Instance instance = make();
    instance.setSourceImage(Image::filled(OfxRectI{0, 0, 4, 4}, {0.0f, 0.25f, 0.0f, 1.0f}));
    identityWanted = true;
    const Image out = instance.render(0.0, {1.0, 1.0}, OfxRectI{2, 0, 6, 1});
    EXPECT_EQ(renders, 0);
    EXPECT_FLOAT_EQ(out.pixel(3, 0)[1], 0.25f);
    EXPECT_FLOAT_EQ(out.pixel(4, 0)[3], 0.0f); // outside the Source
}

TEST_F(InstanceRender, OutputImageExistsOnlyWhileItsFrameRenders) {
    Instance instance = make();
    OfxImageClipHandle clip = nullptr;
    OfxPropertySetHandle image = nullptr;
    imageEffectSuite()->clipGetHandle(instance.handle(), "Output", &clip, nullptr);
    EXPECT_EQ(imageEffectSuite()->clipGetImage(clip, 0.0, nullptr, &image), kOfxStatFailed);
    imageEffectSuite()->clipGetHandle(instance.handle(), "Source", &clip, nullptr);
    EXPECT_EQ(imageEffectSuite()->clipGetImage(clip, 0.0, nullptr, &image), kOfxStatFailed);
    OfxRectD rod{1, 1, 1, 1};
    imageEffectSuite()->clipGetRegionOfDefinition(clip, 0.0, &rod);
    EXPECT_EQ(rod.x2, 0.0); // an unconnected input has the empty region
}

TEST_F(InstanceRender, ClipPreferencesOutsideTheDeclaredFormatsAreFaults) {
    Instance instance = make();
    instance.clipPreferences();
    EXPECT_TRUE(instance.faults().empty());
    alphaOutput = true;
    instance.clipPreferences();
    ASSERT_EQ(instance.faults().size(), 1u);
    EXPECT_NE(instance.faults()[0].find("Output"), std::string::npos);
}

TEST_F(InstanceRender, PersistentMessageIsKeptUntilCleared) {
    Instance instance = make();
    void* handle = instance.handle();
    EXPECT_EQ(
        messageSuiteV2()->setPersistentMessage(handle, kOfxMessageError, "id", "%s %d", "frame", 3),
        kOfxStatOK);
    ASSERT_TRUE(instance.persistentMessage().has_value());
    EXPECT_EQ(instance.persistentMessage()->text, "frame 3");
    EXPECT_EQ(messageSuiteV2()->clearPersistentMessage(handle), kOfxStatOK);
    EXPECT_FALSE(instance.persistentMessage().has_value());
    EXPECT_EQ(messageSuiteV2()->clearPersistentMessage(nullptr), kOfxStatErrBadHandle);
}

} // namespace
