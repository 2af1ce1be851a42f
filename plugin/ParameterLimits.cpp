#include "ParameterLimits.h"

#include "ParameterTable.h"
#include "Params.h"

#include <cmath>
#include <unordered_map>

namespace {

const ParamRow* findRow(const std::string& name) {
    static const auto* rows = [] {
        auto* byName = new std::unordered_map<std::string, const ParamRow*>;
        for (const ParamRow& row : parameterTable()) {
            byName->emplace(row.name, &row);
        }
        return byName;
    }();
    const auto found = rows->find(name);
    return found == rows->end() ? nullptr : found->second;
}

double defaultOf(const ParamRow& row, int component) {
    const std::vector<double>& numbers = row.defaultValue.numbers;
    const auto index = static_cast<std::size_t>(component);
    return index < numbers.size() ? numbers[index] : 0.0;
}

} // namespace

int limitedInt(const std::string& name, int value, int component) {
    const ParamRow* row = findRow(name);
    if (!row || component < 0 || component > 2) {
        return value;
    }
    if (row->kind == ParamKind::Choice) {
        // Options listed while the row is defined (presets, font families) are not counted here.
        if (row->source != ParamSource::Table || row->options.empty()) {
            return value;
        }
        const int last = static_cast<int>(row->options.size()) - 1;
        return value < 0 ? 0 : value > last ? last : value;
    }
    if (!row->range.set) {
        return value;
    }
    const double lo = row->range.min[component], hi = row->range.max[component];
    if (value < lo) {
        return static_cast<int>(lo);
    }
    if (value > hi) {
        return static_cast<int>(hi);
    }
    return value;
}

double limitedDouble(const std::string& name, double value, int component) {
    const ParamRow* row = findRow(name);
    if (!row || component < 0 || component > 3) {
        return value;
    }
    if (!std::isfinite(value)) {
        return defaultOf(*row, component);
    }
    if (!row->range.set || component > 2) {
        return value;
    }
    const double lo = row->range.min[component], hi = row->range.max[component];
    return value < lo ? lo : value > hi ? hi : value;
}

int limitedChoice(const OFX::ChoiceParam& param, int index) {
    const ParamRow* row = findRow(param.getName());
    if (row && row->source == ParamSource::Table && !row->options.empty()) {
        return limitedInt(param.getName(), index);
    }
    const int count = param.getNOptions();
    if (count <= 0) {
        return index;
    }
    return index < 0 ? 0 : index >= count ? count - 1 : index;
}
