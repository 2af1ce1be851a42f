// The support layer against an in-memory host: plug-in records, exceptions turned into status
// codes, descriptor properties and image pixel addressing.

#include "FakeHost.h"

#include <OfxSupport.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

namespace {

class TestFactory : public OFX::PluginFactoryHelper<TestFactory> {
public:
    TestFactory() : OFX::PluginFactoryHelper<TestFactory>("org.example.Effect", 2, 13) {}

    std::function<void()> onLoad;

    void load() override {
        if (onLoad)
            onLoad();
    }
    void describe(OFX::ImageEffectDescriptor& desc) override {
        desc.addSupportedContext(OFX::eContextGeneral);
        desc.addSupportedContext(OFX::eContextGenerator);
        desc.addSupportedBitDepth(OFX::eBitDepthFloat);
        desc.setRenderThreadSafety(OFX::eRenderFullySafe);
    }
    void describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum) override {
        desc.defineClip("Source")->addSupportedComponent(OFX::ePixelComponentRGBA);
        OFX::PageParamDescriptor* page = desc.definePageParam("Controls");
        OFX::GroupParamDescriptor* group = desc.defineGroupParam("group");
        page->addChild(*group);
        OFX::ChoiceParamDescriptor* choice = desc.defineChoiceParam("choice");
        choice->appendOption("first");
        choice->appendOption("second");
        choice->setParent(*group);
        page->addChild(*choice);
        OFX::Double3DParamDescriptor* scale = desc.defineDouble3DParam("scale");
        scale->setDefault(1, 2, 3);
        scale->setDimensionLabels("R", "G", "B");
        page->addChild(*scale);
        desc.addClipPreferencesSlaveParam(*choice);
    }
    OFX::ImageEffect* createInstance(OfxImageEffectHandle, OFX::ContextEnum) override {
        return nullptr;
    }
};

TestFactory gFactory;
struct Registration {
    Registration() { OFX::PluginFactories::plugIDs().push_back(&gFactory); }
} gRegistration;

std::vector<std::string> strings(const OfxPropertySetStruct& set, const char* name) {
    std::vector<std::string> out;
    auto found = set.values.find(name);
    if (found != set.values.end())
        for (const FakeValue& v : found->second)
            out.push_back(v.s);
    return out;
}

class SupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        gFactory.onLoad = nullptr;
        plugin = OfxGetPlugin(0);
        ASSERT_NE(plugin, nullptr);
        plugin->setHost(&fakeHost.host);
    }

    OfxStatus action(const char* name, void* handle = nullptr,
                     OfxPropertySetHandle inArgs = nullptr) {
        return plugin->mainEntry(name, handle, inArgs, nullptr);
    }

    FakeHost fakeHost;
    OfxPlugin* plugin = nullptr;
};

} // namespace

void OFX::Plugin::getPluginIDs(OFX::PluginFactoryArray&) {}

TEST_F(SupportTest, PluginRecordComesFromTheFactoryList) {
    EXPECT_EQ(OfxGetNumberOfPlugins(), 1);
    EXPECT_STREQ(plugin->pluginApi, kOfxImageEffectPluginApi);
    EXPECT_EQ(plugin->apiVersion, 1);
    EXPECT_STREQ(plugin->pluginIdentifier, "org.example.Effect");
    EXPECT_EQ(plugin->pluginVersionMajor, 2u);
    EXPECT_EQ(plugin->pluginVersionMinor, 13u);
    EXPECT_EQ(gFactory.getUID(), "org.example.Effect213");
    EXPECT_EQ(OfxGetPlugin(1), nullptr);
    EXPECT_EQ(OfxGetPlugin(-1), nullptr);
}

TEST_F(SupportTest, ExceptionsLeavingAnActionBecomeStatusCodes) {
    struct Case {
        const char* what;
        std::function<void()> thrower;
        OfxStatus status;
    };
    const Case cases[] = {
        {"nothing", [] {}, kOfxStatOK},
        {"suite error", [] { throw OFX::Exception::Suite(kOfxStatErrBadIndex); },
         kOfxStatErrBadIndex},
        {"missing host feature", [] { throw OFX::Exception::HostInadequate("x"); },
         kOfxStatErrMissingHostFeature},
        {"memory", [] { throw std::bad_alloc(); }, kOfxStatErrMemory},
        {"standard exception", [] { throw std::runtime_error("x"); }, kOfxStatFailed},
        {"anything else", [] { throw 42; }, kOfxStatFailed},
    };
    for (const Case& c : cases) {
        gFactory.onLoad = c.thrower;
        EXPECT_EQ(action(kOfxActionLoad), c.status) << c.what;
    }
}

TEST_F(SupportTest, HostWithoutAMandatorySuiteIsInadequate) {
    fakeHost.withParameterSuite = false;
    EXPECT_EQ(action(kOfxActionLoad), kOfxStatErrMissingHostFeature);
}

