#include "draw-measure.h"

#include "TextReveal.h"
#include "draw-layout.h"
#include "draw-text-engine.h"
#include "drawn-layout-cache.h"
#include "misc-fontconfig.h"
#include "saturating-int.h"
#include "text-layout.h"
#include "text-measure-key.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

void setCell(int* cell, int value) {
    if (cell) {
        *cell = value;
    }
}

int cellValue(const int* cell) {
    return cell ? *cell : 0;
}

// A radius above half the width or half the height becomes the smaller half.
int limitRadius(int radius, int halfWidth, int halfHeight) {
    if (radius > halfHeight || radius > halfWidth) {
        return std::min(halfWidth, halfHeight);
    }
    return radius;
}

// The last few measures, so that the region of definition and every render of a frame lay the
// message out once. Used under the text-engine lock.
struct MeasureCache {
    struct Entry {
        TextMeasureKey key;
        PangoRectangle extents{0, 0, 0, 0};
    };
    static constexpr std::size_t kEntries = 8;
    std::array<Entry, kEntries> entries;
    std::size_t used = 0, next = 0;

    const Entry* find(const TextMeasureKey& key) const {
        for (std::size_t i = 0; i < used; ++i) {
            if (entries[i].key == key) {
                return &entries[i];
            }
        }
        return nullptr;
    }
    void store(TextMeasureKey key, const PangoRectangle& extents) {
        entries[next] = Entry{std::move(key), extents};
        next = (next + 1) % kEntries;
        used = std::max(used, next == 0 ? kEntries : next);
    }
    void clear() { used = next = 0; }
};

MeasureCache& measureCache() {
    static MeasureCache cache;
    return cache;
}

} // namespace

void forgetTextMeasures() {
    std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    measureCache().clear();
    forgetDrawnLayouts();
}

