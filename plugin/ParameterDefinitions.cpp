#include "ParameterDefinitions.h"

#include "ModuleValues.h"
#include "ParameterTable.h"
#include "draw-text-engine.h"
#include "misc.h"

#include <OfxSupport.h>

#include <pango/pangocairo.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Font maps and family arrays of every listing. Records built from an earlier listing may
// still hold its array, so none is released while the library is loaded (nor at exit).
using FontFamilyListing = std::pair<PangoFontMap*, PangoFontFamily**>;
std::vector<FontFamilyListing>& listedFontFamilies() {
    static auto* listed = new std::vector<FontFamilyListing>;
    return *listed;
}

// Lists the families of a new FreeType font map, made the default map, into the module values
// in sorted order; appends one option per family and makes the last exact "Arial" the default.
void appendFontFamilyOptions(OFX::ChoiceParamDescriptor& param) {
    std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    PangoFontMap* fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(fontMap));
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(fontMap, &families, &count);
    sortPangoFontFamilies(families, count);
    listedFontFamilies().emplace_back(fontMap, families);
    moduleFontFamilies = families;
    moduleFontFamilyCount = count;

    for (int i = 0; i < count; ++i) {
        const char* name = pango_font_family_get_name(families[i]);
        param.appendOption(name ? name : "");
        if (name && std::strcmp(name, "Arial") == 0) {
            param.setDefault(i);
        }
    }
}

void appendPresetOptions(OFX::ChoiceParamDescriptor& param) {
    for (const std::string& name : getPresetFiles(bundleRoot)) {
        param.appendOption(name);
    }
}

std::string hostName() {
    return OFX::getImageEffectHostDescription()->hostName;
}

template <class Descriptor> void setAnimatesFromFlags(Descriptor& param, unsigned flags) {
    if (flags & kAnimates) {
        param.setAnimates(true);
    } else if (flags & kStatic) {
        param.setAnimates(false);
    }
}

void defineChoice(OFX::ChoiceParamDescriptor& param, const ParamRow& row) {
    param.setLabelAndHint(row.label, row.hint);
    if (row.defaultValue.isSet()) {
        param.setDefault(static_cast<int>(row.defaultValue.numbers[0]));
    }
    for (const char* option : row.options) {
        param.appendOption(option);
    }
    setAnimatesFromFlags(param, row.flags);
    if (row.source == ParamSource::PresetOptions) {
        appendPresetOptions(param);
    } else if (row.source == ParamSource::FontFamilyOptions) {
        appendFontFamilyOptions(param);
    }
}

void defineInt(OFX::IntParamDescriptor& param, const ParamRow& row) {
    param.setLabelAndHint(row.label, row.hint);
    if (row.defaultValue.isSet()) {
        param.setDefault(static_cast<int>(row.defaultValue.numbers[0]));
    }
    if (row.range.set) {
        param.setRange(static_cast<int>(row.range.min[0]), static_cast<int>(row.range.max[0]));
    }
    if (row.displayRange.set) {
        param.setDisplayRange(static_cast<int>(row.displayRange.min[0]),
                              static_cast<int>(row.displayRange.max[0]));
    }
    setAnimatesFromFlags(param, row.flags);
}

void defineInt2D(OFX::Int2DParamDescriptor& param, const ParamRow& row) {
    auto i = [](double v) { return static_cast<int>(v); };
    param.setLabelAndHint(row.label, row.hint);
    if (row.defaultValue.isSet()) {
        param.setDefault(i(row.defaultValue.numbers[0]), i(row.defaultValue.numbers[1]));
    }
    const ParamLimits& r = row.range;
    if (r.set) {
        param.setRange(i(r.min[0]), i(r.min[1]), i(r.max[0]), i(r.max[1]));
    }
    const ParamLimits& d = row.displayRange;
    if (d.set) {
        param.setDisplayRange(i(d.min[0]), i(d.min[1]), i(d.max[0]), i(d.max[1]));
    }
    setAnimatesFromFlags(param, row.flags);
}

void defineDouble(OFX::DoubleParamDescriptor& param, const ParamRow& row) {
    param.setLabelAndHint(row.label, row.hint);
    if (row.defaultValue.isSet()) {
        param.setDefault(row.defaultValue.numbers[0]);
    }
    if (row.range.set) {
        param.setRange(row.range.min[0], row.range.max[0]);
    }
    if (row.displayRange.set) {
        param.setDisplayRange(row.displayRange.min[0], row.displayRange.max[0]);
    }
    setAnimatesFromFlags(param, row.flags);
}

void defineDouble3D(OFX::Double3DParamDescriptor& param, const ParamRow& row) {
    if (row.flags & kRGBDimensionLabels) {
        param.setDimensionLabels("R", "G", "B");
    }
    param.setLabelAndHint(row.label, row.hint);
    const std::vector<double>& v = row.defaultValue.numbers;
    if (row.defaultValue.isSet()) {
        param.setDefault(v[0], v[1], v[2]);
    }
    const ParamLimits& r = row.range;
    if (r.set) {
        param.setRange(r.min[0], r.min[1], r.min[2], r.max[0], r.max[1], r.max[2]);
    }
    const ParamLimits& d = row.displayRange;
    if (d.set) {
        param.setDisplayRange(d.min[0], d.min[1], d.min[2], d.max[0], d.max[1], d.max[2]);
    }
    setAnimatesFromFlags(param, row.flags);
}

