// The C API declarations against the binary layout and the strings real hosts use: suite slot
// order, record layouts, status values and the property names that do not follow the usual
// "k" + value pattern.

#include <ofxCore.h>
#include <ofxImageEffect.h>
#include <ofxInteract.h>
#include <ofxMemory.h>
#include <ofxMessage.h>
#include <ofxMultiThread.h>
#include <ofxParam.h>
#include <ofxPixels.h>
#include <ofxProgress.h>
#include <ofxProperty.h>
#include <ofxTimeLine.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

constexpr size_t kSlot = sizeof(void*);

// Suites: count of function pointers and the slot of chosen members.
static_assert(sizeof(OfxPropertySuiteV1) == 18 * kSlot);
static_assert(offsetof(OfxPropertySuiteV1, propSetInt) == 3 * kSlot);
static_assert(offsetof(OfxPropertySuiteV1, propGetPointer) == 8 * kSlot);
static_assert(offsetof(OfxPropertySuiteV1, propGetInt) == 11 * kSlot);
static_assert(offsetof(OfxPropertySuiteV1, propReset) == 16 * kSlot);
static_assert(offsetof(OfxPropertySuiteV1, propGetDimension) == 17 * kSlot);

static_assert(sizeof(OfxImageEffectSuiteV1) == 13 * kSlot);
static_assert(offsetof(OfxImageEffectSuiteV1, clipDefine) == 2 * kSlot);
static_assert(offsetof(OfxImageEffectSuiteV1, clipGetImage) == 5 * kSlot);
static_assert(offsetof(OfxImageEffectSuiteV1, clipGetRegionOfDefinition) == 7 * kSlot);
static_assert(offsetof(OfxImageEffectSuiteV1, abort) == 8 * kSlot);
static_assert(offsetof(OfxImageEffectSuiteV1, imageMemoryUnlock) == 12 * kSlot);

static_assert(sizeof(OfxParameterSuiteV1) == 18 * kSlot);
static_assert(offsetof(OfxParameterSuiteV1, paramGetValue) == 4 * kSlot);
static_assert(offsetof(OfxParameterSuiteV1, paramSetValue) == 8 * kSlot);
static_assert(offsetof(OfxParameterSuiteV1, paramGetKeyIndex) == 12 * kSlot);
static_assert(offsetof(OfxParameterSuiteV1, paramEditBegin) == 16 * kSlot);
static_assert(offsetof(OfxParameterSuiteV1, paramEditEnd) == 17 * kSlot);

static_assert(sizeof(OfxMemorySuiteV1) == 2 * kSlot);
static_assert(sizeof(OfxMultiThreadSuiteV1) == 9 * kSlot);
static_assert(offsetof(OfxMultiThreadSuiteV1, multiThreadIsSpawnedThread) == 3 * kSlot);
static_assert(offsetof(OfxMultiThreadSuiteV1, mutexTryLock) == 8 * kSlot);
static_assert(sizeof(OfxMessageSuiteV1) == 1 * kSlot);
static_assert(sizeof(OfxMessageSuiteV2) == 3 * kSlot);
static_assert(offsetof(OfxMessageSuiteV2, setPersistentMessage) == 1 * kSlot);
static_assert(offsetof(OfxMessageSuiteV2, clearPersistentMessage) == 2 * kSlot);
static_assert(sizeof(OfxProgressSuiteV1) == 3 * kSlot);
static_assert(sizeof(OfxProgressSuiteV2) == 3 * kSlot);
static_assert(sizeof(OfxTimeLineSuiteV1) == 3 * kSlot);
static_assert(offsetof(OfxTimeLineSuiteV1, getTimeBounds) == 2 * kSlot);
static_assert(sizeof(OfxInteractSuiteV1) == 3 * kSlot);
static_assert(offsetof(OfxInteractSuiteV1, interactGetPropertySet) == 2 * kSlot);

