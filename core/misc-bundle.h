#pragma once

#include <json/json.h>

#include <string>

// Resource locations: each is the bundle root followed by the suffix, joined as plain text.
inline constexpr const char* kConfigJsonSuffix = "/Contents/Resources/json/config.json";
inline constexpr const char* kNeighborKeysJsonSuffix = "/Contents/Resources/json/nkeys.json";
inline constexpr const char* kPresetsFolderSuffix = "/Contents/Resources/presets";
inline constexpr const char* kFontsConfSuffix = "/Contents/Resources/fonts/fonts.conf";
inline constexpr const char* kShippedFontsFolderSuffix = "/Contents/Resources/fonts/ship";
inline constexpr const char* kImagesFolderSuffix = "/Contents/Resources/images/";
inline constexpr const char* kQtHelperFileName = "parvelin_qt_helper";
#ifdef _WIN32
inline constexpr const char* kQtHelperFolderSuffix = "\\Contents\\Win64\\";
#else
inline constexpr const char* kQtHelperFolderSuffix = "/Contents/Linux-x86-64/";
#endif

inline constexpr const char* kBuiltinEmojiFont = "Segoe UI Emoji";

// The bundle root (the parvelin.ofx.bundle folder) for the plug-in file path the host reports:
// a path ending in ".ofx" loses its last three components, an empty path gives the platform's
// standard OFX location, any other path is returned unchanged.
std::string getFormattedOFXPath(std::string pluginPath);

// Full path of the helper program inside the bundle.
std::string getQtHelperBinPath(std::string bundleRoot);

// The configuration used when config.json cannot be read or is not a usable object.
Json::Value getBuiltinConfigJson();

// The bundle's config.json, or the built-in configuration when the file cannot be opened, does
// not parse, or is not an object whose "hosts" (when present) is an object of objects.
Json::Value getConfigJson(std::string bundleRoot);

// "win32DefaultEmojiFont" of the configuration when it holds a string, else "Segoe UI Emoji".
std::string getDefaultSytemEmojiFont(const Json::Value& config);

// Per-host settings: the host's own object, then "all", then the getter's fallback. A
// configuration without "hosts" gives the getter's no-hosts value.
bool getDefaultOutputAsLinear(Json::Value config, std::string hostName);
int getSRGBPreviewColorspace(Json::Value config, std::string hostName);
bool getEnabledAdvancedTextPreview(Json::Value config, std::string hostName);
bool getExecQtAppConfig(Json::Value config, std::string hostName);
