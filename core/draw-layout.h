#pragma once

#include "TextParamsBundle.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

// Pango layouts built from a text record. Every function returns a new object its caller owns
// and releases (g_object_unref, cairo_font_options_destroy, pango_attr_list_unref).
// Lengths in Pango units: pixels times PANGO_SCALE, truncated where Pango needs an integer.

// A layout on the context holding the message (up to its first zero byte) with the record's
// font, line spacing and alignment; sets the context's source to the text colour (alpha 0 for
// the pre-colour copy). No width is set, so lines break only at the message's line breaks.
PangoLayout* pangoLayoutFromOfxParams(cairo_t* context, std::string message, TextParamsBundle text);

// The context's source as pangoLayoutFromOfxParams sets it.
void setTextColorSource(cairo_t* context, const TextParamsBundle& text);

// Font options for drawing (good antialiasing, hinted metrics, full hinting), already applied
// to the layout's Pango context; the caller destroys them after the layout has been drawn.
cairo_font_options_t* setPangoLayoutOptions(PangoLayout* layout);

// The record's whole-text attributes: letter spacing and underline.
PangoAttrList* ofxParamsToPangoAttrList(TextParamsBundle text);

// An underline attribute over the whole text: 1 to 7 the PangoUnderline of that number, any
// other index none.
PangoAttribute* underlineIndexToAttr(int index);

// Applies every attribute of the source to the target with pango_attr_list_change, so the
// source wins on its ranges. The source is left unchanged.
void mergePangoAttributeLists(PangoAttrList* target, PangoAttrList* source);

// Removes every attribute of the type from the list held through listRef. The list object may
// be replaced, and becomes null when no attribute is left. Null pointers are ignored.
void removeAllAttrsOfType(PangoAttrList** listRef, PangoAttrType type);

// Filter for pango_attr_list_filter: true for every attribute other than data.
gboolean _ptrAttrFilter(PangoAttribute* attribute, gpointer data);

// Font sizes in pixels that the font-size parameter allows.
constexpr double kSmallestFontSize = 1.0;
constexpr double kLargestFontSize = 10000.0;
// The largest scale or line-height factor of an attribute: it takes the largest font size to
// 65535 pixels, the most FreeType makes a font of.
constexpr double kLargestFontFactor = 65535.0 / kLargestFontSize;

// An attribute list in Pango's text form (pango_attr_list_from_string), null when it does not
// parse. Overline attributes other than a single overline are left out: they mean no overline,
// and Pango 1.50 aborts on them when it lays the text out. Size-like values are limited, as
// Pango makes broken fonts far beyond (its int units overflow, FreeType refuses them) and keeps
// them: sizes (absolute, in points at 96 dpi, in font descriptions) to kSmallestFontSize to
// kLargestFontSize pixels; letter spacing, rise, baseline shift and absolute line height to
// kLargestFontSize pixels either way; scale factors to kSmallestFontSize / kLargestFontSize to
// kLargestFontFactor (not a number: 1), line-height factors to 0 to kLargestFontFactor (not a
// number: 0).
PangoAttrList* attrListFromString(const char* description);

// The attribute list a layout of the record gets: the whole-text list with the record's
// per-range attrList (attrListFromString) merged over it (an attrList that does not parse adds
// nothing) and, when
// removePreColorAttrs is set and the record is the pre-colour copy with an attrList, without
// foreground and background colours and alphas. May be null (no attributes).
PangoAttrList* layoutAttrListFromOfxParams(const TextParamsBundle& text, bool removePreColorAttrs);
