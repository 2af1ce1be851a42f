#include "PropertySet.h"

#include "HostSuites.h"
#include "SupportExceptions.h"

namespace OFX {

namespace {
const OfxPropertySuiteV1& suite() {
    return Private::propertySuite();
}

// Returns true on success; throws or returns false on failure.
bool check(OfxStatus status, bool throwOnFailure) {
    if (status == kOfxStatOK)
        return true;
    if (throwOnFailure)
        throwSuiteStatusException(status);
    return false;
}
} // namespace

void PropertySet::propSetPointer(const char* property, void* value, int idx, bool throwOnFailure) {
    check(suite().propSetPointer(_handle, property, idx, value), throwOnFailure);
}

void PropertySet::propSetString(const char* property, const std::string& value, int idx,
                                bool throwOnFailure) {
    check(suite().propSetString(_handle, property, idx, value.c_str()), throwOnFailure);
}

void PropertySet::propSetDouble(const char* property, double value, int idx, bool throwOnFailure) {
    check(suite().propSetDouble(_handle, property, idx, value), throwOnFailure);
}

void PropertySet::propSetInt(const char* property, int value, int idx, bool throwOnFailure) {
    check(suite().propSetInt(_handle, property, idx, value), throwOnFailure);
}

void* PropertySet::propGetPointer(const char* property, int idx, bool throwOnFailure) const {
    void* value = nullptr;
    if (!check(suite().propGetPointer(_handle, property, idx, &value), throwOnFailure))
        return nullptr;
    return value;
}

std::string PropertySet::propGetString(const char* property, int idx, bool throwOnFailure) const {
    char* value = nullptr;
    if (!check(suite().propGetString(_handle, property, idx, &value), throwOnFailure) || !value)
        return std::string();
    return std::string(value);
}

double PropertySet::propGetDouble(const char* property, int idx, bool throwOnFailure) const {
    double value = 0;
    if (!check(suite().propGetDouble(_handle, property, idx, &value), throwOnFailure))
        return 0;
    return value;
}

int PropertySet::propGetInt(const char* property, int idx, bool throwOnFailure) const {
    int value = 0;
    if (!check(suite().propGetInt(_handle, property, idx, &value), throwOnFailure))
        return 0;
    return value;
}

int PropertySet::propGetDimension(const char* property, bool throwOnFailure) const {
    int count = 0;
    if (!check(suite().propGetDimension(_handle, property, &count), throwOnFailure))
        return 0;
    return count;
}

void PropertySet::propAppendString(const char* property, const std::string& value) {
    propSetString(property, value, propGetDimension(property, false));
}

} // namespace OFX
