#pragma once

// Text layout and rendering: Pango layouts from the text record, measuring and the bubble's
// rectangle, bubble drawing, and the text engine's lock and font maps.
#include "draw-bubble.h"
#include "draw-layout.h"
#include "draw-measure.h"
#include "draw-text-engine.h"
