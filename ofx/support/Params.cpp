#include "Params.h"

#include "HostSuites.h"
#include "SupportExceptions.h"

namespace OFX {

namespace {
const OfxParameterSuiteV1& suite() {
    return Private::parameterSuite();
}
void check(OfxStatus status) {
    throwSuiteStatusException(status);
}
} // namespace

bool Param::getIsSecret() const {
    return _props.propGetInt(kOfxParamPropSecret, false) != 0;
}

bool Param::getIsEnable() const {
    return _props.propGetDimension(kOfxParamPropEnabled, false) == 0 ||
           _props.propGetInt(kOfxParamPropEnabled, false) != 0;
}

bool Param::getHostHasNativeOverlayHandle() const {
    return _props.propGetInt(kOfxParamPropHasHostOverlayHandle, false) != 0;
}

int IntParam::getValue() const {
    int v = 0;
    check(suite().paramGetValue(_handle, &v));
    return v;
}
int IntParam::getValueAtTime(double t) const {
    int v = 0;
    check(suite().paramGetValueAtTime(_handle, t, &v));
    return v;
}
void IntParam::setValue(int v) {
    check(suite().paramSetValue(_handle, v));
}
void IntParam::setValueAtTime(double t, int v) {
    check(suite().paramSetValueAtTime(_handle, t, v));
}

void Int2DParam::getValue(int& x, int& y) const {
    check(suite().paramGetValue(_handle, &x, &y));
}
void Int2DParam::getValueAtTime(double t, int& x, int& y) const {
    check(suite().paramGetValueAtTime(_handle, t, &x, &y));
}
void Int2DParam::setValue(int x, int y) {
    check(suite().paramSetValue(_handle, x, y));
}
void Int2DParam::setValueAtTime(double t, int x, int y) {
    check(suite().paramSetValueAtTime(_handle, t, x, y));
}

double DoubleParam::getValue() const {
    double v = 0;
    check(suite().paramGetValue(_handle, &v));
    return v;
}
double DoubleParam::getValueAtTime(double t) const {
    double v = 0;
    check(suite().paramGetValueAtTime(_handle, t, &v));
    return v;
}
void DoubleParam::setValue(double v) {
    check(suite().paramSetValue(_handle, v));
}
void DoubleParam::setValueAtTime(double t, double v) {
    check(suite().paramSetValueAtTime(_handle, t, v));
}

void Double3DParam::getValue(double& x, double& y, double& z) const {
    check(suite().paramGetValue(_handle, &x, &y, &z));
}
void Double3DParam::getValueAtTime(double t, double& x, double& y, double& z) const {
    check(suite().paramGetValueAtTime(_handle, t, &x, &y, &z));
}
void Double3DParam::setValue(double x, double y, double z) {
    check(suite().paramSetValue(_handle, x, y, z));
}
void Double3DParam::setValueAtTime(double t, double x, double y, double z) {
    check(suite().paramSetValueAtTime(_handle, t, x, y, z));
}

void RGBParam::getValue(double& r, double& g, double& b) const {
    check(suite().paramGetValue(_handle, &r, &g, &b));
}
void RGBParam::getValueAtTime(double t, double& r, double& g, double& b) const {
    check(suite().paramGetValueAtTime(_handle, t, &r, &g, &b));
}
void RGBParam::setValue(double r, double g, double b) {
    check(suite().paramSetValue(_handle, r, g, b));
}

void RGBAParam::getValue(double& r, double& g, double& b, double& a) const {
    check(suite().paramGetValue(_handle, &r, &g, &b, &a));
}
void RGBAParam::getValueAtTime(double t, double& r, double& g, double& b, double& a) const {
    check(suite().paramGetValueAtTime(_handle, t, &r, &g, &b, &a));
}
void RGBAParam::setValue(double r, double g, double b, double a) {
    check(suite().paramSetValue(_handle, r, g, b, a));
}
void RGBAParam::setValueAtTime(double t, double r, double g, double b, double a) {
    check(suite().paramSetValueAtTime(_handle, t, r, g, b, a));
}

bool BooleanParam::getValue() const {
    int v = 0;
    check(suite().paramGetValue(_handle, &v));
    return v != 0;
}
bool BooleanParam::getValueAtTime(double t) const {
    int v = 0;
    check(suite().paramGetValueAtTime(_handle, t, &v));
    return v != 0;
}
void BooleanParam::setValue(bool v) {
    check(suite().paramSetValue(_handle, int(v)));
}
void BooleanParam::setValueAtTime(double t, bool v) {
    check(suite().paramSetValueAtTime(_handle, t, int(v)));
}

int ChoiceParam::getValue() const {
    int v = 0;
    check(suite().paramGetValue(_handle, &v));
    return v;
}
int ChoiceParam::getValueAtTime(double t) const {
    int v = 0;
    check(suite().paramGetValueAtTime(_handle, t, &v));
    return v;
}
void ChoiceParam::setValue(int v) {
    check(suite().paramSetValue(_handle, v));
}
void ChoiceParam::setValueAtTime(double t, int v) {
    check(suite().paramSetValueAtTime(_handle, t, v));
}
int ChoiceParam::getNOptions() const {
    return _props.propGetDimension(kOfxParamPropChoiceOption);
}
void ChoiceParam::getOption(int ix, std::string& option) const {
    option = _props.propGetString(kOfxParamPropChoiceOption, ix);
}

void StringParam::getValue(std::string& v) const {
    char* s = nullptr;
    check(suite().paramGetValue(_handle, &s));
    v = s ? s : "";
}
void StringParam::getValueAtTime(double t, std::string& v) const {
    char* s = nullptr;
    check(suite().paramGetValueAtTime(_handle, t, &s));
    v = s ? s : "";
}
void StringParam::setValue(const std::string& v) {
    check(suite().paramSetValue(_handle, v.c_str()));
}
void StringParam::setValueAtTime(double t, const std::string& v) {
    check(suite().paramSetValueAtTime(_handle, t, v.c_str()));
}

ParamSet::~ParamSet() = default;

Param* ParamSet::fetchParam(const std::string& name, const char* type, Maker make) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _params.find(name);
    if (found == _params.end()) {
        OfxParamHandle handle = nullptr;
        OfxPropertySetHandle props = nullptr;
        check(suite().paramGetHandle(_paramSet, name.c_str(), &handle, &props));
        found = _params.emplace(name, make(name, handle, props)).first;
    }
    Param* param = found->second.get();
    if (param->getPropertySet().propGetString(kOfxParamPropType, false) != type)
        throw Exception::Suite(kOfxStatErrValue);
    return param;
}

} // namespace OFX