TEST_F(SupportTest, HostDescriptionIsReadOnLoad) {
    fakeHost.props.values[kOfxPropName] = {FakeValue{"org.example.Host"}};
    fakeHost.props.values[kOfxImageEffectPropSupportsMultipleClipPARs] = {intValue(1)};
    ASSERT_EQ(action(kOfxActionLoad), kOfxStatOK);
    EXPECT_EQ(OFX::getImageEffectHostDescription()->hostName, "org.example.Host");
    EXPECT_TRUE(OFX::getImageEffectHostDescription()->supportsMultipleClipPARs);
}

TEST_F(SupportTest, DescriptorsAppendMultiValuedPropertiesInCallOrder) {
    ASSERT_EQ(action(kOfxActionLoad), kOfxStatOK);
    OfxImageEffectStruct effect;
    ASSERT_EQ(action(kOfxActionDescribe, &effect), kOfxStatOK);
    EXPECT_EQ(
        strings(effect.props, kOfxImageEffectPropSupportedContexts),
        (std::vector<std::string>{kOfxImageEffectContextGeneral, kOfxImageEffectContextGenerator}));
    EXPECT_EQ(strings(effect.props, kOfxImageEffectPropSupportedPixelDepths),
              std::vector<std::string>{kOfxBitDepthFloat});
    EXPECT_EQ(strings(effect.props, kOfxImageEffectPluginRenderThreadSafety),
              std::vector<std::string>{kOfxImageEffectRenderFullySafe});

    OfxPropertySetStruct inArgs;
    inArgs.values[kOfxImageEffectPropContext] = {FakeValue{kOfxImageEffectContextGeneral}};
    ASSERT_EQ(action(kOfxImageEffectActionDescribeInContext, &effect, &inArgs), kOfxStatOK);
    auto& params = effect.paramSet.params;
    EXPECT_EQ(strings(params["Controls"].props, kOfxParamPropPageChild),
              (std::vector<std::string>{"group", "choice", "scale"}));
    EXPECT_EQ(strings(params["choice"].props, kOfxParamPropChoiceOption),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(strings(params["choice"].props, kOfxParamPropParent),
              std::vector<std::string>{"group"});
    EXPECT_EQ(strings(params["scale"].props, kOfxParamPropDimensionLabel),
              (std::vector<std::string>{"R", "G", "B"}));
    ASSERT_EQ(params["scale"].props.values[kOfxParamPropDefault].size(), 3u);
    EXPECT_EQ(params["scale"].props.values[kOfxParamPropDefault][2].d, 3.0);
    EXPECT_EQ(strings(effect.clips["Source"], kOfxImageEffectPropSupportedComponents),
              std::vector<std::string>{kOfxImageComponentRGBA});
    EXPECT_EQ(strings(effect.props, kOfxImageEffectPropClipPreferencesSlaveParam),
              std::vector<std::string>{"choice"});
}

TEST_F(SupportTest, PixelAddressesFollowBoundsAndRowBytes) {
    ASSERT_EQ(action(kOfxActionLoad), kOfxStatOK);
    float pixels[3 * 20] = {};
    const int rowBytes = 20 * sizeof(float); // 4 RGBA pixels plus one pixel of padding
    OfxPropertySetStruct props;
    auto setInts = [&](const char* name, std::vector<int> ints) {
        for (int i : ints)
            props.values[name].push_back(intValue(i));
    };
    props.values[kOfxImagePropData] = {pointerValue(pixels)};
    setInts(kOfxImagePropBounds, {10, 20, 14, 23});
    setInts(kOfxImagePropRegionOfDefinition, {0, 0, 100, 100});
    setInts(kOfxImagePropRowBytes, {rowBytes});
    props.values[kOfxImageEffectPropPixelDepth] = {FakeValue{kOfxBitDepthFloat}};
    props.values[kOfxImageEffectPropComponents] = {FakeValue{kOfxImageComponentRGBA}};

    {
        OFX::Image image(&props);
        EXPECT_EQ(image.getPixelBytes(), 16);
        EXPECT_EQ(image.getPixelAddress(10, 20), pixels);
        EXPECT_EQ(image.getPixelAddress(11, 21), reinterpret_cast<char*>(pixels) + rowBytes + 16);
        EXPECT_EQ(image.getPixelAddress(13, 22),
                  reinterpret_cast<char*>(pixels) + 2 * rowBytes + 48);
        for (auto [x, y] : {std::pair{9, 20}, {14, 20}, {10, 19}, {10, 23}})
            EXPECT_EQ(image.getPixelAddress(x, y), nullptr) << x << "," << y;
        EXPECT_EQ(image.getRegionOfDefinition().x2, 100);
    }
    EXPECT_EQ(fakeHost.releasedImages, 1);
}
