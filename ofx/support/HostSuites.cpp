#include "HostSuites.h"

#include "SupportExceptions.h"

namespace OFX {
namespace Private {

HostSuites gSuites;

void setHost(OfxHost* host) {
    gSuites = HostSuites();
    gSuites.host = host;
}

namespace {
template <class SUITE> const SUITE* fetch(const char* name, int version) {
    OfxHost* host = gSuites.host;
    if (!host || !host->fetchSuite)
        return nullptr;
    return static_cast<const SUITE*>(host->fetchSuite(host->host, name, version));
}
} // namespace

void fetchSuites() {
    gSuites.property = fetch<OfxPropertySuiteV1>(kOfxPropertySuite, 1);
    gSuites.imageEffect = fetch<OfxImageEffectSuiteV1>(kOfxImageEffectSuite, 1);
    gSuites.parameter = fetch<OfxParameterSuiteV1>(kOfxParameterSuite, 1);
    gSuites.messageV2 = fetch<OfxMessageSuiteV2>(kOfxMessageSuite, 2);
    gSuites.timeLine = fetch<OfxTimeLineSuiteV1>(kOfxTimeLineSuite, 1);
    gSuites.interact = fetch<OfxInteractSuiteV1>(kOfxInteractSuite, 1);
    if (!gSuites.property || !gSuites.imageEffect || !gSuites.parameter)
        throw Exception::HostInadequate("host lacks the property, image-effect or parameter suite");
}

const OfxPropertySuiteV1& propertySuite() {
    if (!gSuites.property)
        throw Exception::HostInadequate("no property suite");
    return *gSuites.property;
}

const OfxImageEffectSuiteV1& imageEffectSuite() {
    if (!gSuites.imageEffect)
        throw Exception::HostInadequate("no image-effect suite");
    return *gSuites.imageEffect;
}

const OfxParameterSuiteV1& parameterSuite() {
    if (!gSuites.parameter)
        throw Exception::HostInadequate("no parameter suite");
    return *gSuites.parameter;
}

} // namespace Private
} // namespace OFX
