#pragma once

// Values shared by every effect instance of the loaded library. describeInContext writes them;
// instances read them (and each instance constructor rewrites fontsConfText).

#include <json/json.h>
#include <pango/pango.h>

#include <string>

// The bundle folder derived from the plug-in file path the host reports.
extern std::string bundleRoot;
// The bundle's fonts.conf text (or the built-in template).
extern std::string fontsConfText;
// The bundle's config.json (or the built-in configuration).
extern Json::Value pluginConfig;
// The sorted font families behind the "fontFamily" choice; never released.
extern PangoFontFamily** moduleFontFamilies;
extern int moduleFontFamilyCount;
