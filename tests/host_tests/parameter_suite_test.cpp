#include "Effect.h"
#include "PropertyTables.h"
#include "Suites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ofxtest;

namespace {

struct Seen {
    std::string name;
    std::string reason;
};
std::vector<Seen> seen;

// A stand-in plug-in: logs instance changes; a change of "a" makes it set "b" to 5.
OfxStatus fakeEntry(const char* action, const void* handle, OfxPropertySetHandle in,
                    OfxPropertySetHandle) {
    if (std::string(action) != kOfxActionInstanceChanged) {
        return kOfxStatReplyDefault;
    }
    char* name = nullptr;
    char* reason = nullptr;
    propertySuite()->propGetString(in, kOfxPropName, 0, &name);
    propertySuite()->propGetString(in, kOfxPropChangeReason, 0, &reason);
    seen.push_back({name, reason});
    if (std::string(name) == "a") {
        OfxParamSetHandle params = nullptr;
        OfxParamHandle b = nullptr;
        imageEffectSuite()->getParamSet(
            reinterpret_cast<OfxImageEffectHandle>(const_cast<void*>(handle)), &params);
        parameterSuite()->paramGetHandle(params, "b", &b, nullptr);
        parameterSuite()->paramSetValue(b, 5);
    }
    return kOfxStatOK;
}

class ParameterSuite : public ::testing::Test {
protected:
    ParameterSuite() {
        seen.clear();
        host.mainEntry = fakeEntry;
        define(kOfxParamTypeDouble, "d");
        define(kOfxParamTypeInteger2D, "pos");
        define(kOfxParamTypeString, "s");
        define(kOfxParamTypeBoolean, "flag");
        define(kOfxParamTypeInteger, "a");
        define(kOfxParamTypeInteger, "b");
        define(kOfxParamTypeInteger, "still");
        define(kOfxParamTypeChoice, "mode");
        descriptor.params.find("still")->props.setInt(kOfxParamPropAnimates, 0);
        for (const auto& p : descriptor.params.all()) {
            instance.params.add(
                std::make_unique<Param>(p->name(), p->type(), p->props, &instance, true));
        }
    }
    void define(const char* type, const char* name) {
        OfxPropertySetHandle props = nullptr;
        ASSERT_EQ(suite->paramDefine(descriptor.params.handle(), type, name, &props), kOfxStatOK);
    }
    OfxParamHandle handle(const char* name) { return instance.params.find(name)->handle(); }

