#pragma once

// Bundle paths and configuration, font configuration, font families and style conversions, and
// presets.
#include "misc-bundle.h"
#include "misc-fontconfig.h"
#include "misc-fonts.h"
#include "misc-presets.h"
#include "misc-style.h"
