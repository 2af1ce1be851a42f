#include "preview-generator.h"

#include "draw-text.h"
#include "draw.h"
#include "layer-surface.h"
#include "precolor-pass.h"

#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <mutex>

namespace {

// A deep copy of a layer surface as a straight-alpha float image tagged linear sRGB (the values
// stay premultiplied as cairo left them).
QImage layerToImage(cairo_surface_t* surface, int width, int height) {
    cairo_surface_flush(surface);
    LayerPixels pixels(surface);
    const FloatImageView& view = pixels.view();
    QImage wrapped(reinterpret_cast<const uchar*>(view.pixels), width, height,
                   static_cast<qsizetype>(view.stride) * static_cast<qsizetype>(sizeof(float)),
                   QImage::Format_RGBA32FPx4);
    wrapped.setColorSpace(QColorSpace(QColorSpace::SRgbLinear));
    return wrapped.copy();
}

} // namespace

QPixmap PreviewGenerator::generateTextPreview(TextParamsBundle text, BubbleParamsBundle bubble,
                                              std::string message, int maxWidth, int maxHeight,
                                              int colourSpaceIndex) {
    if (!bubble.tailDeltaCells)
        createTailDeltaCells(bubble);
    int width = 0;
    int height = 0;
    getFinalHeightWidth(text, bubble, message, &width, &height);
    if (width <= 0 || height <= 0)
        return QPixmap();

    QImage result;
    if (!bubble.disableBubble) {
        cairo_surface_t* surface = createLayerSurface(width, height);
        cairo_t* context = cairo_create(surface);
        cairo_scale(context, 1, -1);
        cairo_translate(context, 0, -height);
        drawBubble(context, width, height, bubble);
        result = layerToImage(surface, width, height);
        cairo_destroy(context);
        cairo_surface_destroy(surface);
    }

    if (!text.disableText) {
        cairo_surface_t* surface = createLayerSurface(width, height);
        cairo_t* context = cairo_create(surface);
        drawText(context, width, height, message, text, bubble, true);
        drawPrecolorPass(context, width, height, message, text, bubble, 1.0, 1.0);
        QImage textImage = layerToImage(surface, width, height);
        if (result.isNull()) {
            result = textImage;
        } else {
            QPainter painter(&result);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(0, 0, textImage);
        }
        cairo_destroy(context);
        cairo_surface_destroy(surface);
    }

    if (result.isNull())
        return QPixmap();
    if (width > maxWidth || height > maxHeight)
        result =
            result.scaled(QSize(maxWidth, maxHeight), Qt::KeepAspectRatio, Qt::FastTransformation);
    if (colourSpaceIndex == 1)
        result.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    return QPixmap::fromImage(result);
}

QPixmap PreviewGenerator::generateFontPreview(PangoFontDescription* description, std::string text,
                                              int width, int height) {
    if (width <= 0 || height <= 0)
        return QPixmap();
    const std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(surface);
    cairo_move_to(context, 10, 10);

    cairo_save(context);
    cairo_set_source_rgba(context, 1, 1, 1, 1);
    cairo_paint(context);
    cairo_restore(context);
    cairo_set_source_rgba(context, 0, 0, 0, 1);

    PangoLayout* layout = pango_cairo_create_layout(context);
    pango_font_description_set_absolute_size(description, 32 * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_cairo_update_layout(context, layout);
    pango_cairo_show_layout(context, layout);
    g_object_unref(layout);

    cairo_surface_flush(surface);
    QImage wrapped(cairo_image_surface_get_data(surface), width, height,
                   cairo_image_surface_get_stride(surface), QImage::Format_ARGB32);
    QPixmap pixmap = QPixmap::fromImage(wrapped);
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    return pixmap;
}
