#include "ofx-precolor-pass.h"

#include "colorspace.h"
#include "image-transfer.h"
#include "layer-surface.h"
#include "precolor-pass.h"

void drawPrecolorPass(cairo_t* context, int width, int height, std::string message,
                      TextParamsBundle text, BubbleParamsBundle bubble, double scaleX,
                      double scaleY, OFX::Image* image, OfxRectD rect) {
    if (!text.outputAsLinear) {
        return;
    }
    if (!image) {
        drawPrecolorPass(context, width, height, message, text, bubble, scaleX, scaleY);
        return;
    }
    // Over the part of the layer that the text layer holds.
    LayerWindow window = context ? layerWindowOf(cairo_get_target(context)) : LayerWindow{};
    if (window.fullWidth != width || window.fullHeight != height) {
        window = wholeLayer(width, height);
    }
    cairo_surface_t* surface =
        drawPrecolorLayer(window, message, text, bubble, scaleX, scaleY, true);
    {
        // Converted and composited on the float view, never on 8-bit storage.
        LayerPixels layer(surface);
        linearizeFloatImage(layer.view());
        copyFloatImageToOfx(layer.view(), image, rect);
    }
    cairo_surface_destroy(surface);
}
