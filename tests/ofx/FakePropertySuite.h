#pragma once

// A property suite over in-memory property sets, enough to drive the support layer without a host.

#include <ofxProperty.h>

#include <map>
#include <string>
#include <vector>

struct FakeValue {
    std::string s;
    double d = 0;
    int i = 0;
    void* p = nullptr;
};

struct OfxPropertySetStruct {
    std::map<std::string, std::vector<FakeValue>> values;
};

// The suite; reads of unknown properties or indices fail with kOfxStatErrUnknown or
// kOfxStatErrBadIndex.
const OfxPropertySuiteV1* fakePropertySuite();
