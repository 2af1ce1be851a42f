#pragma once

#include "TextParamsBundle.h"
#include "misc-fontconfig.h"
#include "misc-fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Text tests run on a fontconfig configuration of their own, made from the built-in template,
// and lay out with DejaVu Sans.
class DejaVuText : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "parvelin-draw-XXXXXX").string();
        bundleRoot() = mkdtemp(pattern.data());
        installFonts();
    }
    static void TearDownTestSuite() {
        std::error_code error;
        std::filesystem::remove_all(bundleRoot(), error);
    }

    static std::string& bundleRoot() {
        static std::string root;
        return root;
    }

    static void installFonts(const std::string& emojiFamily = "") {
        setFCSettings(bundleRoot(), builtinFontsConfTemplate(), emojiFamily, Json::Value());
    }

    // A record that lays out the message in DejaVu Sans of 20 pixels, opaque black.
    static TextParamsBundle dejaVuText(const std::string& message = "Hello") {
        const FontFamilyList list = listSortedFontFamilies();
        TextParamsBundle text;
        text.fontFamilies = list.families;
        text.fontFamilyCount = list.count;
        text.fontFamily = fontFamilyNameToIndex(list.families, list.count, "DejaVu Sans");
        text.fontSize = 20;
        text.weight = 5;
        text.stretch = 4;
        text.textColorA = 1.0;
        text.textReveal = 1.0;
        text.textMessage = message;
        return text;
    }
};
