#include "Param.h"

#include <cmath>
#include <iterator>

namespace ofxtest {

bool paramKindOf(const std::string& type, ParamKind* kind) {
    struct Entry {
        const char* type;
        ParamKind kind;
    };
    // count, integer, text, interpolates, canAnimate, numericRange, isDouble
    static const Entry table[] = {
        {kOfxParamTypeInteger, {1, true, false, true, true, true, false}},
        {kOfxParamTypeInteger2D, {2, true, false, true, true, true, false}},
        {kOfxParamTypeInteger3D, {3, true, false, true, true, true, false}},
        {kOfxParamTypeDouble, {1, false, false, true, true, true, true}},
        {kOfxParamTypeDouble2D, {2, false, false, true, true, true, true}},
        {kOfxParamTypeDouble3D, {3, false, false, true, true, true, true}},
        {kOfxParamTypeRGB, {3, false, false, true, true, true, false}},
        {kOfxParamTypeRGBA, {4, false, false, true, true, true, false}},
        {kOfxParamTypeBoolean, {1, true, false, false, true, false, false}},
        {kOfxParamTypeChoice, {1, true, false, false, true, false, false}},
        {kOfxParamTypeString, {1, false, true, false, true, false, false}},
        {kOfxParamTypeCustom, {1, false, true, false, true, false, false}},
        {kOfxParamTypePushButton, {0, false, false, false, false, false, false}},
        {kOfxParamTypeGroup, {0, false, false, false, false, false, false}},
        {kOfxParamTypePage, {0, false, false, false, false, false, false}},
    };
    for (const Entry& e : table) {
        if (type == e.type) {
            *kind = e.kind;
            return true;
        }
    }
    return false;
}

Param::Param(std::string name, std::string type, const PropertySet& properties, Effect* owner,
             bool instance)
    : props(properties), name_(std::move(name)), type_(std::move(type)), owner_(owner) {
    paramKindOf(type_, &kind_);
    if (!instance) {
        return;
    }
    props.setString(kOfxPropType, kOfxTypeParameterInstance);
    if (kind_.text) {
        constant_.text = props.getString(kOfxParamPropDefault);
    } else if (kind_.integer) {
        for (int v : props.getInts(kOfxParamPropDefault)) {
            constant_.numbers.push_back(v);
        }
    } else if (kind_.count > 0) {
        constant_.numbers = props.getDoubles(kOfxParamPropDefault);
    }
    constant_ = normalise(constant_);
}

Param* Param::fromHandle(OfxParamHandle handle) {
    auto* p = reinterpret_cast<Param*>(handle);
    return p != nullptr && p->magic_ == magicValue ? p : nullptr;
}

OfxParamHandle Param::handle() const {
    return reinterpret_cast<OfxParamHandle>(const_cast<Param*>(this));
}

bool Param::animates() const {
    return kind_.canAnimate && props.has(kOfxParamPropAnimates) &&
           props.getInt(kOfxParamPropAnimates) != 0;
}

ParamValue Param::normalise(const ParamValue& value) const {
    ParamValue v = value;
    if (kind_.text) {
        v.numbers.clear();
        return v;
    }
    v.text.clear();
    v.numbers.resize(kind_.count, v.numbers.empty() ? 0.0 : v.numbers.back());
    if (kind_.integer) {
        for (double& n : v.numbers) {
            n = std::round(n);
        }
    }
    return v;
}

const ParamValue& Param::stepAtLocked(double time) const {
    // The last key at or before the time, else the first key.
    auto it = keys_.upper_bound(time + keyTimeTolerance);
    if (it == keys_.begin()) {
        return it->second;
    }
    return std::prev(it)->second;
}

ParamValue Param::valueAtLocked(double time) const {
    if (keys_.empty()) {
        return constant_;
    }
    if (!kind_.interpolates) {
        return stepAtLocked(time);
    }
    auto after = keys_.lower_bound(time);
    if (after == keys_.begin()) {
        return after->second;
    }
    if (after == keys_.end()) {
        return std::prev(after)->second;
    }
    auto before = std::prev(after);
    const double span = after->first - before->first;
    const double f = (time - before->first) / span;
    ParamValue v = before->second;
    for (std::size_t i = 0; i < v.numbers.size(); ++i) {
        v.numbers[i] += (after->second.numbers[i] - before->second.numbers[i]) * f;
    }
    return normalise(v);
}

ParamValue Param::valueAt(double time) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return valueAtLocked(time);
}

