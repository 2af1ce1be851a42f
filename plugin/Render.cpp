// Rendering one frame and the region of definition.
#include "ParvelinOFXPlugin.h"

#include "ParameterLimits.h"
#include "TextReveal.h"
#include "draw-text.h"
#include "draw.h"
#include "hasZeroRod.h"
#include "image-transfer.h"
#include "layer-surface.h"
#include "ofx-precolor-pass.h"
#include "pixel-transfer.h"
#include "saturating-int.h"
#include "scratch-buffers.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;
using ImagePtr = std::unique_ptr<OFX::Image>;

// The Output's pixels that this render fills: the render window within the image's bounds, or
// all of them when the host gives no window.
OfxRectI renderArea(const OFX::RenderArguments& args, const OFX::Image& out) {
    const OfxRectI bounds = out.getBounds();
    const OfxRectI window = args.renderWindow;
    if (window.x2 <= window.x1 || window.y2 <= window.y1) {
        return bounds;
    }
    return OfxRectI{std::max(bounds.x1, window.x1), std::max(bounds.y1, window.y1),
                    std::min(bounds.x2, window.x2), std::min(bounds.y2, window.y2)};
}

// A context on a layer, clipped to the width x height canonical units that the layer covers
// at render scale 1: below that scale the surface holds more pixels than the drawing uses,
// and they stay transparent.
ContextPtr createClippedContext(cairo_surface_t* surface, const LayerWindow& window, double scaleX,
                                double scaleY, int width, int height) {
    ContextPtr context(cairo_create(surface));
    clipToLayerUnits(context.get(), window, scaleX, scaleY, width, height);
    return context;
}

} // namespace

