#include "PropertySet.h"

#include <cstdio>
#include <stdexcept>

namespace ofxtest {

int Property::size() const {
    switch (type) {
    case PropType::Pointer:
        return static_cast<int>(pointers.size());
    case PropType::String:
        return static_cast<int>(strings.size());
    case PropType::Double:
        return static_cast<int>(doubles.size());
    case PropType::Int:
        return static_cast<int>(ints.size());
    }
    return 0;
}

void Property::resize(int n) {
    switch (type) {
    case PropType::Pointer:
        pointers.resize(n, nullptr);
        break;
    case PropType::String:
        strings.resize(n);
        break;
    case PropType::Double:
        doubles.resize(n, 0.0);
        break;
    case PropType::Int:
        ints.resize(n, 0);
        break;
    }
}

const char* propTypeName(PropType type) {
    switch (type) {
    case PropType::Pointer:
        return "pointer";
    case PropType::String:
        return "string";
    case PropType::Double:
        return "double";
    case PropType::Int:
        return "int";
    }
    return "?";
}

PropertySet::PropertySet(std::string kind) : kind_(std::move(kind)) {}

PropertySet::PropertySet(const PropertySet& other) {
    copyFrom(other);
}

PropertySet& PropertySet::operator=(const PropertySet& other) {
    if (this != &other) {
        copyFrom(other);
    }
    return *this;
}

void PropertySet::copyFrom(const PropertySet& other) {
    kind_ = other.kind_;
    props_ = other.props_;
    defaults_ = other.defaults_;
    owner = nullptr;
}

OfxPropertySetHandle PropertySet::handle() const {
    return reinterpret_cast<OfxPropertySetHandle>(const_cast<PropertySet*>(this));
}

PropertySet* PropertySet::fromHandle(OfxPropertySetHandle handle) {
    auto* set = reinterpret_cast<PropertySet*>(handle);
    if (set == nullptr || set->magic_ != magicValue) {
        return nullptr;
    }
    return set;
}

namespace {
Property makeProperty(PropType type, int dimension, Access access) {
    Property p;
    p.type = type;
    p.dimension = dimension;
    p.access = access;
    return p;
}
} // namespace

void PropertySet::addPointer(const std::string& name, int dimension, Access access) {
    Property p = makeProperty(PropType::Pointer, dimension, access);
    p.pointers.assign(dimension, nullptr);
    props_[name] = p;
    defaults_[name] = p;
}

void PropertySet::addString(const std::string& name, std::vector<std::string> defaults,
                            int dimension, Access access) {
    Property p = makeProperty(PropType::String, dimension, access);
    p.strings = std::move(defaults);
    props_[name] = p;
    defaults_[name] = p;
}

void PropertySet::addDouble(const std::string& name, std::vector<double> defaults, int dimension,
                            Access access) {
    Property p = makeProperty(PropType::Double, dimension, access);
    p.doubles = std::move(defaults);
    props_[name] = p;
    defaults_[name] = p;
}

void PropertySet::addInt(const std::string& name, std::vector<int> defaults, int dimension,
                         Access access) {
    Property p = makeProperty(PropType::Int, dimension, access);
    p.ints = std::move(defaults);
    props_[name] = p;
    defaults_[name] = p;
}

void PropertySet::remove(const std::string& name) {
    props_.erase(name);
    defaults_.erase(name);
}

void PropertySet::setAccess(const std::string& name, Access access) {
    at(name).access = access;
}

bool PropertySet::has(const std::string& name) const {
    return props_.count(name) != 0;
}

const Property& PropertySet::at(const std::string& name) const {
    auto it = props_.find(name);
    if (it == props_.end()) {
        throw std::out_of_range(kind_ + " has no property " + name);
    }
    return it->second;
}

Property& PropertySet::at(const std::string& name) {
    return const_cast<Property&>(static_cast<const PropertySet*>(this)->at(name));
}

int PropertySet::dimension(const std::string& name) const {
    return at(name).size();
}

std::vector<std::string> PropertySet::names() const {
    std::vector<std::string> result;
    for (const auto& entry : props_) {
        result.push_back(entry.first);
    }
    return result;
}

namespace {
template <typename T>
const T& valueAt(const std::vector<T>& values, const std::string& kind, const std::string& name,
                 int index) {
    if (index < 0 || index >= static_cast<int>(values.size())) {
        throw std::out_of_range(kind + ": index " + std::to_string(index) + " beyond " + name);
    }
    return values[index];
}

void requireType(const Property& p, PropType type, const std::string& kind,
                 const std::string& name) {
    if (p.type != type) {
        throw std::out_of_range(kind + ": " + name + " is a " + propTypeName(p.type) +
                                " property, not a " + propTypeName(type) + " one");
    }
}

template <typename T> void storeAt(std::vector<T>& values, int index, const T& value) {
    if (index >= static_cast<int>(values.size())) {
        values.resize(index + 1);
    }
    values[index] = value;
}
} // namespace

void* PropertySet::getPointer(const std::string& name, int index) const {
    const Property& p = at(name);
    requireType(p, PropType::Pointer, kind_, name);
    return valueAt(p.pointers, kind_, name, index);
}

std::string PropertySet::getString(const std::string& name, int index) const {
    const Property& p = at(name);
    requireType(p, PropType::String, kind_, name);
    return valueAt(p.strings, kind_, name, index);
}

double PropertySet::getDouble(const std::string& name, int index) const {
    const Property& p = at(name);
    requireType(p, PropType::Double, kind_, name);
    return valueAt(p.doubles, kind_, name, index);
}

int PropertySet::getInt(const std::string& name, int index) const {
    const Property& p = at(name);
    requireType(p, PropType::Int, kind_, name);
    return valueAt(p.ints, kind_, name, index);
}

const std::vector<std::string>& PropertySet::getStrings(const std::string& name) const {
    const Property& p = at(name);
    requireType(p, PropType::String, kind_, name);
    return p.strings;
}

const std::vector<double>& PropertySet::getDoubles(const std::string& name) const {
    const Property& p = at(name);
    requireType(p, PropType::Double, kind_, name);
    return p.doubles;
}

const std::vector<int>& PropertySet::getInts(const std::string& name) const {
    const Property& p = at(name);
    requireType(p, PropType::Int, kind_, name);
    return p.ints;
}

void PropertySet::setPointer(const std::string& name, void* value, int index) {
    Property& p = at(name);
    requireType(p, PropType::Pointer, kind_, name);
    storeAt(p.pointers, index, value);
}

void PropertySet::setString(const std::string& name, const std::string& value, int index) {
    Property& p = at(name);
    requireType(p, PropType::String, kind_, name);
    storeAt(p.strings, index, value);
}

void PropertySet::setDouble(const std::string& name, double value, int index) {
    Property& p = at(name);
    requireType(p, PropType::Double, kind_, name);
    storeAt(p.doubles, index, value);
}

void PropertySet::setInt(const std::string& name, int value, int index) {
    Property& p = at(name);
    requireType(p, PropType::Int, kind_, name);
    storeAt(p.ints, index, value);
}

void PropertySet::setStrings(const std::string& name, std::vector<std::string> values) {
    Property& p = at(name);
    requireType(p, PropType::String, kind_, name);
    p.strings = std::move(values);
}

void PropertySet::setDoubles(const std::string& name, std::vector<double> values) {
    Property& p = at(name);
    requireType(p, PropType::Double, kind_, name);
    p.doubles = std::move(values);
}

void PropertySet::setInts(const std::string& name, std::vector<int> values) {
    Property& p = at(name);
    requireType(p, PropType::Int, kind_, name);
    p.ints = std::move(values);
}

// Suite rules: an unknown name, or a property of another type, is kOfxStatErrUnknown; an index
// outside the values is kOfxStatErrBadIndex; a plug-in write to a host-only property is
// kOfxStatErrValue. A variable-dimension property grows by one when a plug-in sets the index
// just past its end.
OfxStatus PropertySet::findForSuite(const char* name, PropType type, bool forWrite,
                                    Property** out) const {
    if (name == nullptr) {
        return kOfxStatErrUnknown;
    }
    auto it = props_.find(name);
    if (it == props_.end() || it->second.type != type) {
        if (forWrite) {
            std::fprintf(stderr, "test host: %s: no %s property %s\n", kind_.c_str(),
                         propTypeName(type), name);
        }
        return kOfxStatErrUnknown;
    }
    if (forWrite && it->second.access == Access::HostOnly) {
        std::fprintf(stderr, "test host: %s: property %s is read-only for plug-ins\n",
                     kind_.c_str(), name);
        return kOfxStatErrValue;
    }
    *out = const_cast<Property*>(&it->second);
    return kOfxStatOK;
}

namespace {
void storeOne(Property& p, int index, const void* value) {
    switch (p.type) {
    case PropType::Pointer:
        p.pointers[index] = *static_cast<void* const*>(value);
        break;
    case PropType::String: {
        const char* text = *static_cast<const char* const*>(value);
        p.strings[index] = text != nullptr ? text : "";
        break;
    }
    case PropType::Double:
        p.doubles[index] = *static_cast<const double*>(value);
        break;
    case PropType::Int:
        p.ints[index] = *static_cast<const int*>(value);
        break;
    }
}

void loadOne(const Property& p, int index, void* value) {
    switch (p.type) {
    case PropType::Pointer:
        *static_cast<void**>(value) = p.pointers[index];
        break;
    case PropType::String:
        *static_cast<const char**>(value) = p.strings[index].c_str();
        break;
    case PropType::Double:
        *static_cast<double*>(value) = p.doubles[index];
        break;
    case PropType::Int:
        *static_cast<int*>(value) = p.ints[index];
        break;
    }
}

std::size_t elementSize(PropType type) {
    switch (type) {
    case PropType::Pointer:
        return sizeof(void*);
    case PropType::String:
        return sizeof(const char*);
    case PropType::Double:
        return sizeof(double);
    case PropType::Int:
        return sizeof(int);
    }
    return 0;
}

const void* elementAt(const void* values, PropType type, int index) {
    return static_cast<const char*>(values) + elementSize(type) * index;
}

void* elementAt(void* values, PropType type, int index) {
    return static_cast<char*>(values) + elementSize(type) * index;
}
} // namespace

OfxStatus PropertySet::suiteSet(const char* name, PropType type, int index, const void* value) {
    Property* p = nullptr;
    if (OfxStatus st = findForSuite(name, type, true, &p); st != kOfxStatOK) {
        return st;
    }
    const int size = p->size();
    const bool fits = p->dimension > 0 ? index < p->dimension : index <= size;
    if (index < 0 || !fits) {
        std::fprintf(stderr, "test host: %s: index %d out of range for %s\n", kind_.c_str(), index,
                     name);
        return kOfxStatErrBadIndex;
    }
    if (index >= size) {
        p->resize(index + 1);
    }
    storeOne(*p, index, value);
    ++p->pluginWrites;
    return kOfxStatOK;
}

OfxStatus PropertySet::suiteSetN(const char* name, PropType type, int count, const void* values) {
    Property* p = nullptr;
    if (OfxStatus st = findForSuite(name, type, true, &p); st != kOfxStatOK) {
        return st;
    }
    if (count < 0 || (p->dimension > 0 && count > p->dimension)) {
        return kOfxStatErrBadIndex;
    }
    if (p->dimension == 0) {
        p->resize(count);
    }
    for (int i = 0; i < count; ++i) {
        storeOne(*p, i, elementAt(values, type, i));
    }
    ++p->pluginWrites;
    return kOfxStatOK;
}

OfxStatus PropertySet::suiteGet(const char* name, PropType type, int index, void* value) const {
    Property* p = nullptr;
    if (OfxStatus st = findForSuite(name, type, false, &p); st != kOfxStatOK) {
        return st;
    }
    if (index < 0 || index >= p->size()) {
        return kOfxStatErrBadIndex;
    }
    loadOne(*p, index, value);
    return kOfxStatOK;
}

OfxStatus PropertySet::suiteGetN(const char* name, PropType type, int count, void* values) const {
    Property* p = nullptr;
    if (OfxStatus st = findForSuite(name, type, false, &p); st != kOfxStatOK) {
        return st;
    }
    if (count < 0 || count > p->size()) {
        return kOfxStatErrBadIndex;
    }
    for (int i = 0; i < count; ++i) {
        loadOne(*p, i, elementAt(values, type, i));
    }
    return kOfxStatOK;
}

OfxStatus PropertySet::suiteReset(const char* name) {
    if (name == nullptr || !has(name)) {
        return kOfxStatErrUnknown;
    }
    Property& p = props_.at(name);
    if (p.access == Access::HostOnly) {
        return kOfxStatErrValue;
    }
    p = defaults_.at(name);
    return kOfxStatOK;
}

OfxStatus PropertySet::suiteDimension(const char* name, int* count) const {
    if (name == nullptr || !has(name)) {
        return kOfxStatErrUnknown;
    }
    *count = props_.at(name).size();
    return kOfxStatOK;
}

namespace {
template <PropType type, typename T>
OfxStatus propSet(OfxPropertySetHandle h, const char* name, int index, T value) {
    PropertySet* set = PropertySet::fromHandle(h);
    return set == nullptr ? kOfxStatErrBadHandle : set->suiteSet(name, type, index, &value);
}

template <PropType type, typename T>
OfxStatus propSetN(OfxPropertySetHandle h, const char* name, int count, const T* values) {
    PropertySet* set = PropertySet::fromHandle(h);
    return set == nullptr ? kOfxStatErrBadHandle : set->suiteSetN(name, type, count, values);
}

template <PropType type, typename T>
OfxStatus propGet(OfxPropertySetHandle h, const char* name, int index, T* value) {
    PropertySet* set = PropertySet::fromHandle(h);
    if (set == nullptr) {
        return kOfxStatErrBadHandle;
    }
    if (value == nullptr) {
        return kOfxStatErrValue;
    }
    return set->suiteGet(name, type, index, value);
}

template <PropType type, typename T>
OfxStatus propGetN(OfxPropertySetHandle h, const char* name, int count, T* values) {
    PropertySet* set = PropertySet::fromHandle(h);
    if (set == nullptr) {
        return kOfxStatErrBadHandle;
    }
    if (values == nullptr && count > 0) {
        return kOfxStatErrValue;
    }
    return set->suiteGetN(name, type, count, values);
}

OfxStatus propReset(OfxPropertySetHandle h, const char* name) {
    PropertySet* set = PropertySet::fromHandle(h);
    return set == nullptr ? kOfxStatErrBadHandle : set->suiteReset(name);
}

OfxStatus propGetDimension(OfxPropertySetHandle h, const char* name, int* count) {
    PropertySet* set = PropertySet::fromHandle(h);
    if (set == nullptr) {
        return kOfxStatErrBadHandle;
    }
    return count == nullptr ? kOfxStatErrValue : set->suiteDimension(name, count);
}

const OfxPropertySuiteV1 suiteV1 = {
    propSet<PropType::Pointer, void*>,
    propSet<PropType::String, const char*>,
    propSet<PropType::Double, double>,
    propSet<PropType::Int, int>,
    propSetN<PropType::Pointer, void* const>,
    propSetN<PropType::String, const char* const>,
    propSetN<PropType::Double, double>,
    propSetN<PropType::Int, int>,
    propGet<PropType::Pointer, void*>,
    propGet<PropType::String, char*>,
    propGet<PropType::Double, double>,
    propGet<PropType::Int, int>,
    propGetN<PropType::Pointer, void*>,
    propGetN<PropType::String, char*>,
    propGetN<PropType::Double, double>,
    propGetN<PropType::Int, int>,
    propReset,
    propGetDimension,
};
} // namespace

const OfxPropertySuiteV1* propertySuite() {
    return &suiteV1;
}

} // namespace ofxtest
