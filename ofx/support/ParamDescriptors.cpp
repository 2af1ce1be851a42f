#include "ParamDescriptors.h"

#include <ofxParam.h>

#include <initializer_list>

namespace OFX {

void ParamDescriptor::setLabel(const std::string& label) {
    _props.propSetString(kOfxPropLabel, label);
}

void ParamDescriptor::setHint(const std::string& hint) {
    _props.propSetString(kOfxParamPropHint, hint);
}

void ParamDescriptor::setLabelAndHint(const std::string& label, const std::string& hint) {
    setLabel(label);
    setHint(hint);
}

void ParamDescriptor::setIsSecret(bool secret) {
    _props.propSetInt(kOfxParamPropSecret, secret);
}

void ParamDescriptor::setEnabled(bool enabled) {
    _props.propSetInt(kOfxParamPropEnabled, enabled);
}

void ParamDescriptor::setParent(const GroupParamDescriptor& group) {
    _props.propSetString(kOfxParamPropParent, group.getName());
}

void ValueParamDescriptor::setAnimates(bool animates) {
    _props.propSetInt(kOfxParamPropAnimates, animates);
}

void ValueParamDescriptor::setEvaluateOnChange(bool evaluate) {
    _props.propSetInt(kOfxParamPropEvaluateOnChange, evaluate);
}

namespace {
void setInts(PropertySet& props, const char* property, std::initializer_list<int> values) {
    int idx = 0;
    for (int v : values)
        props.propSetInt(property, v, idx++);
}

void setDoubles(PropertySet& props, const char* property, std::initializer_list<double> values) {
    int idx = 0;
    for (double v : values)
        props.propSetDouble(property, v, idx++);
}
} // namespace

void IntParamDescriptor::setDefault(int value) {
    _props.propSetInt(kOfxParamPropDefault, value);
}

void IntParamDescriptor::setRange(int min, int max) {
    _props.propSetInt(kOfxParamPropMin, min);
    _props.propSetInt(kOfxParamPropMax, max);
}

void IntParamDescriptor::setDisplayRange(int min, int max) {
    _props.propSetInt(kOfxParamPropDisplayMin, min);
    _props.propSetInt(kOfxParamPropDisplayMax, max);
}

void Int2DParamDescriptor::setDefault(int x, int y) {
    setInts(_props, kOfxParamPropDefault, {x, y});
}

void Int2DParamDescriptor::setRange(int minX, int minY, int maxX, int maxY) {
    setInts(_props, kOfxParamPropMin, {minX, minY});
    setInts(_props, kOfxParamPropMax, {maxX, maxY});
}

void Int2DParamDescriptor::setDisplayRange(int minX, int minY, int maxX, int maxY) {
    setInts(_props, kOfxParamPropDisplayMin, {minX, minY});
    setInts(_props, kOfxParamPropDisplayMax, {maxX, maxY});
}

void DoubleParamDescriptor::setDefault(double value) {
    _props.propSetDouble(kOfxParamPropDefault, value);
}

void DoubleParamDescriptor::setRange(double min, double max) {
    _props.propSetDouble(kOfxParamPropMin, min);
    _props.propSetDouble(kOfxParamPropMax, max);
}

void DoubleParamDescriptor::setDisplayRange(double min, double max) {
    _props.propSetDouble(kOfxParamPropDisplayMin, min);
    _props.propSetDouble(kOfxParamPropDisplayMax, max);
}

void Double3DParamDescriptor::setDefault(double x, double y, double z) {
    setDoubles(_props, kOfxParamPropDefault, {x, y, z});
}

void Double3DParamDescriptor::setRange(double minX, double minY, double minZ, double maxX,
                                       double maxY, double maxZ) {
    setDoubles(_props, kOfxParamPropMin, {minX, minY, minZ});
    setDoubles(_props, kOfxParamPropMax, {maxX, maxY, maxZ});
}

void Double3DParamDescriptor::setDisplayRange(double minX, double minY, double minZ, double maxX,
                                              double maxY, double maxZ) {
    setDoubles(_props, kOfxParamPropDisplayMin, {minX, minY, minZ});
    setDoubles(_props, kOfxParamPropDisplayMax, {maxX, maxY, maxZ});
}

void Double3DParamDescriptor::setDimensionLabels(const std::string& x, const std::string& y,
                                                 const std::string& z) {
    _props.propSetString(kOfxParamPropDimensionLabel, x, 0);
    _props.propSetString(kOfxParamPropDimensionLabel, y, 1);
    _props.propSetString(kOfxParamPropDimensionLabel, z, 2);
}

void RGBAParamDescriptor::setDefault(double r, double g, double b, double a) {
    setDoubles(_props, kOfxParamPropDefault, {r, g, b, a});
}

void BooleanParamDescriptor::setDefault(bool value) {
    _props.propSetInt(kOfxParamPropDefault, value);
}

void ChoiceParamDescriptor::setDefault(int index) {
    _props.propSetInt(kOfxParamPropDefault, index);
}

void ChoiceParamDescriptor::appendOption(const std::string& option) {
    _props.propAppendString(kOfxParamPropChoiceOption, option);
}

void StringParamDescriptor::setDefault(const std::string& value) {
    _props.propSetString(kOfxParamPropDefault, value);
}

void StringParamDescriptor::setStringType(StringTypeEnum type) {
    _props.propSetString(kOfxParamPropStringMode, mapStringTypeEnumToString(type));
}

void GroupParamDescriptor::setOpen(bool open) {
    _props.propSetInt(kOfxParamPropGroupOpen, open);
}

void PageParamDescriptor::addChild(const ParamDescriptor& param) {
    _props.propAppendString(kOfxParamPropPageChild, param.getName());
}

} // namespace OFX