void ParvelinOFXPlugin::render(const OFX::RenderArguments& args) {
    const double t = args.time;
    if (!outputClip) {
        OFX::throwSuiteStatusException(kOfxStatFailed);
    }
    ImagePtr out(outputClip->fetchImage(t));
    ImagePtr src(sourceClip ? sourceClip->fetchImage(t) : nullptr);
    if (!out) {
        OFX::throwSuiteStatusException(kOfxStatFailed);
    }
    // Before every surface of the frame, so that it ends after them. The buffers come from the
    // process's pool: an instance holds none between its renders.
    ScratchPool::Lease scratch;

    if (sourceClip && sourceClip->isConnected() && !hasZeroRod(sourceClip, t)) {
        clearImageAndCopySource(src.get(), out.get());
    } else {
        clearImage(out.get());
    }

    // The records are built outside the text-engine lock: only measuring and drawing text need it.
    BubbleParamsBundle bubble = getBubbleParamsBundle(t);
    TextParamsBundle text = getTextParamsBundle(t);
    std::string shown = text.textMessage;

    bool bubbleOff = false;
    disableBubbleParam->getValueAtTime(t, bubbleOff);
    const double reveal = text.textReveal;
    const int revealType = text.revealType;
    bool humanize = false;
    enableHumanizeParam->getValue(humanize);
    // The record holds the instance's typing state as it was when the record was built,
    // so the drawn text and the measured rectangle come from the same state.
    if (humanize) {
        shown = text.typeWriter.getMessageAtFrameTime(t);
    } else if (reveal != 1.0) {
        shown = revealText(shown, revealType, reveal);
    }
    OfxRectD rod{0, 0, 0, 0};
    {
        TextEngineLock engine = lockTextEngine();
        getTextMessageRod(rod, text, bubble);
    }

    const double w = std::abs(rod.x2 - rod.x1);
    const double h = std::abs(rod.y2 - rod.y1);
    const double par = getProjectPixelAspectRatio();
    const double scaleX = args.renderScale.x / par;
    const double scaleY = args.renderScale.y;
    const OfxRectD dest{rod.x1 * scaleX, rod.y1 * scaleY, rod.x2 * scaleX, rod.y2 * scaleY};
    const int width = saturatingInt(w);
    const int height = saturatingInt(h);
    // Each layer is drawn only over the part of the text-message rectangle that lands in the
    // render area, in the full layer's coordinates; the text also over the drop shadow's reach.
    const OfxRectI area = renderArea(args, *out);
    const auto layerWindow = [&](int margin) {
        return layerWindowOver(width, height, dest.x1, dest.y1, area.x1, area.y1, area.x2, area.y2,
                               margin);
    };

    double r = 1, g = 1, b = 1;
    brightnessRGBParam->getValueAtTime(t, r, g, b);
    r = limitedDouble("brightnessRGB", r, 0);
    g = limitedDouble("brightnessRGB", g, 1);
    b = limitedDouble("brightnessRGB", b, 2);
    const bool brightened = r > 1.0 || g > 1.0 || b > 1.0;

    const LayerWindow bubbleWindow = layerWindow(0);
    // A shadow whose reach would grow the text layer past the budget is drawn from the text
    // drawn again over that reach, so the layer holds only the part in the render area, as the
    // bubble's does.
    const LayerWindow reachWindow = layerWindow(dropShadowReach(text, scaleX, scaleY));
    const bool wideShadow = dropShadowAtReducedResolution(reachWindow, bubbleWindow);
    const LayerWindow textWindow = wideShadow ? bubbleWindow : reachWindow;
    const bool textDrawn = !text.disableText && !textWindow.empty();
    // The bubble waits for the text when both can go into the Output in one pass.
    const bool onePass = textDrawn && !brightened && compositesLayersInOnePass(*out);

    SurfacePtr bubbleLayer;
    if (!bubbleOff && !bubbleWindow.empty()) {
        bubbleLayer.reset(createLayerSurface(bubbleWindow, scaleX, scaleY));
        {
            ContextPtr context = createClippedContext(bubbleLayer.get(), bubbleWindow, scaleX,
                                                      scaleY, width, height);
            drawBubble(context.get(), width, height, bubble);
        }
        if (!onePass) {
            copyCairoImageToOfx(bubbleLayer.get(), out.get(), dest, area);
            bubbleLayer.reset();
        }
    }

    if (textDrawn) {
        SurfacePtr surface(createLayerSurface(textWindow, scaleX, scaleY));
        if (wideShadow) {
            markWideDropShadow(surface.get());
        }
        ContextPtr context =
            createClippedContext(surface.get(), textWindow, scaleX, scaleY, width, height);
        cairo_scale(context.get(), 1, -1);
        cairo_translate(context.get(), 0, -h);
        {
            TextEngineLock engine = lockTextEngine();
            drawText(context.get(), width, height, shown, text, bubble, false);
        }

        if (brightened) {
            // Brightened in the float view, which holds values above 1 on every layer format.
            LayerPixels pixels(surface.get());
            brightenFloatImage(pixels.view(), r, g, b);
            copyFloatImageToOfx(pixels.view(), out.get(), dest, area);
        } else {
            copyCairoImagesToOfx(bubbleLayer.get(), surface.get(), out.get(), dest, area);
            bubbleLayer.reset();
        }

        TextEngineLock engine = lockTextEngine();
        drawPrecolorPass(context.get(), width, height, shown, text, bubble, scaleX, scaleY,
                         out.get(), dest);
    }

    clearPersistentMessage(false);
}

bool ParvelinOFXPlugin::getRegionOfDefinition(const OFX::RegionOfDefinitionArguments& args,
                                              OfxRectD& rod) {
    const double t = args.time;
    TextParamsBundle text = getTextParamsBundle(t);
    BubbleParamsBundle bubble = getBubbleParamsBundle(t);
    OfxRectD r{0, 0, 0, 0};
    {
        TextEngineLock engine = lockTextEngine();
        getTextMessageRod(r, text, bubble);
    }

    OfxRectD padded{r.x1 - 4.0, r.y1 - 4.0, r.x2 + 4.0, r.y2 + 4.0};
    if (!sourceClip || !sourceClip->isConnected()) {
        rod = padded;
    } else {
        OfxRectD sourceRod = sourceClip->getRegionOfDefinition(t);
        rectBoundingBox(padded, sourceRod, &rod);
    }
    cachedTextSize.store(r);
    return true;
}