    const OfxParameterSuiteV1* suite = parameterSuite();
    HostContext host;
    Effect descriptor{&host, effectDescriptorProperties(""), false};
    Effect instance{&host, PropertySet("instance"), true};
};

TEST_F(ParameterSuite, DefiningTwiceOrAnUnknownTypeFails) {
    EXPECT_EQ(suite->paramDefine(descriptor.params.handle(), kOfxParamTypeDouble, "d", nullptr),
              kOfxStatErrExists);
    EXPECT_EQ(suite->paramDefine(descriptor.params.handle(), "NoSuchType", "x", nullptr),
              kOfxStatErrUnknown);
    EXPECT_EQ(suite->paramDefine(instance.params.handle(), kOfxParamTypeDouble, "late", nullptr),
              kOfxStatErrBadHandle);
}

TEST_F(ParameterSuite, KeysInterpolateLinearlyRoundIntegersAndStepOtherTypes) {
    suite->paramSetValueAtTime(handle("d"), 0.0, 0.0);
    suite->paramSetValueAtTime(handle("d"), 10.0, 100.0);
    suite->paramSetValueAtTime(handle("pos"), 0.0, 0, 10);
    suite->paramSetValueAtTime(handle("pos"), 4.0, 3, 20);
    suite->paramSetValueAtTime(handle("s"), 5.0, "later");
    suite->paramSetValueAtTime(handle("s"), 1.0, "first");
    suite->paramSetValueAtTime(handle("flag"), 2.0, 1);

    struct Case {
        double time;
        double d;
        int x, y;
        const char* s;
        int flag;
    };
    const Case cases[] = {
        {-5.0, 0.0, 0, 10, "first", 1}, // before the first key: the first key's value
        {2.5, 25.0, 2, 16, "first", 1}, // 1.875 and 16.25 rounded to nearest
        {5.0, 50.0, 3, 20, "later", 1}, // a key of a stepped type takes effect at its time
        {99.0, 100.0, 3, 20, "later", 1},
    };
    for (const Case& c : cases) {
        double d = -1.0;
        int x = -1, y = -1, flag = -1;
        const char* s = nullptr;
        EXPECT_EQ(suite->paramGetValueAtTime(handle("d"), c.time, &d), kOfxStatOK);
        suite->paramGetValueAtTime(handle("pos"), c.time, &x, &y);
        suite->paramGetValueAtTime(handle("s"), c.time, &s);
        suite->paramGetValueAtTime(handle("flag"), c.time, &flag);
        EXPECT_DOUBLE_EQ(d, c.d) << c.time;
        EXPECT_EQ(x, c.x) << c.time;
        EXPECT_EQ(y, c.y) << c.time;
        EXPECT_STREQ(s, c.s) << c.time;
        EXPECT_EQ(flag, c.flag) << c.time;
    }
}

TEST_F(ParameterSuite, SetValueChangesTheConstantOrKeysTheCurrentTime) {
    suite->paramSetValue(handle("d"), 3.0);
    double d = 0.0;
    suite->paramGetValueAtTime(handle("d"), 50.0, &d);
    EXPECT_DOUBLE_EQ(d, 3.0);

    suite->paramSetValueAtTime(handle("d"), 0.0, 0.0);
    instance.time = 10.0;
    suite->paramSetValue(handle("d"), 20.0);
    unsigned int keys = 0;
    suite->paramGetNumKeys(handle("d"), &keys);
    EXPECT_EQ(keys, 2u);
    suite->paramGetValue(handle("d"), &d);
    EXPECT_DOUBLE_EQ(d, 20.0);
    suite->paramGetValueAtTime(handle("d"), 5.0, &d);
    EXPECT_DOUBLE_EQ(d, 10.0);
}

TEST_F(ParameterSuite, KeyQueriesDerivativeAndIntegralFollowTheCurve) {
    suite->paramSetValueAtTime(handle("d"), 0.0, 0.0);
    suite->paramSetValueAtTime(handle("d"), 10.0, 100.0);
    double v = 0.0;
    suite->paramGetDerivative(handle("d"), 5.0, &v);
    EXPECT_DOUBLE_EQ(v, 10.0);
    suite->paramGetIntegral(handle("d"), 0.0, 20.0, &v);
    EXPECT_DOUBLE_EQ(v, 500.0 + 1000.0);

    int index = -1;
    EXPECT_EQ(suite->paramGetKeyIndex(handle("d"), 10.0, 0, &index), kOfxStatOK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(suite->paramGetKeyIndex(handle("d"), 5.0, 1, &index), kOfxStatOK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(suite->paramGetKeyIndex(handle("d"), 5.0, -1, &index), kOfxStatOK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(suite->paramGetKeyIndex(handle("d"), 10.0, 1, &index), kOfxStatFailed);

    EXPECT_EQ(suite->paramDeleteKey(handle("d"), 0.0), kOfxStatOK);
    EXPECT_EQ(suite->paramDeleteKey(handle("d"), 0.0), kOfxStatErrBadIndex);
    EXPECT_EQ(suite->paramDeleteAllKeys(handle("d")), kOfxStatOK);
    suite->paramGetValueAtTime(handle("d"), -3.0, &v);
    EXPECT_DOUBLE_EQ(v, 100.0); // the last key's value stays as the constant
}

TEST_F(ParameterSuite, ATextHandedOutStaysValidAfterTheValueChanges) {
    suite->paramSetValue(handle("s"), "first");
    const char* first = nullptr;
    suite->paramGetValue(handle("s"), &first);
    suite->paramSetValue(handle("s"), "second, a longer text than the first");
    const char* second = nullptr;
    suite->paramGetValue(handle("s"), &second);
    EXPECT_STREQ(first, "first");
    EXPECT_STREQ(second, "second, a longer text than the first");
}

TEST_F(ParameterSuite, NonAnimatingParameterTakesNoKeys) {
    EXPECT_EQ(suite->paramSetValueAtTime(handle("still"), 1.0, 4), kOfxStatErrValue);
    EXPECT_EQ(suite->paramSetValue(handle("still"), 4), kOfxStatOK);
}

TEST_F(ParameterSuite, PluginChangesAreReportedBackNestedInTheChangeThatCausedThem) {
    EXPECT_EQ(suite->paramSetValue(handle("a"), 1), kOfxStatOK);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "a");
    EXPECT_EQ(seen[1].name, "b");
    EXPECT_EQ(seen[1].reason, kOfxChangePluginEdited);
    const std::vector<ChangeRecord> changes = instance.changes();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].depth, 0);
    EXPECT_EQ(changes[1].depth, 1);
    int b = 0;
    suite->paramGetValue(handle("b"), &b);
    EXPECT_EQ(b, 5);
}

TEST_F(ParameterSuite, PluginValuesOutsideTheRangeOrTheOptionsAreFaults) {
    instance.params.find("still")->props.setInts(kOfxParamPropMax, {10});
    instance.params.find("mode")->props.setStrings(kOfxParamPropChoiceOption, {"x", "y"});
    EXPECT_EQ(suite->paramSetValue(handle("still"), 10), kOfxStatOK);
    EXPECT_EQ(suite->paramSetValue(handle("mode"), 1), kOfxStatOK);
    EXPECT_TRUE(instance.faults().empty());
    EXPECT_EQ(suite->paramSetValue(handle("still"), 11), kOfxStatOK);
    EXPECT_EQ(suite->paramSetValue(handle("mode"), 2), kOfxStatOK);
    EXPECT_EQ(instance.faults().size(), 2u);
    int v = 0;
    suite->paramGetValue(handle("still"), &v);
    EXPECT_EQ(v, 11); // stored as given
}

TEST_F(ParameterSuite, ChangesDuringRenderAreRefused) {
    instance.beginFrame(0.0, nullptr, {1.0, 1.0});
    EXPECT_EQ(suite->paramSetValue(handle("d"), 2.0), kOfxStatFailed);
    instance.endFrame(nullptr);
    EXPECT_EQ(instance.faults().size(), 1u);
    EXPECT_TRUE(seen.empty());
}

} // namespace
