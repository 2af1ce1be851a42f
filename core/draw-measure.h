#pragma once

#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"

#include <cairo.h>
#include <ofxCore.h>
#include <pango/pango.h>

#include <string>

// Measuring: the text's pixel size, the bubble's size (margins, border, tail or the circle's
// square), the room a tail needs and the bubble's rectangle in the frame.

// The logical pixel width and height of the message laid out with the record's font and
// attribute lists, using a PangoCairo font map of the given font type. The last few measures
// made on a configuration that setFCSettings made current are kept and given again for the same
// message, settings and configuration.
void getTextHeightWidth(TextParamsBundle text, std::string message, int* width, int* height,
                        cairo_font_type_t fontType);

class TextLayout;

// layout.pixelExtents() of a layout of the message made on the context from the record alone,
// before any attribute list or font option is set on it (as drawing places the text), with the
// thread's FreeType font map installed. Kept as the measures are, keyed on the context's
// transformation, device scale and offset, target and font options as well.
PangoRectangle textPlacementExtents(cairo_t* context, TextLayout& layout,
                                    const TextParamsBundle& text, const std::string& message);

struct TextMeasureKey;

// The key under which textPlacementExtents keeps the placement of the message on the context;
// false when it keeps none there (a context in an error state, a configuration without an id).
bool textPlacementKey(cairo_t* context, const TextParamsBundle& text, const std::string& message,
                      TextMeasureKey* key);

// True when the placement of that key is kept; extents receives it.
bool keptTextPlacement(const TextMeasureKey& key, PangoRectangle* extents);

// Keeps the placement of that key, as textPlacementExtents does.
void keepTextPlacement(TextMeasureKey key, const PangoRectangle& extents);

// Drops the kept measures and drawn layouts.
void forgetTextMeasures();

// The bubble's full size in pixels, the size of the surfaces bubble and text are drawn on;
// writes the tail-delta cells for automatic sizing of a rounded rectangle.
void getFinalHeightWidth(TextParamsBundle text, BubbleParamsBundle bubble, std::string message,
                         int* width, int* height);

// Writes the four tail-delta cells for a bubble of the given size inside the border.
void setTailDelta(int width, int height, BubbleParamsBundle bubble);

// The message shown at the record's time: the typed text with humanized typing, else the
// revealed part when the reveal is not exactly 1.
std::string textMessageAtTime(const TextParamsBundle& text);

// The bubble's rectangle in the frame (y upward) for the record's time.
void getTextMessageRod(OfxRectD& rod, TextParamsBundle text, BubbleParamsBundle bubble);

// The union of two rectangles; an empty one contributes nothing.
void rectBoundingBox(OfxRectD& a, const OfxRectD& b, OfxRectD* out);

// True when x1 >= x2 or y1 >= y2.
bool rectIsEmpty(const OfxRectD& rect);

// True when the text ends with the suffix.
bool hasEnding(const std::string& text, const std::string& suffix);
