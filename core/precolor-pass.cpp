#include "precolor-pass.h"

#include "colorspace.h"
#include "draw-text.h"
#include "layer-surface.h"

cairo_surface_t* drawPrecolorLayer(int width, int height, const std::string& message,
                                   TextParamsBundle text, const BubbleParamsBundle& bubble,
                                   double scaleX, double scaleY, bool flipped) {
    return drawPrecolorLayer(wholeLayer(width, height), message, text, bubble, scaleX, scaleY,
                             flipped);
}

cairo_surface_t* drawPrecolorLayer(const LayerWindow& window, const std::string& message,
                                   TextParamsBundle text, const BubbleParamsBundle& bubble,
                                   double scaleX, double scaleY, bool flipped) {
    const int width = window.fullWidth;
    const int height = window.fullHeight;
    cairo_surface_t* surface = createLayerSurface(window, scaleX, scaleY);
    cairo_t* context = cairo_create(surface);
    // The W x H units of the drawing; at device scales below 1 the rest stays transparent.
    clipToLayerUnits(context, window, scaleX, scaleY, width, height);
    if (flipped) {
        cairo_scale(context, 1.0, -1.0);
        cairo_translate(context, 0.0, -height);
    }
    text.preColorPass = true;
    drawText(context, width, height, message, text, bubble, false);
    cairo_destroy(context);
    return surface;
}

void drawPrecolorPass(cairo_t* context, int width, int height, std::string message,
                      TextParamsBundle text, BubbleParamsBundle bubble, double scaleX,
                      double scaleY) {
    if (!text.outputAsLinear) {
        return;
    }
    cairo_surface_t* layer =
        drawPrecolorLayer(width, height, message, text, bubble, scaleX, scaleY, false);
    linearizeCairoSurface(layer);
    cairo_set_operator(context, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(context, layer, 0.0, 0.0);
    cairo_paint(context);
    cairo_surface_flush(cairo_get_target(context));
    cairo_surface_destroy(layer);
}
