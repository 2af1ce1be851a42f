#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <mutex>

// The process-wide lock of the text engine (fontconfig and Pango). Hold it from the font
// configuration (setFCSettings) to the end of the Pango work of a measure or a text draw;
// measuring and layout-building take it themselves as well, so it is recursive.
std::recursive_mutex& textEngineMutex();

// Makes a PangoCairo font map of the given font type the calling thread's default and returns
// it (owned by Pango's per-thread default, not by the caller). The map is made on the fontconfig
// configuration current at the call; a thread's map is used again while the configuration it
// was made from is still the current one, so it always sees the current fonts.
PangoFontMap* installTextFontMap(cairo_font_type_t fontType);
