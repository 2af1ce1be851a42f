#include "misc-fontconfig.h"

#include "misc-bundle.h"

#include <cstdlib>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace {

const char* const kFamilyPlaceholder = "%FAMILY_REPLACE%";
const char* const kPreferPlaceholder = "%PREFER_REPLACE%";

std::string buildFontsConfTemplate() {
    const char* const emojiFamilies[] = {
        "%FAMILY_REPLACE%", "Emoji Two",      "Emoji One",           "Apple Color Emoji",
        "Noto Color Emoji", "Segoe UI Emoji", "Twitter Color Emoji", "EmojiOne Mozilla",
        "Noto Emoji",       "Android Emoji",  "OpenMoji Color"};
    const char* const emojiPreferred[] = {
        "%PREFER_REPLACE%", "Apple Color Emoji", "OpenMoji Color", "Emoji Two",
        "Emoji One",        "Noto Color Emoji",  "Segoe UI Emoji", "Twitter Color Emoji",
        "EmojiOne Mozilla", "Noto Emoji",        "Android Emoji"};
    const char* const mathFamilies[] = {"XITS Math",         "STIX Two Math", "Cambria Math",
                                        "Latin Modern Math", "Minion Math",   "Lucida Math",
                                        "Asana Math"};
    const char* const fontDirs[] = {"WINDOWSFONTDIR",   "~/AppData/Local/Microsoft/Windows/Fonts",
                                    "/usr/share/fonts", "~/.local/share/fonts",
                                    "~/.fonts/",        "/System/Library/Fonts",
                                    "/Library/Fonts",   "~/Library/Fonts"};

    std::string t =
        "<?xml version=\"1.0\"?> <!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"> <fontconfig>"
        " <cachedir>~/.fontconfig</cachedir> <dir prefix=\"default\">ship</dir>";
    for (const char* dir : fontDirs) {
        t += std::string(" <dir>") + dir + "</dir>";
    }
    // Bitmap fonts whose pixel size differs from the requested one are scaled.
    t += " <match target=\"font\"> <test name=\"outline\" compare=\"eq\"><bool>false</bool></test>"
         " <edit name=\"pixelsizefixupfactor\" mode=\"assign\"><divide><name "
         "target=\"pattern\">pixelsize</name><name target=\"font\">pixelsize</name></divide></edit>"
         " </match>";
    t += " <match target=\"font\"> <test name=\"outline\" compare=\"eq\"><bool>false</bool></test>"
         " <test name=\"scalable\" compare=\"eq\"><bool>false</bool></test> <test "
         "name=\"hinting\" compare=\"eq\"><bool>true</bool></test> <edit name=\"scalingnotneeded\" "
         "mode=\"assign\"><and><less><name>pixelsizefixupfactor</name><double>1.2</double></less>"
         "<more><name>pixelsizefixupfactor</name><double>0.8</double></more></and></edit> </match>";
    t += " <match target=\"font\"> <test name=\"scalingnotneeded\" "
         "compare=\"eq\"><bool>true</bool></test> <edit name=\"pixelsizefixupfactor\" "
         "mode=\"assign\"><double>1.0</double></edit> </match>";
    t += " <match target=\"font\"> <test name=\"outline\" compare=\"eq\"><bool>false</bool></test>"
         " <test name=\"pixelsizefixupfactor\" compare=\"not_eq\"><double>1.0</double></test>"
         " <edit name=\"matrix\" mode=\"assign\"><times><name>matrix</name><matrix><name>"
         "pixelsizefixupfactor</name><double>0</double><double>0</double><name>"
         "pixelsizefixupfactor</name></matrix></times></edit> <edit name=\"size\" "
         "mode=\"assign\"><divide><name>size</name><name>pixelsizefixupfactor</name></divide>"
         "</edit> </match>";
    for (const char* family : emojiFamilies) {
        t += std::string(" <alias binding=\"same\"><family>") + family +
             "</family><default><family>emoji</family></default></alias>";
    }
    t += " <match><test name=\"family\"><string>emoji</string></test><edit name=\"lang\" "
         "mode=\"prepend\"><string>und-zsye</string></edit></match>";
    t += " <match><test name=\"lang\"><string>und-zsye</string></test><test qual=\"all\" "
         "name=\"family\" compare=\"not_eq\"><string>emoji</string></test><edit name=\"family\" "
         "mode=\"append\" binding=\"strong\"><string>emoji</string></edit></match>";
    for (const char* family : mathFamilies) {
        t += std::string(" <alias binding=\"same\"><family>") + family +
             "</family><default><family>math</family></default></alias>";
    }
    t += " <match><test name=\"family\"><string>math</string></test><edit name=\"lang\" "
         "mode=\"prepend\"><string>und-zmth</string></edit></match>";
    t += " <match><test name=\"lang\"><string>und-zmth</string></test><test qual=\"all\" "
         "name=\"family\" compare=\"not_eq\"><string>math</string></test><edit name=\"family\" "
         "mode=\"append\" binding=\"strong\"><string>math</string></edit></match>";
    t += " <match><test name=\"lang\"><string>und-zsye</string></test><test qual=\"all\" "
         "name=\"color\" compare=\"not_eq\"><bool>true</bool></test><test qual=\"all\" "
         "name=\"color\" compare=\"not_eq\"><bool>false</bool></test><edit name=\"color\" "
         "mode=\"append\"><bool>true</bool></edit></match>";
    t += " <alias binding=\"same\"><family>emoji</family><prefer>";
    for (const char* family : emojiPreferred) {
        t += std::string("<family>") + family + "</family>";
    }
    t += "</prefer></alias>";
    t += " <alias binding=\"same\"><family>math</family><prefer>";
    for (const char* family : mathFamilies) {
        t += std::string("<family>") + family + "</family>";
    }
    t += "</prefer></alias> </fontconfig>";
    return t;
}

