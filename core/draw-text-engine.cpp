#include "draw-text-engine.h"

#include "misc-fontconfig.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdint>

namespace {

// True when the map serves fonts of the type from exactly that configuration. A map holds a
// reference to its configuration, so the configuration cannot be replaced by another one at the
// same address while the map lives.
bool mapServes(PangoFontMap* map, FcConfig* config, cairo_font_type_t fontType) {
    return map && PANGO_IS_FC_FONT_MAP(map) &&
           pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(map)) == config &&
           pango_cairo_font_map_get_font_type(PANGO_CAIRO_FONT_MAP(map)) == fontType;
}

} // namespace

std::recursive_mutex& textEngineMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

PangoFontMap* installTextFontMap(cairo_font_type_t fontType) {
    std::uint64_t configId = 0;
    FcConfig* config = referenceCurrentFontConfig(&configId);
    PangoFontMap* current = pango_cairo_font_map_get_default();
    if (config && mapServes(current, config, fontType)) {
        FcConfigDestroy(config);
        return current;
    }
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(fontType);
    if (!map) {
        // A font type this Pango cannot serve: keep the default map.
        if (config) {
            FcConfigDestroy(config);
        }
        return current;
    }
    if (config) {
        // Bound to the configuration it is made on, so that a later configuration change
        // cannot alter the fonts of a layout in progress.
        if (PANGO_IS_FC_FONT_MAP(map)) {
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        }
        FcConfigDestroy(config);
    }
    // Pango keeps the thread's default map alive until it is replaced.
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));
    g_object_unref(map);
    return map;
}