const char* Param::textAt(double time) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string& text = keys_.empty() ? constant_.text : stepAtLocked(time).text;
    return texts_.insert(text).first->c_str();
}

double Param::derivativeAt(double time, int component) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (keys_.size() < 2 || !kind_.interpolates) {
        return 0.0;
    }
    auto after = keys_.upper_bound(time);
    if (after == keys_.begin() || after == keys_.end()) {
        return 0.0;
    }
    auto before = std::prev(after);
    return (after->second.numbers[component] - before->second.numbers[component]) /
           (after->first - before->first);
}

double Param::integral(double t1, double t2, int component) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Exact for piecewise-linear curves: trapezoids between the key times inside [t1, t2].
    std::vector<double> points{t1};
    for (const auto& key : keys_) {
        if (key.first > t1 && key.first < t2) {
            points.push_back(key.first);
        }
    }
    points.push_back(t2);
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double a = valueAtLocked(points[i - 1]).numbers[component];
        const double b = valueAtLocked(points[i]).numbers[component];
        sum += (a + b) * 0.5 * (points[i] - points[i - 1]);
    }
    return sum;
}

void Param::setValue(const ParamValue& value, double now) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (keys_.empty()) {
        constant_ = normalise(value);
        return;
    }
    auto near = keys_.lower_bound(now - keyTimeTolerance);
    if (near != keys_.end() && std::fabs(near->first - now) <= keyTimeTolerance) {
        near->second = normalise(value);
    } else {
        keys_[now] = normalise(value);
    }
}

void Param::setKey(double time, const ParamValue& value) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto near = keys_.lower_bound(time - keyTimeTolerance);
        if (near != keys_.end() && std::fabs(near->first - time) <= keyTimeTolerance) {
            near->second = normalise(value);
        } else {
            keys_[time] = normalise(value);
        }
    }
    updateAnimatingProperty();
}

std::vector<double> Param::keyTimes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<double> times;
    for (const auto& key : keys_) {
        times.push_back(key.first);
    }
    return times;
}

bool Param::deleteKey(double time) {
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto near = keys_.lower_bound(time - keyTimeTolerance);
        if (near != keys_.end() && std::fabs(near->first - time) <= keyTimeTolerance) {
            if (keys_.size() == 1) {
                constant_ = near->second;
            }
            keys_.erase(near);
            found = true;
        }
    }
    updateAnimatingProperty();
    return found;
}

void Param::deleteAllKeys() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (keys_.size() == 1) {
            constant_ = keys_.begin()->second;
        }
        keys_.clear();
    }
    updateAnimatingProperty();
}

void Param::copyFrom(const Param& from, double offset, const OfxRangeD* range) {
    if (&from == this) {
        return;
    }
    std::scoped_lock lock(mutex_, from.mutex_);
    constant_ = normalise(from.constant_);
    keys_.clear();
    const bool limited = range != nullptr && !(range->min == 0.0 && range->max == 0.0);
    for (const auto& key : from.keys_) {
        if (!limited || (key.first >= range->min && key.first <= range->max)) {
            keys_[key.first + offset] = normalise(key.second);
        }
    }
    if (props.has(kOfxParamPropIsAnimating)) {
        props.setInt(kOfxParamPropIsAnimating, keys_.empty() ? 0 : 1);
    }
}

void Param::updateAnimatingProperty() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (props.has(kOfxParamPropIsAnimating)) {
        props.setInt(kOfxParamPropIsAnimating, keys_.empty() ? 0 : 1);
    }
}

} // namespace ofxtest
