#include "Effect.h"
#include "Interact.h"
#include "PropertySet.h"
#include "Suites.h"

#include <cstdlib>
#include <cstring>

namespace ofxtest {

namespace {

OfxStatus memoryAlloc(void* /*handle*/, size_t nBytes, void** data) {
    if (data == nullptr) {
        return kOfxStatErrBadHandle;
    }
    *data = std::malloc(nBytes == 0 ? 1 : nBytes);
    return *data != nullptr ? kOfxStatOK : kOfxStatErrMemory;
}

OfxStatus memoryFree(void* data) {
    std::free(data);
    return kOfxStatOK;
}

// The time line of an instance: its current time and the project's frame range.
OfxStatus getTime(void* instance, double* time) {
    Effect* effect = Effect::fromHandle(instance);
    if (effect == nullptr || time == nullptr) {
        return kOfxStatErrBadHandle;
    }
    *time = effect->time.load();
    return kOfxStatOK;
}

OfxStatus gotoTime(void* instance, double time) {
    Effect* effect = Effect::fromHandle(instance);
    if (effect == nullptr) {
        return kOfxStatErrBadHandle;
    }
    effect->time = time;
    return kOfxStatOK;
}

OfxStatus getTimeBounds(void* instance, double* first, double* last) {
    Effect* effect = Effect::fromHandle(instance);
    if (effect == nullptr || first == nullptr || last == nullptr) {
        return kOfxStatErrBadHandle;
    }
    *first = effect->host()->options.frameRange.min;
    *last = effect->host()->options.frameRange.max;
    return kOfxStatOK;
}

OfxStatus interactSwapBuffers(OfxInteractHandle handle) {
    return Interact::fromHandle(handle) != nullptr ? kOfxStatOK : kOfxStatErrBadHandle;
}

OfxStatus interactRedraw(OfxInteractHandle handle) {
    Interact* interact = Interact::fromHandle(handle);
    if (interact == nullptr) {
        return kOfxStatErrBadHandle;
    }
    ++interact->redraws;
    return kOfxStatOK;
}

OfxStatus interactGetPropertySet(OfxInteractHandle handle, OfxPropertySetHandle* props) {
    Interact* interact = Interact::fromHandle(handle);
    if (interact == nullptr || props == nullptr) {
        return kOfxStatErrBadHandle;
    }
    *props = interact->props.handle();
    return kOfxStatOK;
}

const OfxMemorySuiteV1 memory = {memoryAlloc, memoryFree};
const OfxTimeLineSuiteV1 timeLine = {getTime, gotoTime, getTimeBounds};
const OfxInteractSuiteV1 interact = {interactSwapBuffers, interactRedraw, interactGetPropertySet};

} // namespace

const OfxMemorySuiteV1* memorySuite() {
    return &memory;
}
const OfxTimeLineSuiteV1* timeLineSuite() {
    return &timeLine;
}
const OfxInteractSuiteV1* interactSuite() {
    return &interact;
}

const void* fetchSuite(OfxPropertySetHandle /*host*/, const char* name, int version) {
    if (name == nullptr) {
        return nullptr;
    }
    struct Entry {
        const char* name;
        int version;
        const void* suite;
    };
    const Entry suites[] = {
        {kOfxPropertySuite, 1, propertySuite()},
        {kOfxImageEffectSuite, 1, imageEffectSuite()},
        {kOfxParameterSuite, 1, parameterSuite()},
        {kOfxMemorySuite, 1, memorySuite()},
        {kOfxMultiThreadSuite, 1, multiThreadSuite()},
        {kOfxMessageSuite, 1, messageSuiteV1()},
        {kOfxMessageSuite, 2, messageSuiteV2()},
        {kOfxProgressSuite, 1, progressSuiteV1()},
        {kOfxProgressSuite, 2, progressSuiteV2()},
        {kOfxTimeLineSuite, 1, timeLineSuite()},
        {kOfxInteractSuite, 1, interactSuite()},
    };
    for (const Entry& e : suites) {
        if (std::strcmp(e.name, name) == 0 && e.version == version) {
            return e.suite;
        }
    }
    return nullptr;
}

} // namespace ofxtest
