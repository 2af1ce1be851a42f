#include "FakeHost.h"

#include <cstdarg>
#include <cstring>

FakeHost* FakeHost::current = nullptr;

FakeValue intValue(int i) {
    FakeValue v;
    v.i = i;
    return v;
}

FakeValue pointerValue(void* p) {
    FakeValue v;
    v.p = p;
    return v;
}

namespace {

OfxStatus getEffectProps(OfxImageEffectHandle effect, OfxPropertySetHandle* props) {
    *props = &effect->props;
    return kOfxStatOK;
}

OfxStatus getParamSet(OfxImageEffectHandle effect, OfxParamSetHandle* paramSet) {
    *paramSet = &effect->paramSet;
    return kOfxStatOK;
}

OfxStatus clipDefine(OfxImageEffectHandle effect, const char* name, OfxPropertySetHandle* props) {
    *props = &effect->clips[name];
    return kOfxStatOK;
}

OfxStatus clipReleaseImage(OfxPropertySetHandle) {
    ++FakeHost::current->releasedImages;
    return kOfxStatOK;
}

OfxStatus paramDefine(OfxParamSetHandle set, const char* type, const char* name,
                      OfxPropertySetHandle* props) {
    *props = &set->params[name].props;
    (*props)->values[kOfxParamPropType] = {FakeValue{type}};
    return kOfxStatOK;
}

OfxStatus paramGetHandle(OfxParamSetHandle set, const char* name, OfxParamHandle* param,
                         OfxPropertySetHandle* props) {
    auto found = set->params.find(name);
    if (found == set->params.end())
        return kOfxStatErrUnknown;
    *param = &found->second;
    if (props)
        *props = &found->second.props;
    return kOfxStatOK;
}

OfxStatus paramGetValueAtTime(OfxParamHandle param, OfxTime time, ...) {
    va_list args;
    va_start(args, time);
    *va_arg(args, int*) = param->x;
    *va_arg(args, int*) = param->y;
    va_end(args);
    return kOfxStatOK;
}

OfxStatus paramSetValue(OfxParamHandle param, ...) {
    va_list args;
    va_start(args, param);
    param->x = va_arg(args, int);
    param->y = va_arg(args, int);
    va_end(args);
    ++param->writes;
    return kOfxStatOK;
}

OfxStatus interactGetPropertySet(OfxInteractHandle interact, OfxPropertySetHandle* props) {
    *props = &interact->props;
    return kOfxStatOK;
}

OfxStatus interactRedraw(OfxInteractHandle interact) {
    ++interact->redraws;
    return kOfxStatOK;
}

OfxImageEffectSuiteV1 makeImageEffectSuite() {
    OfxImageEffectSuiteV1 suite{};
    suite.getPropertySet = getEffectProps;
    suite.getParamSet = getParamSet;
    suite.clipDefine = clipDefine;
    suite.clipReleaseImage = clipReleaseImage;
    return suite;
}

OfxParameterSuiteV1 makeParameterSuite() {
    OfxParameterSuiteV1 suite{};
    suite.paramDefine = paramDefine;
    suite.paramGetHandle = paramGetHandle;
    suite.paramGetValueAtTime = paramGetValueAtTime;
    suite.paramSetValue = paramSetValue;
    return suite;
}

OfxInteractSuiteV1 makeInteractSuite() {
    OfxInteractSuiteV1 suite{};
    suite.interactGetPropertySet = interactGetPropertySet;
    suite.interactRedraw = interactRedraw;
    return suite;
}

const OfxImageEffectSuiteV1 kImageEffectSuite = makeImageEffectSuite();
const OfxParameterSuiteV1 kParameterSuite = makeParameterSuite();
const OfxInteractSuiteV1 kInteractSuite = makeInteractSuite();

const void* fetchSuite(OfxPropertySetHandle, const char* name, int version) {
    if (version != 1)
        return nullptr;
    if (!std::strcmp(name, kOfxPropertySuite))
        return fakePropertySuite();
    if (!std::strcmp(name, kOfxImageEffectSuite))
        return &kImageEffectSuite;
    if (!std::strcmp(name, kOfxParameterSuite) && FakeHost::current->withParameterSuite)
        return &kParameterSuite;
    if (!std::strcmp(name, kOfxInteractSuite))
        return &kInteractSuite;
    return nullptr;
}

} // namespace

FakeHost::FakeHost() : host{&props, fetchSuite} {
    current = this;
}
