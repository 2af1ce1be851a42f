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

// Pango 1.50 keeps the reference a font map takes on its configuration after the map is gone.
// The map gives it back while it is disposed (closed first, so that no caches are rebuilt), so a
// configuration goes when its last map and the cache of configurations have let go of it.
void releaseMapConfig(gpointer, GObject* object) {
    PangoFcFontMap* map = reinterpret_cast<PangoFcFontMap*>(object);
    pango_fc_font_map_shutdown(map);
    pango_fc_font_map_set_config(map, nullptr);
}

} // namespace

PangoFontMap* newFontMapOnConfig(cairo_font_type_t fontType, FcConfig* config) {
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(fontType);
    if (map && config && PANGO_IS_FC_FONT_MAP(map)) {
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        g_object_weak_ref(G_OBJECT(map), releaseMapConfig, nullptr);
    }
    return map;
}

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
    // Bound to the configuration it is made on, so that a later configuration change cannot
    // alter the fonts of a layout in progress.
    PangoFontMap* map = newFontMapOnConfig(fontType, config);
    if (config) {
        FcConfigDestroy(config);
    }
    if (!map) {
        // A font type this Pango cannot serve: keep the default map.
        return current;
    }
    // Pango keeps the thread's default map alive until it is replaced.
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));
    g_object_unref(map);
    return map;
}
