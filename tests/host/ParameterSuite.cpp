#include "Effect.h"
#include "PropertyTables.h"
#include "Suites.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace ofxtest {

namespace {

// A parameter instance whose values the plug-in may read and write.
Param* valueParam(OfxParamHandle handle, OfxStatus* status) {
    Param* p = Param::fromHandle(handle);
    if (p == nullptr || !p->owner()->isInstance()) {
        *status = kOfxStatErrBadHandle;
        return nullptr;
    }
    if (p->kind().count == 0) {
        *status = kOfxStatErrUnsupported;
        return nullptr;
    }
    *status = kOfxStatOK;
    return p;
}

void writeValue(const Param& p, const ParamValue& v, const char* text, va_list args) {
    if (p.kind().text) {
        *va_arg(args, const char**) = text;
        return;
    }
    for (int i = 0; i < p.kind().count; ++i) {
        if (p.kind().integer) {
            *va_arg(args, int*) = int(std::lround(v.numbers[i]));
        } else {
            *va_arg(args, double*) = v.numbers[i];
        }
    }
}

ParamValue readValue(const Param& p, va_list args) {
    ParamValue v;
    if (p.kind().text) {
        const char* text = va_arg(args, const char*);
        v.text = text != nullptr ? text : "";
        return v;
    }
    for (int i = 0; i < p.kind().count; ++i) {
        v.numbers.push_back(p.kind().integer ? double(va_arg(args, int)) : va_arg(args, double));
    }
    return v;
}

// A stored change by the plug-in is reported back to it at once; the status of that nested
// action is logged with the change, not returned to the setter.
OfxStatus pluginChanged(Param& p) {
    p.owner()->reportParamChange(p, kOfxChangePluginEdited);
    return kOfxStatOK;
}

// A choice index past the options, or a number outside the parameter's range, is stored as
// given and recorded as a fault.
void checkPluginValue(Param& p, const ParamValue& v) {
    if (p.type() == kOfxParamTypeChoice) {
        const int options = p.props.dimension(kOfxParamPropChoiceOption);
        if (v.numbers[0] < 0 || v.numbers[0] >= options) {
            p.owner()->addFault("choice " + p.name() + " set to " +
                                std::to_string(int(v.numbers[0])) + " of " +
                                std::to_string(options) + " options");
        }
    }
    if (!p.kind().numericRange) {
        return;
    }
    for (int i = 0; i < p.kind().count; ++i) {
        const double low = p.kind().integer ? p.props.getInts(kOfxParamPropMin)[i]
                                            : p.props.getDoubles(kOfxParamPropMin)[i];
        const double high = p.kind().integer ? p.props.getInts(kOfxParamPropMax)[i]
                                             : p.props.getDoubles(kOfxParamPropMax)[i];
        if (v.numbers[i] < low || v.numbers[i] > high) {
            p.owner()->addFault(p.name() + " set outside its range");
        }
    }
}

bool refuseWhileRendering(Param& p) {
    if (!p.owner()->rendering()) {
        return false;
    }
    p.owner()->addFault("parameter " + p.name() + " set during render");
    return true;
}

OfxStatus paramDefine(OfxParamSetHandle setHandle, const char* type, const char* name,
                      OfxPropertySetHandle* props) {
    ParamSet* set = ParamSet::fromHandle(setHandle);
    if (set == nullptr || set->owner()->isInstance() || type == nullptr || name == nullptr) {
        return kOfxStatErrBadHandle;
    }
    if (set->find(name) != nullptr) {
        return kOfxStatErrExists;
    }
    if (std::string(type) == kOfxParamTypeParametric) {
        return kOfxStatErrUnsupported;
    }
    PropertySet descriptor;
    if (!paramDescriptorProperties(type, name, &descriptor)) {
        std::fprintf(stderr, "test host: unknown parameter type %s for %s\n", type, name);
        return kOfxStatErrUnknown;
    }
    Param& p = set->add(std::make_unique<Param>(name, type, descriptor, set->owner(), false));
    if (props != nullptr) {
        *props = p.props.handle();
    }
    return kOfxStatOK;
}

OfxStatus paramGetHandle(OfxParamSetHandle setHandle, const char* name, OfxParamHandle* param,
                         OfxPropertySetHandle* props) {
    ParamSet* set = ParamSet::fromHandle(setHandle);
    if (set == nullptr || name == nullptr) {
        return kOfxStatErrBadHandle;
    }
    Param* p = set->find(name);
    if (p == nullptr) {
        return kOfxStatErrUnknown;
    }
    if (param != nullptr) {
        *param = p->handle();
    }
    if (props != nullptr) {
        *props = p->props.handle();
    }
    return kOfxStatOK;
}

OfxStatus paramSetGetPropertySet(OfxParamSetHandle setHandle, OfxPropertySetHandle* props) {
    ParamSet* set = ParamSet::fromHandle(setHandle);
    if (set == nullptr || props == nullptr) {
        return kOfxStatErrBadHandle;
    }
    *props = set->props.handle();
    return kOfxStatOK;
}

OfxStatus paramGetPropertySet(OfxParamHandle handle, OfxPropertySetHandle* props) {
    Param* p = Param::fromHandle(handle);
    if (p == nullptr || props == nullptr) {
        return kOfxStatErrBadHandle;
    }
    *props = p->props.handle();
    return kOfxStatOK;
}

OfxStatus getValueAt(OfxParamHandle handle, bool current, OfxTime time, va_list args) {
    OfxStatus status;
    Param* p = valueParam(handle, &status);
    if (p == nullptr) {
        return status;
    }
    const double t = current ? p->owner()->time.load() : time;
    const ParamValue v = p->kind().text ? ParamValue{} : p->valueAt(t);
    writeValue(*p, v, p->kind().text ? p->textAt(t) : nullptr, args);
    return kOfxStatOK;
}

OfxStatus paramGetValue(OfxParamHandle handle, ...) {
    va_list args;
    va_start(args, handle);
    const OfxStatus status = getValueAt(handle, true, 0.0, args);
    va_end(args);
    return status;
}

OfxStatus paramGetValueAtTime(OfxParamHandle handle, OfxTime time, ...) {
    va_list args;
    va_start(args, time);
    const OfxStatus status = getValueAt(handle, false, time, args);
    va_end(args);
    return status;
}

OfxStatus paramGetDerivative(OfxParamHandle handle, OfxTime time, ...) {
    OfxStatus status;
    Param* p = valueParam(handle, &status);
    if (p == nullptr) {
        return status;
    }
    if (!p->kind().isDouble) {
        return kOfxStatErrUnsupported;
    }
    va_list args;
    va_start(args, time);
    for (int i = 0; i < p->kind().count; ++i) {
        *va_arg(args, double*) = p->derivativeAt(time, i);
    }
    va_end(args);
    return kOfxStatOK;
}

OfxStatus paramGetIntegral(OfxParamHandle handle, OfxTime time1, OfxTime time2, ...) {
    OfxStatus status;
    Param* p = valueParam(handle, &status);
    if (p == nullptr) {
        return status;
    }
    if (!p->kind().isDouble) {
        return kOfxStatErrUnsupported;
    }
    va_list args;
    va_start(args, time2);
    for (int i = 0; i < p->kind().count; ++i) {
        *va_arg(args, double*) = p->integral(time1, time2, i);
    }
    va_end(args);
    return kOfxStatOK;
}

OfxStatus paramSetValue(OfxParamHandle handle, ...) {
    OfxStatus status;
    Param* p = valueParam(handle, &status);
    if (p == nullptr) {
        return status;
    }
    if (refuseWhileRendering(*p)) {
        return kOfxStatFailed;
    }
    va_list args;
    va_start(args, handle);
    const ParamValue v = readValue(*p, args);
    va_end(args);
    checkPluginValue(*p, p->normalise(v));
    p->setValue(v, p->owner()->time.load());
    return pluginChanged(*p);
}

OfxStatus paramSetValueAtTime(OfxParamHandle handle, OfxTime time, ...) {
    OfxStatus status;
    Param* p = valueParam(handle, &status);
    if (p == nullptr) {
        return status;
    }
    if (!p->animates()) {
        return kOfxStatErrValue;
    }
    if (refuseWhileRendering(*p)) {
        return kOfxStatFailed;
    }
    va_list args;
    va_start(args, time);
    const ParamValue v = readValue(*p, args);
    va_end(args);
    checkPluginValue(*p, p->normalise(v));
    p->setKey(time, v);
    return pluginChanged(*p);
}

OfxStatus paramGetNumKeys(OfxParamHandle handle, unsigned int* count) {
    OfxStatus status;
    Param* p = valueParam(handle, &status);
    if (p == nullptr) {
        return status;
    }
    *count = static_cast<unsigned int>(p->keyTimes().size());
    return kOfxStatOK;
}

OfxStatus paramGetKeyTime(OfxParamHandle handle, unsigned int nth, OfxTime* time) {
    OfxStatus status;
    Param* p = valueParam(handle, &status);
    if (p == nullptr) {
        return status;
    }
    const std::vector<double> times = p->keyTimes();
    if (nth >= times.size()) {
        return kOfxStatErrBadIndex;
    }
    *time = times[nth];
    return kOfxStatOK;
}

OfxStatus paramGetKeyIndex(OfxParamHandle handle, OfxTime time, int direction, int* index) {
    OfxStatus status;
    Param* p = valueParam(handle, &status);
    if (p == nullptr) {
        return status;
    }
    const std::vector<double> times = p->keyTimes();
    int found = -1;
    for (int i = 0; i < int(times.size()); ++i) {
        if (direction == 0 && std::fabs(times[i] - time) <= keyTimeTolerance) {
            found = i;
        } else if (direction > 0 && times[i] > time + keyTimeTolerance && found < 0) {
            found = i;
        } else if (direction < 0 && times[i] < time - keyTimeTolerance) {
            found = i;
        }
    }
    if (found < 0) {
        return kOfxStatFailed;
    }
    *index = found;
    return kOfxStatOK;
}

OfxStatus paramDeleteKey(OfxParamHandle handle, OfxTime time) {
    OfxStatus status;
    Param* p = valueParam(handle, &status);
    if (p == nullptr) {
        return status;
    }
    if (!p->deleteKey(time)) {
        return kOfxStatErrBadIndex;
    }
    return pluginChanged(*p);
}

OfxStatus paramDeleteAllKeys(OfxParamHandle handle) {
    OfxStatus status;
    Param* p = valueParam(handle, &status);
    if (p == nullptr) {
        return status;
    }
    p->deleteAllKeys();
    return pluginChanged(*p);
}

OfxStatus paramCopy(OfxParamHandle to, OfxParamHandle from, OfxTime offset,
                    const OfxRangeD* range) {
    OfxStatus status;
    Param* dst = valueParam(to, &status);
    Param* src = dst != nullptr ? valueParam(from, &status) : nullptr;
    if (src == nullptr) {
        return status;
    }
    if (src->type() != dst->type()) {
        return kOfxStatErrValue;
    }
    dst->copyFrom(*src, offset, range);
    return pluginChanged(*dst);
}

OfxStatus paramEditBegin(OfxParamSetHandle setHandle, const char* name) {
    ParamSet* set = ParamSet::fromHandle(setHandle);
    if (set == nullptr || name == nullptr) {
        return kOfxStatErrBadHandle;
    }
    ++set->editDepth;
    return kOfxStatOK;
}

OfxStatus paramEditEnd(OfxParamSetHandle setHandle) {
    ParamSet* set = ParamSet::fromHandle(setHandle);
    if (set == nullptr || set->editDepth == 0) {
        return kOfxStatErrBadHandle;
    }
    --set->editDepth;
    return kOfxStatOK;
}

const OfxParameterSuiteV1 suite = {
    paramDefine,      paramGetHandle,      paramSetGetPropertySet, paramGetPropertySet,
    paramGetValue,    paramGetValueAtTime, paramGetDerivative,     paramGetIntegral,
    paramSetValue,    paramSetValueAtTime, paramGetNumKeys,        paramGetKeyTime,
    paramGetKeyIndex, paramDeleteKey,      paramDeleteAllKeys,     paramCopy,
    paramEditBegin,   paramEditEnd,
};

} // namespace

const OfxParameterSuiteV1* parameterSuite() {
    return &suite;
}

} // namespace ofxtest
