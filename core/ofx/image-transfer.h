#pragma once

#include "layer-surface.h"

#include "Image.h"

#include <cairo.h>

// Sets every pixel inside the image's bounds to zero; nothing for a null image.
void clearImage(OFX::Image* image);

// Copies every pixel of the source's region of definition that both images (of one pixel size)
// hold, a row at a time; nothing unless both are given.
void copyOfxImageSrctoDst(OFX::Image* src, OFX::Image* dst);

// clearImage(dst) followed by copyOfxImageSrctoDst(src, dst), writing each pixel once.
void clearImageAndCopySource(OFX::Image* src, OFX::Image* dst);

// Composites a premultiplied float view OVER a float or 8-bit RGBA image: view pixel (c, r)
// lands on image pixel (int(c + rect.x1), int(rect.y1 + r)); pixels outside the image's bounds
// are skipped. Float images are composited in parallel.
void copyFloatImageToOfx(const FloatImageView& layer, OFX::Image* image, const OfxRectD& rect);

// The same, writing only the image's pixels inside clip.
void copyFloatImageToOfx(const FloatImageView& layer, OFX::Image* image, const OfxRectD& rect,
                         const OfxRectI& clip);

// copyFloatImageToOfx with the float view of a layer surface.
void copyCairoImageToOfx(cairo_surface_t* surface, OFX::Image* image, const OfxRectD& rect);

// The same, writing only the image's pixels inside clip. An ARGB32 layer goes straight into a
// float image, each row clipped once.
void copyCairoImageToOfx(cairo_surface_t* surface, OFX::Image* image, const OfxRectD& rect,
                         const OfxRectI& clip);

// True when copyCairoImagesToOfx composites two layers of the layer format into that image in
// one pass; otherwise it composites them one after the other, and the lower layer may as well
// be composited as soon as it is drawn.
bool compositesLayersInOnePass(const OFX::Image& image);

// copyCairoImageToOfx(under, ...) followed by copyCairoImageToOfx(over, ...), with the same
// pixels. Two ARGB32 layers go into a float image in one pass over its rows: on each row the
// under layer's rows that land there, then the over layer's. Either layer may be null.
void copyCairoImagesToOfx(cairo_surface_t* under, cairo_surface_t* over, OFX::Image* image,
                          const OfxRectD& rect, const OfxRectI& clip);

// Brightens the float view of a layer surface by the factors (brightenFloatImage) and
// composites that view, so values above 1 reach the image on either layer format. A float
// layer is brightened in its own memory; the ARGB32 fallback's surface is left unchanged.
void copyBrightenedCairoImageToOfx(cairo_surface_t* surface, OFX::Image* image,
                                   const OfxRectD& rect, double fr, double fg, double fb);
