#include "text-measure-key.h"

#include "text-layout.h"

#include <cstdlib>
#include <cstring>

namespace {

auto tied(const TextMeasureKey& k) {
    return std::tie(k.message, k.attrList, k.fontFace, k.fontFamilies, k.fontFamilyCount,
                    k.fontFamily, k.italics, k.weight, k.stretch, k.alignment, k.underline,
                    k.fontSize, k.lineSpacing, k.letterSpace, k.fontType, k.fontConfigId,
                    k.paragraphLayouts, k.placement, k.transform, k.surfaceType, k.surfaceFormat);
}

bool sameOptions(const std::shared_ptr<cairo_font_options_t>& a,
                 const std::shared_ptr<cairo_font_options_t>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return cairo_font_options_equal(a.get(), b.get());
}

std::shared_ptr<cairo_font_options_t> ownedOptions(cairo_font_options_t* options) {
    return std::shared_ptr<cairo_font_options_t>(options, cairo_font_options_destroy);
}

} // namespace

bool TextMeasureKey::operator==(const TextMeasureKey& other) const {
    return tied(*this) == tied(other) && sameOptions(surfaceOptions, other.surfaceOptions) &&
           sameOptions(contextOptions, other.contextOptions);
}

TextMeasureKey textMeasureKey(const TextParamsBundle& text, const std::string& message,
                              cairo_font_type_t fontType, std::uint64_t fontConfigId) {
    TextMeasureKey key;
    key.message = message;
    key.attrList = text.attrList;
    key.fontFace = text.fontFace;
    key.fontFamilies = text.fontFamilies;
    key.fontFamilyCount = text.fontFamilyCount;
    key.fontFamily = text.fontFamily;
    key.italics = text.italics;
    key.weight = text.weight;
    key.stretch = text.stretch;
    key.alignment = text.alignment;
    key.underline = text.underline;
    key.fontSize = text.fontSize;
    key.lineSpacing = text.lineSpacing;
    key.letterSpace = text.letterSpace;
    key.fontType = fontType;
    key.fontConfigId = fontConfigId;
    const char* paragraphs = std::getenv(kParagraphLayoutsVariable);
    key.paragraphLayouts = !(paragraphs && std::strcmp(paragraphs, "0") == 0);
    return key;
}

void addDrawingContext(TextMeasureKey& key, cairo_t* context) {
    key.placement = true;
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    cairo_surface_t* target = cairo_get_target(context);
    double scaleX = 1.0, scaleY = 1.0, offsetX = 0.0, offsetY = 0.0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    key.transform = {matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0,
                     matrix.y0, scaleX,    scaleY,    offsetX,   offsetY};
    key.surfaceType = static_cast<int>(cairo_surface_get_type(target));
    key.surfaceFormat = key.surfaceType == CAIRO_SURFACE_TYPE_IMAGE
                            ? static_cast<int>(cairo_image_surface_get_format(target))
                            : -1;
    key.surfaceOptions = ownedOptions(cairo_font_options_create());
    cairo_surface_get_font_options(target, key.surfaceOptions.get());
    key.contextOptions = ownedOptions(cairo_font_options_create());
    cairo_get_font_options(context, key.contextOptions.get());
}
