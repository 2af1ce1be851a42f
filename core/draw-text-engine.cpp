#include "draw-text-engine.h"

#include "misc-fontconfig.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdint>

namespace {

// The calling thread's font map and the configuration it was made on; holds a reference.
struct ThreadFontMap {
    PangoFontMap* map = nullptr;
    std::uint64_t configId = 0;
    cairo_font_type_t fontType = CAIRO_FONT_TYPE_FT;

    ~ThreadFontMap() { reset(nullptr, 0, CAIRO_FONT_TYPE_FT); }

    void reset(PangoFontMap* newMap, std::uint64_t id, cairo_font_type_t type) {
        if (map) {
            g_object_unref(map);
        }
        map = newMap ? PANGO_FONT_MAP(g_object_ref(newMap)) : nullptr;
        configId = id;
        fontType = type;
    }
};

thread_local ThreadFontMap threadFontMap;

} // namespace

std::recursive_mutex& textEngineMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

PangoFontMap* installTextFontMap(cairo_font_type_t fontType) {
    std::uint64_t configId = 0;
    FcConfig* config = referenceCurrentFontConfig(&configId);
    ThreadFontMap& cached = threadFontMap;
    if (config && cached.map && cached.configId == configId && cached.fontType == fontType &&
        pango_cairo_font_map_get_default() == cached.map) {
        FcConfigDestroy(config);
        return cached.map;
    }
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(fontType);
    if (!map) {
        // A font type this Pango cannot serve: keep the default map.
        if (config) {
            FcConfigDestroy(config);
        }
        cached.reset(nullptr, 0, fontType);
        return pango_cairo_font_map_get_default();
    }
    if (config) {
        // Bound to the configuration it is made on, so that a later configuration change
        // cannot alter the fonts of a layout in progress.
        if (PANGO_IS_FC_FONT_MAP(map)) {
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        }
        FcConfigDestroy(config);
    }
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));
    // A configuration that setFCSettings did not make (id 0) is never matched again.
    cached.reset(map, configId, fontType);
    g_object_unref(map);
    return map;
}