// Records.
static_assert(sizeof(OfxHost) == 2 * kSlot);
static_assert(offsetof(OfxHost, fetchSuite) == kSlot);
static_assert(offsetof(OfxPlugin, pluginApi) == 0);
static_assert(offsetof(OfxPlugin, apiVersion) == kSlot);
static_assert(offsetof(OfxPlugin, pluginIdentifier) == 2 * kSlot);
static_assert(offsetof(OfxPlugin, pluginVersionMajor) == 3 * kSlot);
static_assert(offsetof(OfxPlugin, pluginVersionMinor) == 3 * kSlot + sizeof(unsigned int));
static_assert(offsetof(OfxPlugin, setHost) == 4 * kSlot);
static_assert(offsetof(OfxPlugin, mainEntry) == 5 * kSlot);
static_assert(sizeof(OfxPlugin) == 6 * kSlot);
static_assert(sizeof(OfxRectI) == 4 * sizeof(int) && offsetof(OfxRectI, y2) == 3 * sizeof(int));
static_assert(sizeof(OfxRectD) == 4 * sizeof(double) &&
              offsetof(OfxRectD, y1) == 1 * sizeof(double));
static_assert(sizeof(OfxPointI) == 2 * sizeof(int) && sizeof(OfxPointD) == 2 * sizeof(double));
static_assert(sizeof(OfxRangeI) == 2 * sizeof(int) && sizeof(OfxRangeD) == 2 * sizeof(double));
static_assert(sizeof(OfxRGBColourD) == 3 * sizeof(double));
static_assert(sizeof(OfxRGBAColourD) == 4 * sizeof(double) &&
              offsetof(OfxRGBAColourD, a) == 3 * sizeof(double));

TEST(ApiAbi, StatusCodesHaveTheirPublishedValues) {
    const int codes[] = {kOfxStatOK,
                         kOfxStatFailed,
                         kOfxStatErrFatal,
                         kOfxStatErrUnknown,
                         kOfxStatErrMissingHostFeature,
                         kOfxStatErrUnsupported,
                         kOfxStatErrExists,
                         kOfxStatErrFormat,
                         kOfxStatErrMemory,
                         kOfxStatErrBadHandle,
                         kOfxStatErrBadIndex,
                         kOfxStatErrValue,
                         kOfxStatReplyYes,
                         kOfxStatReplyNo,
                         kOfxStatReplyDefault};
    for (int i = 0; i < int(sizeof(codes) / sizeof(codes[0])); ++i)
        EXPECT_EQ(codes[i], i);
    EXPECT_EQ(kOfxStatErrImageFormat, 1000);
}

// Names whose value is not the macro name without its leading "k", and the record and suite
// names a host matches literally.
TEST(ApiAbi, IrregularStringsMatchTheHosts) {
    struct Case {
        const char* macro;
        const char* expected;
    };
    const Case cases[] = {
        {kOfxImageEffectPluginApi, "OfxImageEffectPluginAPI"},
        {kOfxPropertySuite, "OfxPropertySuite"},
        {kOfxImageEffectSuite, "OfxImageEffectSuite"},
        {kOfxParameterSuite, "OfxParameterSuite"},
        {kOfxMemorySuite, "OfxMemorySuite"},
        {kOfxMultiThreadSuite, "OfxMultiThreadSuite"},
        {kOfxMessageSuite, "OfxMessageSuite"},
        {kOfxProgressSuite, "OfxProgressSuite"},
        {kOfxTimeLineSuite, "OfxTimeLineSuite"},
        {kOfxInteractSuite, "OfxInteractSuite"},
        {kOfxImageEffectPropSupportsMultipleClipDepths, "OfxImageEffectPropMultipleClipDepths"},
        {kOfxImageEffectPropProjectPixelAspectRatio, "OfxImageEffectPropPixelAspectRatio"},
        {kOfxInteractPropViewportSize, "OfxInteractPropViewport"},
        {kOfxPropKeySym, "kOfxPropKeySym"},
        {kOfxPropKeyString, "kOfxPropKeyString"},
        {kOfxImageClipPropComponentsPrefix, "OfxImageClipPropComponents_"},
        {kOfxImageClipPropDepthPrefix, "OfxImageClipPropDepth_"},
        {kOfxImageClipPropPARPrefix, "OfxImageClipPropPAR_"},
        {kOfxImageClipPropRoIPrefix, "OfxImageClipPropRoI_"},
        {kOfxImageEffectOutputClipName, "Output"},
        {kOfxImageEffectSimpleSourceClipName, "Source"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.macro), c.expected);
    EXPECT_EQ(kOfxImageEffectPluginApiVersion, 1);
}

} // namespace
