#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <mutex>

// The process-wide lock of the text engine (fontconfig and Pango). Hold it from the font
// configuration (setFCSettings) to the end of the Pango work of a measure or a text draw.
// Measuring (getTextHeightWidth) takes it itself as well, so it is recursive.
std::recursive_mutex& textEngineMutex();

// Makes a PangoCairo font map of the given font type the calling thread's default and returns
// it (owned by Pango's per-thread default, not by the caller). The thread's default map is kept
// while it was made on the fontconfig configuration that setFCSettings made current; otherwise
// a new map is made on the current configuration. Either way the layout sees the current fonts.
PangoFontMap* installTextFontMap(cairo_font_type_t fontType);

// A new PangoCairo font map of the font type (owned by the caller, null when Pango cannot serve
// the type) bound to the configuration when one is given. The map holds a reference to the
// configuration until it is disposed, and no longer.
PangoFontMap* newFontMapOnConfig(cairo_font_type_t fontType, FcConfig* config);
