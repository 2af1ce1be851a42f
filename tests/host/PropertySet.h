#pragma once

#include "ofxCore.h"
#include "ofxProperty.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ofxtest {

enum class PropType { Pointer, String, Double, Int };

// Who may change a property through the property suite. The host itself may always write.
enum class Access { PluginWrites, HostOnly };

// One named, typed property. A dimension of 0 means the number of values is variable.
struct Property {
    PropType type = PropType::Int;
    int dimension = 1;
    Access access = Access::PluginWrites;
    std::vector<void*> pointers;
    std::vector<std::string> strings;
    std::vector<double> doubles;
    std::vector<int> ints;
    int pluginWrites = 0; // successful writes through the property suite

    int size() const;
    void resize(int n);
};

// A property set with the fixed list of properties the standard gives its kind of object.
// The property suite works on it through OfxPropertySetHandle; tests read it directly.
class PropertySet {
public:
    explicit PropertySet(std::string kind = "property set");
    PropertySet(const PropertySet& other);
    PropertySet& operator=(const PropertySet& other);

    OfxPropertySetHandle handle() const;
    static PropertySet* fromHandle(OfxPropertySetHandle handle);
    const std::string& kind() const { return kind_; }

    // Definitions: add a property with its default values.
    void addPointer(const std::string& name, int dimension = 1,
                    Access access = Access::PluginWrites);
    void addString(const std::string& name, std::vector<std::string> defaults, int dimension = 1,
                   Access access = Access::PluginWrites);
    void addDouble(const std::string& name, std::vector<double> defaults, int dimension = 1,
                   Access access = Access::PluginWrites);
    void addInt(const std::string& name, std::vector<int> defaults, int dimension = 1,
                Access access = Access::PluginWrites);
    void remove(const std::string& name);
    void setAccess(const std::string& name, Access access);

    bool has(const std::string& name) const;
    const Property& at(const std::string& name) const;
    Property& at(const std::string& name);
    int dimension(const std::string& name) const;
    // Whether the plug-in wrote the property through the suite.
    bool pluginWrote(const std::string& name) const { return at(name).pluginWrites > 0; }
    std::vector<std::string> names() const;

    // Reads for tests and for the host; they throw std::out_of_range on an unknown name or
    // an index beyond the values.
    void* getPointer(const std::string& name, int index = 0) const;
    std::string getString(const std::string& name, int index = 0) const;
    double getDouble(const std::string& name, int index = 0) const;
    int getInt(const std::string& name, int index = 0) const;
    const std::vector<std::string>& getStrings(const std::string& name) const;
    const std::vector<double>& getDoubles(const std::string& name) const;
    const std::vector<int>& getInts(const std::string& name) const;

    // Host-side writes: the property must exist and have the type; access is not checked.
    void setPointer(const std::string& name, void* value, int index = 0);
    void setString(const std::string& name, const std::string& value, int index = 0);
    void setDouble(const std::string& name, double value, int index = 0);
    void setInt(const std::string& name, int value, int index = 0);
    void setStrings(const std::string& name, std::vector<std::string> values);
    void setDoubles(const std::string& name, std::vector<double> values);
    void setInts(const std::string& name, std::vector<int> values);

    // The property suite's rules, shared by the suite functions.
    OfxStatus suiteSet(const char* name, PropType type, int index, const void* value);
    OfxStatus suiteSetN(const char* name, PropType type, int count, const void* values);
    OfxStatus suiteGet(const char* name, PropType type, int index, void* value) const;
    OfxStatus suiteGetN(const char* name, PropType type, int count, void* values) const;
    OfxStatus suiteReset(const char* name);
    OfxStatus suiteDimension(const char* name, int* count) const;

    // Opaque link to the object that owns the set (an image record, for instance).
    void* owner = nullptr;

private:
    OfxStatus findForSuite(const char* name, PropType type, bool forWrite, Property** out) const;
    void copyFrom(const PropertySet& other);

    static constexpr std::uint32_t magicValue = 0x50524F50; // "PROP"
    std::uint32_t magic_ = magicValue;
    std::string kind_;
    std::map<std::string, Property> props_;
    std::map<std::string, Property> defaults_;
};

// The property suite, version 1.
const OfxPropertySuiteV1* propertySuite();

const char* propTypeName(PropType type);

} // namespace ofxtest
