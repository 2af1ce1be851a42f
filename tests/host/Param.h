#pragma once

#include "PropertySet.h"

#include "ofxParam.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ofxtest {

class Effect;

// A parameter value as tests and the host store it: numbers (ints held exactly as doubles,
// booleans as 0 and 1) or a text for string parameters.
struct ParamValue {
    std::vector<double> numbers;
    std::string text;

    ParamValue() = default;
    ParamValue(int v) : numbers{static_cast<double>(v)} {}
    ParamValue(bool v) : numbers{v ? 1.0 : 0.0} {}
    ParamValue(double v) : numbers{v} {}
    ParamValue(const char* s) : text(s) {}
    ParamValue(std::string s) : text(std::move(s)) {}
    ParamValue(std::initializer_list<double> v) : numbers(v) {}
    ParamValue(std::vector<double> v) : numbers(std::move(v)) {}

    bool operator==(const ParamValue& o) const { return numbers == o.numbers && text == o.text; }
    bool operator!=(const ParamValue& o) const { return !(*this == o); }
};

// What a parameter type holds and how it animates.
struct ParamKind {
    int count = 0;            // number of values; 0 for types without a value
    bool integer = false;     // values are ints (integer, boolean, choice types)
    bool text = false;        // one string value
    bool interpolates = true; // linear between keys; otherwise a step at each key
    bool canAnimate = false;
    bool numericRange = false; // has min, max and display range
    bool isDouble = false;     // has the double-only properties
};

// The kind of a kOfxParamType* string; false for types the host does not know or support.
bool paramKindOf(const std::string& type, ParamKind* kind);

// One parameter instance: its properties, its constant value and its animation keys.
class Param {
public:
    // A descriptor only holds properties; an instance takes its value from the default.
    Param(std::string name, std::string type, const PropertySet& properties, Effect* owner,
          bool instance);

    static Param* fromHandle(OfxParamHandle handle);
    OfxParamHandle handle() const;

    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    const ParamKind& kind() const { return kind_; }
    Effect* owner() const { return owner_; }
    PropertySet props;

    bool animates() const;
    // Value at a time: the constant value without keys, otherwise the keys interpolated
    // (linear for numbers, integer types rounded to nearest; a step for the others), held
    // constant before the first and after the last key.
    ParamValue valueAt(double time) const;
    // The text at a time. Every text handed out stays valid as long as the parameter, so a
    // render may go on reading it while the host's thread changes the value.
    const char* textAt(double time) const;
    double derivativeAt(double time, int component) const;
    double integral(double t1, double t2, int component) const;

    // Without keys the constant changes; with keys a key is set at `now`.
    void setValue(const ParamValue& value, double now);
    void setKey(double time, const ParamValue& value);
    std::vector<double> keyTimes() const;
    bool deleteKey(double time);
    void deleteAllKeys();
    // Copies the value and the keys of `from`, keys shifted by `offset` and, when `range` is
    // not null and not (0, 0), only keys inside it.
    void copyFrom(const Param& from, double offset, const OfxRangeD* range);

    // Brings a value to this parameter's shape (count of numbers, integers rounded).
    ParamValue normalise(const ParamValue& value) const;

private:
    static constexpr std::uint32_t magicValue = 0x5041524D; // "PARM"
    ParamValue valueAtLocked(double time) const;
    const ParamValue& stepAtLocked(double time) const;
    void updateAnimatingProperty();

    std::uint32_t magic_ = magicValue;
    std::string name_;
    std::string type_;
    ParamKind kind_;
    Effect* owner_;
    mutable std::mutex mutex_;
    ParamValue constant_;
    std::map<double, ParamValue> keys_;
    mutable std::set<std::string> texts_;
};

// Matching tolerance for key times.
constexpr double keyTimeTolerance = 1e-6;

} // namespace ofxtest
