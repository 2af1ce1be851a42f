#pragma once

#include <fontconfig/fontconfig.h>
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The fontconfig text used when the bundle has no fonts.conf: one line with the placeholders
// "%FAMILY_REPLACE%" and "%PREFER_REPLACE%".
const std::string& builtinFontsConfTemplate();

// The whole content of the bundle's fonts.conf, or the built-in template when it cannot be opened.
std::string fcFileAsStr(std::string bundleRoot);

// Emoji family names longer than this (in bytes) are far longer than any real one; they are taken
// as not installed, like an empty name.
inline constexpr std::size_t kLongestEmojiFamilyName = 1000;

// The fontconfig text with each placeholder replaced once by the emoji family, written as XML
// character data. An empty family, or one longer than kLongestEmojiFamilyName, is replaced by the
// configuration's default emoji font.
std::string fontsConfWithEmojiFamily(const std::string& text, std::string family,
                                     const Json::Value& config);

// Makes a fontconfig configuration built from the text (placeholders filled in as above) current,
// with the bundle's shipped fonts added as application fonts. When fontconfig cannot parse the
// filled-in text, the text filled in with the default emoji family is used instead, so that a
// family name never leaves the process without fonts. A configuration built before from
// the same bundle root and filled-in text is made current again instead of being rebuilt; when it
// is current already, nothing happens. Safe to call from several threads at once.
// With the environment variable PARVELIN_FONTCONFIG_REUSE set to "0" every call builds a new
// configuration (for measuring what the reuse saves).
void setFCSettings(const std::string& bundleRoot, const std::string& text,
                   const std::string& family, const Json::Value& config);

inline constexpr const char* kFontConfigReuseVariable = "PARVELIN_FONTCONFIG_REUSE";

// Identifies the configuration that setFCSettings made current: every distinct bundle root and
// filled-in text has its own id, so a font map made while the id was k stays valid while the id
// is k. 0 when setFCSettings has not run yet or something else replaced the current configuration.
std::uint64_t currentFontConfigId();

// The current configuration made by setFCSettings with a new reference the caller releases with
// FcConfigDestroy (null when there is none, see currentFontConfigId); id receives its id.
FcConfig* referenceCurrentFontConfig(std::uint64_t* id);
