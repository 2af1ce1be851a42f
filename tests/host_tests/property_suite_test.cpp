#include "PropertySet.h"

#include <gtest/gtest.h>

using namespace ofxtest;

namespace {

class PropertySuite : public ::testing::Test {
protected:
    PropertySuite() {
        set.addInt("fixed", {1, 2}, 2);
        set.addString("list", {}, 0);
        set.addDouble("scale", {1.0});
        set.addPointer("data");
        set.addString("readOnly", {"host"}, 1, Access::HostOnly);
    }
    const OfxPropertySuiteV1* suite = propertySuite();
    PropertySet set{"test set"};
    OfxPropertySetHandle h() { return set.handle(); }
};

TEST_F(PropertySuite, FixedDimensionKeepsItsSizeAndRejectsIndicesBeyondIt) {
    EXPECT_EQ(suite->propSetInt(h(), "fixed", 1, 7), kOfxStatOK);
    EXPECT_EQ(suite->propSetInt(h(), "fixed", 2, 7), kOfxStatErrBadIndex);
    EXPECT_EQ(suite->propSetInt(h(), "fixed", -1, 7), kOfxStatErrBadIndex);
    int v = 0;
    EXPECT_EQ(suite->propGetInt(h(), "fixed", 1, &v), kOfxStatOK);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(suite->propGetInt(h(), "fixed", 2, &v), kOfxStatErrBadIndex);
    int n = 0;
    EXPECT_EQ(suite->propGetDimension(h(), "fixed", &n), kOfxStatOK);
    EXPECT_EQ(n, 2);
}

TEST_F(PropertySuite, VariableDimensionGrowsOneIndexAtATimeAndSetNReplacesAll) {
    EXPECT_EQ(suite->propSetString(h(), "list", 0, "a"), kOfxStatOK);
    EXPECT_EQ(suite->propSetString(h(), "list", 1, "b"), kOfxStatOK);
    EXPECT_EQ(suite->propSetString(h(), "list", 3, "gap"), kOfxStatErrBadIndex);
    EXPECT_EQ(set.getStrings("list"), (std::vector<std::string>{"a", "b"}));

    const char* const values[] = {"x"};
    EXPECT_EQ(suite->propSetStringN(h(), "list", 1, values), kOfxStatOK);
    EXPECT_EQ(set.getStrings("list"), (std::vector<std::string>{"x"}));
    char* out[2] = {nullptr, nullptr};
    EXPECT_EQ(suite->propGetStringN(h(), "list", 2, out), kOfxStatErrBadIndex);
    EXPECT_EQ(suite->propGetStringN(h(), "list", 1, out), kOfxStatOK);
    EXPECT_STREQ(out[0], "x");
}

TEST_F(PropertySuite, UnknownNamesWrongTypesAndReadOnlyPropertiesAreRefused) {
    struct Case {
        const char* what;
        OfxStatus status;
        OfxStatus expected;
    };
    double d = 0.0;
    const Case cases[] = {
        {"unknown name", suite->propSetInt(h(), "nothing", 0, 1), kOfxStatErrUnknown},
        {"int into double", suite->propSetInt(h(), "scale", 0, 1), kOfxStatErrUnknown},
        {"double read of int", suite->propGetDouble(h(), "fixed", 0, &d), kOfxStatErrUnknown},
        {"plug-in write of host-only", suite->propSetString(h(), "readOnly", 0, "x"),
         kOfxStatErrValue},
        {"reset of host-only", suite->propReset(h(), "readOnly"), kOfxStatErrValue},
        {"null handle", suite->propSetInt(nullptr, "fixed", 0, 1), kOfxStatErrBadHandle},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, c.expected) << c.what;
    }
    EXPECT_EQ(set.getString("readOnly"), "host");
}

TEST_F(PropertySuite, ResetRestoresTheDefaultValuesAndDimension) {
    suite->propSetString(h(), "list", 0, "a");
    suite->propSetInt(h(), "fixed", 0, 9);
    EXPECT_EQ(suite->propReset(h(), "list"), kOfxStatOK);
    EXPECT_EQ(suite->propReset(h(), "fixed"), kOfxStatOK);
    EXPECT_TRUE(set.getStrings("list").empty());
    EXPECT_EQ(set.getInts("fixed"), (std::vector<int>{1, 2}));
}

TEST_F(PropertySuite, PointersAndStringsRoundTrip) {
    int target = 0;
    EXPECT_EQ(suite->propSetPointer(h(), "data", 0, &target), kOfxStatOK);
    void* p = nullptr;
    EXPECT_EQ(suite->propGetPointer(h(), "data", 0, &p), kOfxStatOK);
    EXPECT_EQ(p, &target);
    EXPECT_EQ(suite->propSetString(h(), "list", 0, nullptr), kOfxStatOK);
    EXPECT_EQ(set.getString("list"), "");
}

} // namespace
