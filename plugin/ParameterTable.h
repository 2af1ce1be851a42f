#pragma once

#include <initializer_list>
#include <vector>

// The parameter set of the effect as data: one row per page child, in page order. Rows after a
// group row are members of that group.

enum class ParamKind {
    Group,
    Choice,
    Int,
    Int2D,
    Double,
    Double3D,
    RGBA,
    Boolean,
    String,
    PushButton
};

// Settings a row makes explicitly; whatever a row leaves out keeps the OpenFX default.
enum ParamFlag : unsigned {
    kNoFlags = 0,
    kAnimates = 1u << 0,
    kStatic = 1u << 1, // animates set to false
    kEvaluateOnChange = 1u << 2,
    kSecret = 1u << 3,
    kNotSecret = 1u << 4,
    kEnabled = 1u << 5,
    kDisabled = 1u << 6,
    kMultiLine = 1u << 7,
    kClipPreferencesSlave = 1u << 8,
    kRGBDimensionLabels = 1u << 9,
};

// Values a row takes from the bundle, the fonts or the configuration while it is defined.
enum class ParamSource {
    Table,
    PresetOptions,         // one option per preset file after the table's options
    FontFamilyOptions,     // one option per font family, default the last "Arial"
    ConfiguredLinear,      // default from the host's "defaultOutputAsLinear"
    ConfiguredEmojiFamily, // default from the configured emoji family
};

// Per-dimension minimum and maximum, or nothing set.
struct ParamLimits {
    bool set = false;
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
};

constexpr ParamLimits noLimits{};
constexpr ParamLimits limits(double lo, double hi) {
    return {true, {lo, 0, 0}, {hi, 0, 0}};
}
constexpr ParamLimits limits(double xlo, double ylo, double xhi, double yhi) {
    return {true, {xlo, ylo, 0}, {xhi, yhi, 0}};
}
constexpr ParamLimits limits(double xlo, double ylo, double zlo, double xhi, double yhi,
                             double zhi) {
    return {true, {xlo, ylo, zlo}, {xhi, yhi, zhi}};
}

// A default: numbers (one per component) or a text, or nothing set.
struct ParamDefault {
    ParamDefault() = default;
    ParamDefault(std::initializer_list<double> values) : numbers(values) {}
    ParamDefault(const char* value) : text(value) {}
    bool isSet() const { return !numbers.empty() || text; }

    std::vector<double> numbers;
    const char* text = nullptr;
};

struct ParamRow {
    const char* name;
    ParamKind kind;
    const char* label;
    const char* hint = nullptr; // groups have none
    ParamDefault defaultValue = {};
    ParamLimits range = noLimits;
    ParamLimits displayRange = noLimits;
    unsigned flags = kNoFlags;
    std::vector<const char*> options = {};
    ParamSource source = ParamSource::Table;
};

// The 111 page children in page order.
const std::vector<ParamRow>& parameterTable();
