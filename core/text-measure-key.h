#pragma once

#include "TextParamsBundle.h"

#include <cairo.h>
#include <pango/pango.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

// Everything a measure of the message reads: the message, the record's font and attribute
// settings, the font type, the font configuration and the choice of paragraph layouts; for a
// placement on a drawing context also what a layout made on that context reads from it.
struct TextMeasureKey {
    std::string message;
    std::string attrList;
    std::string fontFace;
    PangoFontFamily** fontFamilies = nullptr;
    int fontFamilyCount = 0, fontFamily = 0;
    int italics = 0, weight = 0, stretch = 0, alignment = 0, underline = 0;
    double fontSize = 0, lineSpacing = 0, letterSpace = 0;
    cairo_font_type_t fontType = CAIRO_FONT_TYPE_FT;
    std::uint64_t fontConfigId = 0;
    bool paragraphLayouts = true;
    bool placement = false;
    std::array<double, 10> transform{}; // matrix, device scale and device offset
    int surfaceType = 0, surfaceFormat = 0;
    std::shared_ptr<cairo_font_options_t> surfaceOptions, contextOptions;

    bool operator==(const TextMeasureKey& other) const;
};

// The key of a measure of the message with the record on the configuration of that id.
TextMeasureKey textMeasureKey(const TextParamsBundle& text, const std::string& message,
                              cairo_font_type_t fontType, std::uint64_t fontConfigId);

// Makes the key one of a placement on the context: adds its transformation, device scale and
// offset, target and font options.
void addDrawingContext(TextMeasureKey& key, cairo_t* context);