std::string escapeXmlCharacterData(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Every placeholder of the text replaced by the value in one pass from the front, so a value that
// holds a placeholder is inserted as it is.
std::string fillPlaceholders(const std::string& text, const std::string& value) {
    const std::string placeholders[] = {kFamilyPlaceholder, kPreferPlaceholder};
    std::size_t next[] = {text.find(placeholders[0]), text.find(placeholders[1])};
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    while (true) {
        const int k = next[1] < next[0] ? 1 : 0;
        if (next[k] == std::string::npos) {
            break;
        }
        result.append(text, from, next[k] - from).append(value);
        from = next[k] + placeholders[k].size();
        for (int i = 0; i < 2; ++i) {
            if (next[i] != std::string::npos && next[i] < from) {
                next[i] = text.find(placeholders[i], from);
            }
        }
    }
    return result.append(text, from, std::string::npos);
}

// An empty name means the default; a very long one cannot name a font, and fontconfig would
// compare it on every font lookup.
bool usableEmojiFamily(const std::string& family) {
    return !family.empty() && family.size() <= kLongestEmojiFamilyName;
}

bool fontConfigReuseEnabled() {
    const char* value = std::getenv(kFontConfigReuseVariable);
    return !value || std::string(value) != "0";
}

// Configurations built so far, kept so that switching back to one does not rebuild it. Ids are
// handed out per distinct input and never reused for other inputs.
class FontConfigCache {
public:
    // Installs the configuration of the text filled in with the family, or with the default
    // family when fontconfig refuses the former.
    void install(const std::string& root, const std::string& text, const std::string& family,
                 const std::string& defaultFamily) {
        std::lock_guard<std::mutex> lock(mutex);
        const Inputs inputs = inputsOf(root, text, family);
        const Inputs fallback = inputsOf(root, text, defaultFamily);
        if (inputs.key == fallback.key || refusedInputs.count(inputs.key) != 0) {
            installLocked(fallback, false);
        } else if (!installLocked(inputs, true)) {
            refusedInputs.insert(inputs.key);
            installLocked(fallback, false);
        }
    }

    FcConfig* referenceCurrent(std::uint64_t* id) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!current || FcConfigGetCurrent() != current->config) {
            if (id) {
                *id = 0;
            }
            return nullptr;
        }
        if (id) {
            *id = current->id;
        }
        return FcConfigReference(current->config);
    }

