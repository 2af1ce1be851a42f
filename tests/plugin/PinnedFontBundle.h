#pragma once

// A copy of the bundle whose fonts are those of the Debian packages fonts-dejavu-core and
// fonts-noto-color-emoji alone: its fonts.conf reads no system folders or rules, so renders
// do not change with the fonts a machine has installed.

#include "PluginTestBundle.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>

namespace pinnedfonts {

// Font files and the packages that install them.
const struct {
    const char* path;
    const char* package;
} kPinnedFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", "fonts-noto-color-emoji"},
};

// Generic families, rendering settings and the scaling of bitmap fonts (the colour emoji) to the
// size asked for, which the system rules would otherwise give.
const char* const kPinnedRules = R"(
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>system-ui</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <match target="pattern"><edit name="family" mode="append_last"><string>DejaVu Sans</string></edit></match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
  </match>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <edit name="pixelsizefixupfactor" mode="assign">
      <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
    </edit>
  </match>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <test name="pixelsizefixupfactor" compare="not_eq"><double>1.0</double></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name><matrix><name>pixelsizefixupfactor</name><double>0</double><double>0</double><name>pixelsizefixupfactor</name></matrix></times>
    </edit>
    <edit name="size" mode="assign"><divide><name>size</name><name>pixelsizefixupfactor</name></divide></edit>
  </match>
)";

// A copy of the bundle whose fonts are the pinned files alone.
class PinnedFontBundle : public PluginTestBundle {
public:
    PinnedFontBundle() {
        for (const auto& font : kPinnedFonts) {
            if (!std::filesystem::exists(font.path)) {
                throw std::runtime_error(std::string(font.path) + " is missing: install " +
                                         font.package + " (scripts/install-deps.sh)");
            }
            const std::filesystem::path shipped =
                resource("fonts/ship") / std::filesystem::path(font.path).filename();
            std::filesystem::create_directories(shipped.parent_path());
            std::filesystem::create_symlink(font.path, shipped);
        }
        std::ifstream file(resource("fonts/fonts.conf"), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        text = std::regex_replace(text, std::regex("<dir[^>]*>[^<]*</dir>"), "");
        text = std::regex_replace(text, std::regex("<include[^>]*>[^<]*</include>"), "");
        const std::size_t end = text.rfind("</fontconfig>");
        if (end == std::string::npos) {
            throw std::runtime_error("the bundle's fonts.conf has no end tag");
        }
        text.insert(end, kPinnedRules);
        write("fonts/fonts.conf", text);
    }
};

} // namespace pinnedfonts

using pinnedfonts::PinnedFontBundle;
