#pragma once

// Parameter instances of an effect, fetched by name from the effect's ParamSet, which owns them.

#include "PropertySet.h"

#include <ofxParam.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace OFX {

class Param {
public:
    Param(const std::string& name, OfxParamHandle handle, OfxPropertySetHandle props)
        : _name(name), _handle(handle), _props(props) {}
    virtual ~Param() = default;
    Param(const Param&) = delete;
    Param& operator=(const Param&) = delete;

    const std::string& getName() const { return _name; }
    OfxParamHandle getHandle() const { return _handle; }
    PropertySet& getPropertySet() { return _props; }

    bool getIsSecret() const;
    bool getIsEnable() const;
    // True when the host draws its own overlay handle for this parameter.
    bool getHostHasNativeOverlayHandle() const;

protected:
    std::string _name;
    OfxParamHandle _handle;
    PropertySet _props;
};

class IntParam : public Param {
public:
    static constexpr const char* kType = kOfxParamTypeInteger;
    using Param::Param;
    int getValue() const;
    int getValueAtTime(double t) const;
    void getValue(int& v) const { v = getValue(); }
    void getValueAtTime(double t, int& v) const { v = getValueAtTime(t); }
    void setValue(int v);
    void setValueAtTime(double t, int v);
};

class Int2DParam : public Param {
public:
    static constexpr const char* kType = kOfxParamTypeInteger2D;
    using Param::Param;
    void getValue(int& x, int& y) const;
    void getValueAtTime(double t, int& x, int& y) const;
    void setValue(int x, int y);
    void setValueAtTime(double t, int x, int y);
};

class DoubleParam : public Param {
public:
    static constexpr const char* kType = kOfxParamTypeDouble;
    using Param::Param;
    double getValue() const;
    double getValueAtTime(double t) const;
    void getValue(double& v) const { v = getValue(); }
    void getValueAtTime(double t, double& v) const { v = getValueAtTime(t); }
    void setValue(double v);
    void setValueAtTime(double t, double v);
};

class Double3DParam : public Param {
public:
    static constexpr const char* kType = kOfxParamTypeDouble3D;
    using Param::Param;
    void getValue(double& x, double& y, double& z) const;
    void getValueAtTime(double t, double& x, double& y, double& z) const;
    void setValue(double x, double y, double z);
    void setValueAtTime(double t, double x, double y, double z);
};

class RGBParam : public Param {
public:
    static constexpr const char* kType = kOfxParamTypeRGB;
    using Param::Param;
    void getValue(double& r, double& g, double& b) const;
    void getValueAtTime(double t, double& r, double& g, double& b) const;
    void setValue(double r, double g, double b);
};

class RGBAParam : public Param {
public:
    static constexpr const char* kType = kOfxParamTypeRGBA;
    using Param::Param;
    void getValue(double& r, double& g, double& b, double& a) const;
    void getValueAtTime(double t, double& r, double& g, double& b, double& a) const;
    void setValue(double r, double g, double b, double a);
    void setValueAtTime(double t, double r, double g, double b, double a);
};

class BooleanParam : public Param {
public:
    static constexpr const char* kType = kOfxParamTypeBoolean;
    using Param::Param;
    bool getValue() const;
    bool getValueAtTime(double t) const;
    void getValue(bool& v) const { v = getValue(); }
    void getValueAtTime(double t, bool& v) const { v = getValueAtTime(t); }
    void setValue(bool v);
    void setValueAtTime(double t, bool v);
};

class ChoiceParam : public Param {
public:
    static constexpr const char* kType = kOfxParamTypeChoice;
    using Param::Param;
    int getValue() const;
    int getValueAtTime(double t) const;
    void getValue(int& v) const { v = getValue(); }
    void getValueAtTime(double t, int& v) const { v = getValueAtTime(t); }
    void setValue(int v);
    void setValueAtTime(double t, int v);
    int getNOptions() const;
    // The option text at an index.
    void getOption(int ix, std::string& option) const;
};

class StringParam : public Param {
public:
    static constexpr const char* kType = kOfxParamTypeString;
    using Param::Param;
    void getValue(std::string& v) const;
    void getValueAtTime(double t, std::string& v) const;
    void setValue(const std::string& v);
    void setValueAtTime(double t, const std::string& v);
};

class PushButtonParam : public Param {
public:
    static constexpr const char* kType = kOfxParamTypePushButton;
    using Param::Param;
};

// The parameters of one effect instance; fetches throw when the host knows no such parameter.
class ParamSet {
public:
    ParamSet() = default;
    virtual ~ParamSet();
    ParamSet(const ParamSet&) = delete;
    ParamSet& operator=(const ParamSet&) = delete;

    IntParam* fetchIntParam(const std::string& name) { return fetch<IntParam>(name); }
    Int2DParam* fetchInt2DParam(const std::string& name) { return fetch<Int2DParam>(name); }
    DoubleParam* fetchDoubleParam(const std::string& name) { return fetch<DoubleParam>(name); }
    Double3DParam* fetchDouble3DParam(const std::string& name) {
        return fetch<Double3DParam>(name);
    }
    RGBParam* fetchRGBParam(const std::string& name) { return fetch<RGBParam>(name); }
    RGBAParam* fetchRGBAParam(const std::string& name) { return fetch<RGBAParam>(name); }
    BooleanParam* fetchBooleanParam(const std::string& name) { return fetch<BooleanParam>(name); }
    ChoiceParam* fetchChoiceParam(const std::string& name) { return fetch<ChoiceParam>(name); }
    StringParam* fetchStringParam(const std::string& name) { return fetch<StringParam>(name); }
    PushButtonParam* fetchPushButtonParam(const std::string& name) {
        return fetch<PushButtonParam>(name);
    }

protected:
    void setParamSetHandle(OfxParamSetHandle handle) { _paramSet = handle; }

private:
    // Returns the one object per name; throws Exception::Suite for an unknown name and
    // Exception::Suite(kOfxStatErrValue) when the parameter has another type.
    using Maker = std::unique_ptr<Param> (*)(const std::string&, OfxParamHandle,
                                             OfxPropertySetHandle);
    Param* fetchParam(const std::string& name, const char* type, Maker make);
    template <class PARAM> PARAM* fetch(const std::string& name) {
        Maker make = [](const std::string& n, OfxParamHandle h,
                        OfxPropertySetHandle p) -> std::unique_ptr<Param> {
            return std::make_unique<PARAM>(n, h, p);
        };
        return static_cast<PARAM*>(fetchParam(name, PARAM::kType, make));
    }

    OfxParamSetHandle _paramSet = nullptr;
    std::mutex _mutex;
    std::map<std::string, std::unique_ptr<Param>> _params;
};

} // namespace OFX
