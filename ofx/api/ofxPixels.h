#ifndef PARVELIN_OFX_PIXELS_H
#define PARVELIN_OFX_PIXELS_H

// OpenFX colour records.

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OfxRGBColourD {
    double r, g, b;
} OfxRGBColourD;

typedef struct OfxRGBAColourD {
    double r, g, b, a;
} OfxRGBAColourD;

#ifdef __cplusplus
}
#endif

#endif
