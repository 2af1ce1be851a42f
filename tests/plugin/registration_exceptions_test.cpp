#include "TestHost.h"

#include "ofxImageEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ofxtest;

namespace {

// Drives the fault probe through the actions up to the one that reaches `operation` and
// returns the status the host gets for it.
OfxStatus statusWhenThrowing(const std::string& operation, const std::string& kind) {
    HostOptions options;
    options.hostName = "faults:" + operation + "=" + kind;
    return statusOf([&] {
        TestHost host(PARVELIN_FAULT_BUNDLE, options);
        Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
        instance.setParam("a", 1);
        instance.regionOfDefinition(0.0);
        instance.render(0.0);
    });
}

TEST(RegistrationExceptions, AnEscapingExceptionBecomesTheStatusOfItsAction) {
    const char* operations[] = {"load",           "describe",           "describeInContext",
                                "createInstance", "construct",          "clipPreferences",
                                "changedParam",   "regionOfDefinition", "render"};
    struct Kind {
        const char* name;
        OfxStatus status;
    };
    const Kind kinds[] = {
        {"suite", kOfxStatErrBadIndex}, // a suite error keeps its status
        {"host", kOfxStatErrMissingHostFeature},
        {"memory", kOfxStatErrMemory},
        {"other", kOfxStatFailed},
    };
    for (const char* operation : operations) {
        for (const Kind& kind : kinds) {
            EXPECT_EQ(statusWhenThrowing(operation, kind.name), kind.status)
                << operation << " throwing " << kind.name;
        }
    }
}

TEST(RegistrationExceptions, WithoutFaultsEveryActionSucceeds) {
    EXPECT_EQ(statusWhenThrowing("nothing", "other"), kOfxStatOK);
}

TEST(RegistrationExceptions, AFailedConstructionLeavesNoInstanceBehind) {
    HostOptions options;
    options.hostName = "faults:construct=other";
    TestHost host(PARVELIN_FAULT_BUNDLE, options);
    EXPECT_EQ(statusOf([&] { host.createInstance(kOfxImageEffectContextGeneral); }),
              kOfxStatFailed);
    // The host and the library stay usable after the failed action.
    EXPECT_EQ(host.describeInContext(kOfxImageEffectContextGeneral).clips.size(), 2u);
}

TEST(RegistrationExceptions, NamesThatResolveToNothingAreHostFaults) {
    HostOptions options;
    options.hostName = "faults:badNames";
    TestHost host(PARVELIN_FAULT_BUNDLE, options);
    host.describeInContext(kOfxImageEffectContextGeneral);
    EXPECT_EQ(host.faults().size(), 3u); // page child, parent and clip-preferences slave
}

} // namespace