void getTextHeightWidth(TextParamsBundle text, std::string message, int* width, int* height,
                        cairo_font_type_t fontType) {
    std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    // A configuration that setFCSettings did not make has no id, and its measures are not kept.
    const std::uint64_t fontConfigId = currentFontConfigId();
    TextMeasureKey key;
    if (fontConfigId != 0) {
        key = textMeasureKey(text, message, fontType, fontConfigId);
        if (const MeasureCache::Entry* known = measureCache().find(key)) {
            if (width) {
                *width = known->extents.width;
            }
            if (height) {
                *height = known->extents.height;
            }
            return;
        }
    }
    // The extents do not depend on the surface size: a one-pixel scratch surface serves.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* context = cairo_create(surface);
    installTextFontMap(fontType);

    PangoAttrList* attributes = nullptr;
    PangoRectangle logical;
    {
        TextLayout layout(context, message, text);
        attributes = layoutAttrListFromOfxParams(text, false);
        layout.setAttributes(attributes);
        layout.update(context);
        logical = layout.pixelExtents();
    }
    if (width) {
        *width = logical.width;
    }
    if (height) {
        *height = logical.height;
    }
    if (fontConfigId != 0) {
        measureCache().store(std::move(key), logical);
    }

    if (attributes) {
        pango_attr_list_unref(attributes);
    }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

bool textPlacementKey(cairo_t* context, const TextParamsBundle& text, const std::string& message,
                      TextMeasureKey* key) {
    std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    const std::uint64_t fontConfigId = currentFontConfigId();
    if (fontConfigId == 0 || cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    *key = textMeasureKey(text, message, CAIRO_FONT_TYPE_FT, fontConfigId);
    addDrawingContext(*key, context);
    return true;
}

PangoRectangle textPlacementExtents(cairo_t* context, TextLayout& layout,
                                    const TextParamsBundle& text, const std::string& message) {
    std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    TextMeasureKey key;
    if (!textPlacementKey(context, text, message, &key)) {
        return layout.pixelExtents();
    }
    PangoRectangle logical{0, 0, 0, 0};
    if (!keptTextPlacement(key, &logical)) {
        logical = layout.pixelExtents();
        keepTextPlacement(std::move(key), logical);
    }
    return logical;
}

bool keptTextPlacement(const TextMeasureKey& key, PangoRectangle* extents) {
    std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    const MeasureCache::Entry* known = measureCache().find(key);
    if (!known) {
        return false;
    }
    *extents = known->extents;
    return true;
}

void keepTextPlacement(TextMeasureKey key, const PangoRectangle& extents) {
    std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    measureCache().store(std::move(key), extents);
}

void setTailDelta(int width, int height, BubbleParamsBundle bubble) {
    setCell(bubble.tailDeltaLeft, 0);
    setCell(bubble.tailDeltaRight, 0);
    setCell(bubble.tailDeltaBottom, 0);
    setCell(bubble.tailDeltaTop, 0);
    if (!bubble.enableTail) {
        return;
    }
    if (bubble.tailStyle == 0) {
        const int t = saturatingInt(height * (bubble.tailYScale * 0.3));
        if (bubble.tailSide == 0 || bubble.tailSide == 1) {
            setCell(bubble.tailDeltaBottom, t);
        } else {
            setCell(bubble.tailDeltaTop, t);
        }
    } else if (bubble.tailStyle == 1) {
        const int hw = width / 2;
        const int hh = height / 2;
        const int radii[4] = {bubble.bottomLeftRadius, bubble.bottomRightRadius,
                              bubble.topRightRadius, bubble.topLeftRadius};
        if (bubble.tailSide < 0 || bubble.tailSide > 3) {
            return;
        }
        const int r = limitRadius(radii[bubble.tailSide], hw, hh);
        const int d = static_cast<int>(r * 0.7071067811865476);
        if (bubble.tailSide == 0 || bubble.tailSide == 3) {
            setCell(bubble.tailDeltaLeft, d);
        } else {
            setCell(bubble.tailDeltaRight, d);
        }
    }
}

void getFinalHeightWidth(TextParamsBundle text, BubbleParamsBundle bubble, std::string message,
                         int* width, int* height) {
    int w = 0, h = 0;
    if (bubble.bubbleSizing != 0) {
        w = bubble.bubbleSizeX;
        h = bubble.bubbleSizeY;
    } else {
        if (text.revealTextOnly) {
            message = text.textMessage;
        }
        int tw = 0, th = 0;
        getTextHeightWidth(text, message, &tw, &th, CAIRO_FONT_TYPE_FT);
        // Sums in a wider type: margins and border from an unchecked record may add up beyond
        // int; the sizes saturate instead.
        const long long b = bubble.borderWidth;
        if (bubble.bubbleShape == 1) {
            w = h = clampedInt(bubble.bubbleExpansion + 2 * b + std::max(tw, th));
        } else {
            const long long innerW = 0LL + tw + bubble.leftExpansion + bubble.rightExpansion;
            const long long innerH = 0LL + th + bubble.topExpansion + bubble.bottomExpansion;
            setTailDelta(clampedInt(innerW), clampedInt(innerH), bubble);
            w = clampedInt(innerW + 2 * b + cellValue(bubble.tailDeltaRight) +
                           cellValue(bubble.tailDeltaLeft));
            h = clampedInt(innerH + 2 * b + cellValue(bubble.tailDeltaTop) +
                           cellValue(bubble.tailDeltaBottom));
        }
    }
    if (width) {
        *width = w;
    }
    if (height) {
        *height = h;
    }
}

std::string textMessageAtTime(const TextParamsBundle& text) {
    if (text.enableHumanize) {
        return text.typeWriter.getMessageAtFrameTime(text.time);
    }
    if (text.textReveal != 1.0 && !std::isnan(text.textReveal)) {
        return revealText(text.textMessage, text.revealType, text.textReveal);
    }
    return text.textMessage;
}

void getTextMessageRod(OfxRectD& rod, TextParamsBundle text, BubbleParamsBundle bubble) {
    const std::string message = textMessageAtTime(text);
    if (message.empty() && bubble.bubbleSizing == 0 && !text.revealTextOnly) {
        rod = OfxRectD{0.0, 0.0, 0.0, 0.0};
        return;
    }
    int w = 0, h = 0;
    getFinalHeightWidth(text, bubble, message, &w, &h);
    const double x0 = bubble.positionX + 4.0;
    const double y0 = bubble.positionY - 4.0;
    switch (bubble.horizontalJustify) {
    case 1:
        rod.x1 = x0 - w / 2;
        rod.x2 = x0 + w / 2;
        break;
    case 2:
        rod.x1 = x0 - w;
        rod.x2 = x0;
        break;
    default:
        rod.x1 = x0;
        rod.x2 = x0 + w;
        break;
    }
    switch (bubble.verticalJustify) {
    case 0:
        rod.y1 = y0 - h;
        rod.y2 = y0;
        break;
    case 1:
        rod.y1 = y0 - h / 2;
        rod.y2 = y0 + h / 2;
        break;
    default:
        rod.y1 = y0;
        rod.y2 = y0 + h;
        break;
    }
}

bool rectIsEmpty(const OfxRectD& rect) {
    return rect.x1 >= rect.x2 || rect.y1 >= rect.y2;
}

void rectBoundingBox(OfxRectD& a, const OfxRectD& b, OfxRectD* out) {
    if (rectIsEmpty(a)) {
        *out = b;
    } else if (rectIsEmpty(b)) {
        *out = a;
    } else {
        OfxRectD united;
        united.x1 = std::min(a.x1, b.x1);
        united.x2 = std::max({a.x2, b.x2, united.x1});
        united.y1 = std::min(a.y1, b.y1);
        united.y2 = std::max({a.y2, b.y2, united.y1});
        *out = united;
    }
}

bool hasEnding(const std::string& text, const std::string& suffix) {
    return suffix.size() <= text.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
