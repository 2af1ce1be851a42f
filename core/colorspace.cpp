#include "colorspace.h"

#include <cmath>

double sRGBPixelToLinear(double x) {
    if (x <= 0.0404482362771082) {
        return x * 0.07739938080495357;
    }
    return std::pow((x + 0.055) * 0.9478672985781991, 2.4);
}

double linearPixelToSRGB(double x) {
    if (x <= 0.0031308) {
        return x * 12.92;
    }
    return 1.055 * std::pow(x, 0.4166666666666667) - 0.055;
}

void linearizeFloatImage(const FloatImageView& image) {
    if (!image.pixels) {
        return;
    }
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            float* p = image.pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<float>(sRGBPixelToLinear(p[c]));
            }
        }
    }
}

void linearizeCairoSurface(cairo_surface_t* surface) {
    LayerPixels layer(surface);
    if (layer.view().width <= 0 || layer.view().height <= 0) {
        return;
    }
    linearizeFloatImage(layer.view());
    layer.writeBack();
}

namespace {

void linearizeColor(double& r, double& g, double& b, double& a) {
    r = linearPixelToSRGB(r);
    g = linearPixelToSRGB(g);
    b = linearPixelToSRGB(b);
    a = linearPixelToSRGB(a);
}

} // namespace

void linearizeParamBundles(BubbleParamsBundle& bubble, TextParamsBundle& text) {
    linearizeColor(bubble.bubbleBGColorR, bubble.bubbleBGColorG, bubble.bubbleBGColorB,
                   bubble.bubbleBGColorA);
    linearizeColor(bubble.borderColorR, bubble.borderColorG, bubble.borderColorB,
                   bubble.borderColorA);
    linearizeColor(bubble.borderStartColorR, bubble.borderStartColorG, bubble.borderStartColorB,
                   bubble.borderStartColorA);
    linearizeColor(bubble.borderEndColorR, bubble.borderEndColorG, bubble.borderEndColorB,
                   bubble.borderEndColorA);
    linearizeColor(bubble.gradStartColorR, bubble.gradStartColorG, bubble.gradStartColorB,
                   bubble.gradStartColorA);
    linearizeColor(bubble.gradEndColorR, bubble.gradEndColorG, bubble.gradEndColorB,
                   bubble.gradEndColorA);
    linearizeColor(text.textColorR, text.textColorG, text.textColorB, text.textColorA);
    linearizeColor(text.gradTextStartColorR, text.gradTextStartColorG, text.gradTextStartColorB,
                   text.gradTextStartColorA);
    linearizeColor(text.gradTextEndColorR, text.gradTextEndColorG, text.gradTextEndColorB,
                   text.gradTextEndColorA);
    linearizeColor(text.dropShadowColorR, text.dropShadowColorG, text.dropShadowColorB,
                   text.dropShadowColorA);
    linearizeColor(text.strokeR, text.strokeG, text.strokeB, text.strokeA);
    linearizeColor(text.cursorColorR, text.cursorColorG, text.cursorColorB, text.cursorColorA);
}
