#pragma once

#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"

#include <QPixmap>
#include <pango/pango.h>

#include <string>

// Pixmaps for the helper's windows: the editor's bubble-and-text preview and the font chooser's
// sample of a font.
class PreviewGenerator {
public:
    // Bubble and text drawn at the bubble's full size for the whole message, scaled down to fit
    // maxWidth x maxHeight (never enlarged); colourSpaceIndex 1 encodes the linear values to sRGB.
    QPixmap generateTextPreview(TextParamsBundle text, BubbleParamsBundle bubble,
                                std::string message, int maxWidth, int maxHeight,
                                int colourSpaceIndex);
    // The text in 32-pixel type of the description (whose absolute size is changed) in black
    // on white, wrapped at the width.
    QPixmap generateFontPreview(PangoFontDescription* description, std::string text, int width,
                                int height);
};
