#pragma once

// The host record and the suites fetched from it. Optional suites stay null when the host
// lacks them, which turns the matching feature off.

#include <ofxCore.h>
#include <ofxImageEffect.h>
#include <ofxInteract.h>
#include <ofxMessage.h>
#include <ofxParam.h>
#include <ofxProperty.h>
#include <ofxTimeLine.h>

namespace OFX {
namespace Private {

struct HostSuites {
    OfxHost* host = nullptr;
    const OfxPropertySuiteV1* property = nullptr;
    const OfxImageEffectSuiteV1* imageEffect = nullptr;
    const OfxParameterSuiteV1* parameter = nullptr;
    const OfxMessageSuiteV2* messageV2 = nullptr;
    const OfxTimeLineSuiteV1* timeLine = nullptr;
    const OfxInteractSuiteV1* interact = nullptr;
};

extern HostSuites gSuites;

// Set by the host through the plug-in record before any action.
void setHost(OfxHost* host);

// Fetches the suites; throws Exception::HostInadequate when a mandatory one is missing.
void fetchSuites();

// The mandatory suites, throwing Exception::HostInadequate before fetchSuites succeeded.
const OfxPropertySuiteV1& propertySuite();
const OfxImageEffectSuiteV1& imageEffectSuite();
const OfxParameterSuiteV1& parameterSuite();

} // namespace Private
} // namespace OFX
