#pragma once

// An in-memory host: property, image-effect, parameter and interact suites over plain structs,
// with only the calls the tests reach.

#include "FakePropertySuite.h"

#include <ofxCore.h>
#include <ofxImageEffect.h>
#include <ofxInteract.h>
#include <ofxParam.h>

#include <map>
#include <string>

// Two-dimensional integer values are enough for the parameters the tests read and write.
struct OfxParamStruct {
    OfxPropertySetStruct props;
    int x = 0, y = 0;
    int writes = 0;
};

struct OfxParamSetStruct {
    std::map<std::string, OfxParamStruct> params;
};

struct OfxImageEffectStruct {
    OfxPropertySetStruct props;
    OfxParamSetStruct paramSet;
    std::map<std::string, OfxPropertySetStruct> clips;
};

struct OfxInteract {
    OfxPropertySetStruct props;
    int redraws = 0;
};

struct FakeHost {
    FakeHost();
    OfxPropertySetStruct props;
    bool withParameterSuite = true;
    OfxHost host;
    int releasedImages = 0;

    // The host whose suites answer; set by the constructor.
    static FakeHost* current;
};

FakeValue intValue(int i);
FakeValue pointerValue(void* p);