private:
    // One set of inputs: the bundle root, the text and the family filled into it. The key
    // names the root and text by a number of their own, so that it stays short.
    struct Inputs {
        const std::string& root;
        const std::string& text;
        const std::string& family;
        std::string key;
    };

    Inputs inputsOf(const std::string& root, const std::string& text, const std::string& family) {
        const std::string textKey = root + '\0' + text;
        auto textIt = textIds.find(textKey);
        if (textIt == textIds.end()) {
            textIt = textIds.emplace(textKey, textIds.size() + 1).first;
        }
        const bool filled = text.find(kFamilyPlaceholder) != std::string::npos ||
                            text.find(kPreferPlaceholder) != std::string::npos;
        return {root, text, family,
                std::to_string(textIt->second) + '\0' + (filled ? family : std::string())};
    }

    // False only when mayRefuse is set and fontconfig cannot parse the filled-in text; nothing
    // is installed then.
    bool installLocked(const Inputs& inputs, bool mayRefuse) {
        auto entry = built.end();
        std::uint64_t id = 0;
        if (fontConfigReuseEnabled()) {
            auto idIt = idsByInputs.find(inputs.key);
            if (idIt == idsByInputs.end()) {
                idIt = idsByInputs.emplace(inputs.key, ++lastId).first;
            }
            id = idIt->second;
            if (current && current->id == id && FcConfigGetCurrent() == current->config) {
                return true;
            }
            entry = findBuilt(id);
        } else {
            id = ++lastId; // a new configuration, so font maps are made anew as well
        }
        if (entry == built.end()) {
            const std::string text = fontsConfWithEmojiFamily(inputs.text, inputs.family, {});
            FcConfig* config = FcConfigCreate();
            if (!FcConfigParseAndLoadFromMemory(
                    config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue) &&
                mayRefuse) {
                FcConfigDestroy(config);
                return false;
            }
            if (!FcConfigSetCurrent(config)) {
                FcConfigDestroy(config);
                current = nullptr;
                return true;
            }
            const std::string shipped = inputs.root + kShippedFontsFolderSuffix;
            FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(shipped.c_str()));
            built.push_front({id, config});
            entry = built.begin();
            evictOldest();
        } else {
            if (!FcConfigSetCurrent(entry->config)) {
                current = nullptr;
                return true;
            }
            built.splice(built.begin(), built, entry);
            entry = built.begin();
        }
        current = &*entry;
        return true;
    }

    struct Built {
        std::uint64_t id;
        FcConfig* config;
    };
    static constexpr std::size_t kMaxBuilt = 8;

    std::list<Built>::iterator findBuilt(std::uint64_t id) {
        for (auto it = built.begin(); it != built.end(); ++it) {
            if (it->id == id) {
                return it;
            }
        }
        return built.end();
    }

    // Drops the least recently installed configurations beyond the limit; the current one is
    // always at the front.
    void evictOldest() {
        while (built.size() > kMaxBuilt) {
            FcConfigDestroy(built.back().config);
            built.pop_back();
        }
    }

    std::mutex mutex;
    std::map<std::string, std::uint64_t> textIds; // by bundle root and text
    std::map<std::string, std::uint64_t> idsByInputs;
    std::set<std::string> refusedInputs; // keys of filled-in texts fontconfig cannot parse
    std::uint64_t lastId = 0;
    std::list<Built> built; // most recently installed first
    const Built* current = nullptr;
};

// Never destroyed: font maps on other threads may still use its configurations at exit.
FontConfigCache& fontConfigCache() {
    static FontConfigCache* cache = new FontConfigCache;
    return *cache;
}

} // namespace

const std::string& builtinFontsConfTemplate() {
    static const std::string text = buildFontsConfTemplate();
    return text;
}

std::string fcFileAsStr(std::string bundleRoot) {
    std::ifstream file(bundleRoot + kFontsConfSuffix, std::ios::binary);
    if (!file) {
        return builtinFontsConfTemplate();
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string fontsConfWithEmojiFamily(const std::string& text, std::string family,
                                     const Json::Value& config) {
    if (!usableEmojiFamily(family)) {
        family = getDefaultSytemEmojiFont(config);
    }
    return fillPlaceholders(text, escapeXmlCharacterData(family));
}

void setFCSettings(const std::string& bundleRoot, const std::string& text,
                   const std::string& family, const Json::Value& config) {
    // A family name can make the text unparsable (for example "--" where the text has a
    // placeholder inside a comment); the text with the default family is used then.
    const std::string defaultFamily = getDefaultSytemEmojiFont(config);
    fontConfigCache().install(bundleRoot, text, usableEmojiFamily(family) ? family : defaultFamily,
                              defaultFamily);
}

std::uint64_t currentFontConfigId() {
    std::uint64_t id = 0;
    if (FcConfig* config = fontConfigCache().referenceCurrent(&id)) {
        FcConfigDestroy(config);
    }
    return id;
}

FcConfig* referenceCurrentFontConfig(std::uint64_t* id) {
    return fontConfigCache().referenceCurrent(id);
}