void defineRGBA(OFX::RGBAParamDescriptor& param, const ParamRow& row) {
    param.setLabelAndHint(row.label, row.hint);
    const std::vector<double>& v = row.defaultValue.numbers;
    if (row.defaultValue.isSet()) {
        param.setDefault(v[0], v[1], v[2], v[3]);
    }
    setAnimatesFromFlags(param, row.flags);
}

void defineBoolean(OFX::BooleanParamDescriptor& param, const ParamRow& row) {
    param.setLabelAndHint(row.label, row.hint);
    if (row.defaultValue.isSet()) {
        param.setDefault(row.defaultValue.numbers[0] != 0);
    }
    setAnimatesFromFlags(param, row.flags);
    if (row.source == ParamSource::ConfiguredLinear) {
        param.setDefault(getDefaultOutputAsLinear(pluginConfig, hostName()));
    }
}

void defineString(OFX::StringParamDescriptor& param, const ParamRow& row) {
    param.setLabelAndHint(row.label, row.hint);
    if (row.defaultValue.text) {
        param.setDefault(row.defaultValue.text);
    }
    setAnimatesFromFlags(param, row.flags);
    if (row.source == ParamSource::ConfiguredEmojiFamily) {
        param.setDefault(getDefaultSytemEmojiFont(pluginConfig));
    }
    if (row.flags & kMultiLine) {
        param.setStringType(OFX::eStringTypeMultiLine);
    }
}

void defineGroup(OFX::GroupParamDescriptor& group, const ParamRow& row) {
    group.setLabel(row.label);
    group.setOpen(false);
    group.setEnabled(true);
}

void setOtherFlags(OFX::ParamDescriptor& param, unsigned flags) {
    if (flags & kEvaluateOnChange) {
        if (auto* value = dynamic_cast<OFX::ValueParamDescriptor*>(&param)) {
            value->setEvaluateOnChange(true);
        }
    }
    if (flags & kSecret) {
        param.setIsSecret(true);
    } else if (flags & kNotSecret) {
        param.setIsSecret(false);
    }
    if (flags & kEnabled) {
        param.setEnabled(true);
    } else if (flags & kDisabled) {
        param.setEnabled(false);
    }
}

OFX::ParamDescriptor* defineRow(OFX::ImageEffectDescriptor& desc, const ParamRow& row) {
    switch (row.kind) {
    case ParamKind::Group: {
        auto* group = desc.defineGroupParam(row.name);
        defineGroup(*group, row);
        return group;
    }
    case ParamKind::Choice: {
        auto* param = desc.defineChoiceParam(row.name);
        defineChoice(*param, row);
        return param;
    }
    case ParamKind::Int: {
        auto* param = desc.defineIntParam(row.name);
        defineInt(*param, row);
        return param;
    }
    case ParamKind::Int2D: {
        auto* param = desc.defineInt2DParam(row.name);
        defineInt2D(*param, row);
        return param;
    }
    case ParamKind::Double: {
        auto* param = desc.defineDoubleParam(row.name);
        defineDouble(*param, row);
        return param;
    }
    case ParamKind::Double3D: {
        auto* param = desc.defineDouble3DParam(row.name);
        defineDouble3D(*param, row);
        return param;
    }
    case ParamKind::RGBA: {
        auto* param = desc.defineRGBAParam(row.name);
        defineRGBA(*param, row);
        return param;
    }
    case ParamKind::Boolean: {
        auto* param = desc.defineBooleanParam(row.name);
        defineBoolean(*param, row);
        return param;
    }
    case ParamKind::String: {
        auto* param = desc.defineStringParam(row.name);
        defineString(*param, row);
        return param;
    }
    case ParamKind::PushButton: {
        auto* param = desc.definePushButtonParam(row.name);
        param->setLabelAndHint(row.label, row.hint);
        return param;
    }
    }
    return nullptr;
}

} // namespace

void defineParameters(OFX::ImageEffectDescriptor& desc) {
    OFX::PageParamDescriptor& page = *desc.definePageParam("Controls");
    OFX::GroupParamDescriptor* group = nullptr;
    for (const ParamRow& row : parameterTable()) {
        OFX::ParamDescriptor* param = defineRow(desc, row);
        setOtherFlags(*param, row.flags);
        if (row.kind == ParamKind::Group) {
            group = static_cast<OFX::GroupParamDescriptor*>(param);
        } else if (group) {
            param->setParent(*group);
        }
        if (row.flags & kClipPreferencesSlave) {
            desc.addClipPreferencesSlaveParam(*param);
        }
        page.addChild(*param);
    }
}
