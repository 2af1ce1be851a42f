// Time to measure and draw a message of many short lines, laid out paragraph by paragraph and as
// one Pango layout, for growing line counts.
// Run by hand: build/tests/lines_bench [largest line count] (default 10000).
#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"
#include "draw-measure.h"
#include "draw-text.h"
#include "misc-fonts.h"
#include "text-layout.h"

#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string numberedLines(int count) {
    std::string message;
    for (int i = 0; i < count; ++i) {
        message += (i > 0 ? "\nline " : "line ") + std::to_string(i);
    }
    return message;
}

// Seconds for one measure and one text draw on a small surface, as a frame does them.
double secondsPerFrame(const TextParamsBundle& text, const BubbleParamsBundle& bubble,
                       const std::string& message) {
    const auto start = std::chrono::steady_clock::now();
    int w = 0, h = 0;
    getTextHeightWidth(text, message, &w, &h, CAIRO_FONT_TYPE_FT);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
    cairo_t* context = cairo_create(surface);
    drawText(context, 256, 256, message, text, bubble, true);
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

} // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 10000;
    const FontFamilyList families = listSortedFontFamilies();
    TextParamsBundle text;
    text.fontFamilies = families.families;
    text.fontFamilyCount = families.count;
    text.fontFamily = fontFamilyNameToIndex(families.families, families.count, "DejaVu Sans");
    text.fontSize = 40;
    text.textColorA = 1.0;
    BubbleParamsBundle bubble;
    createTailDeltaCells(bubble);

    std::printf("%8s %14s %14s\n", "lines", "paragraphs s", "one layout s");
    for (int lines = largest / 4; lines <= largest; lines *= 2) {
        const std::string message = numberedLines(lines);
        unsetenv(kParagraphLayoutsVariable);
        const double split = secondsPerFrame(text, bubble, message);
        setenv(kParagraphLayoutsVariable, "0", 1);
        const double whole = secondsPerFrame(text, bubble, message);
        std::printf("%8d %14.3f %14.3f\n", lines, split, whole);
    }
    return 0;
}
