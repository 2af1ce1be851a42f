#include "fontconfig_reuse_guard.h"
#include "misc-bundle.h"
#include "misc-fontconfig.h"
#include "misc-fonts.h"
#include "misc_temp_bundle.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kPlaceholderText =
    "<?xml version=\"1.0\"?><fontconfig><alias><family>%FAMILY_REPLACE%</family>"
    "<default><family>emoji</family></default></alias><alias><family>emoji</family><prefer>"
    "<family>%PREFER_REPLACE%</family></prefer></alias></fontconfig>";

bool isWellFormedXml(const std::string& text) {
    QXmlStreamReader reader(QByteArray::fromStdString(text));
    while (!reader.atEnd()) {
        reader.readNext();
    }
    return !reader.hasError();
}

// The first family fontconfig substitutes for "emoji" in the current configuration.
std::string preferredEmojiFamily() {
    std::uint64_t id = 0;
    FcConfig* config = referenceCurrentFontConfig(&id);
    if (!config) {
        return {};
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("emoji"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcChar8* family = nullptr;
    std::string result;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) {
        result = reinterpret_cast<const char*>(family);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return result;
}

// Each test runs with configurations reused, whatever the environment says, and leaves the
// process with the bundle's own font configuration.
class FontConfiguration : public ::testing::Test {
protected:
    void TearDown() override {
        setFCSettings(PARVELIN_BUNDLE, fcFileAsStr(PARVELIN_BUNDLE), "", Json::Value());
    }
    FontConfigReuseGuard reuse;
};

} // namespace

TEST(FcFileAsStr, FileContentOrBuiltinTemplate) {
    TempBundle bundle;
    EXPECT_EQ(fcFileAsStr(bundle.root()), builtinFontsConfTemplate());
    bundle.write(kFontsConfSuffix, "");
    EXPECT_EQ(fcFileAsStr(bundle.root()), "");
    bundle.write(kFontsConfSuffix, "<fontconfig>\n</fontconfig>\n");
    EXPECT_EQ(fcFileAsStr(bundle.root()), "<fontconfig>\n</fontconfig>\n");
}

TEST(BuiltinFontsConfTemplate, OneWellFormedLineWithBothPlaceholders) {
    const std::string& text = builtinFontsConfTemplate();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find("<alias binding=\"same\"><family>%FAMILY_REPLACE%</family>"),
              std::string::npos);
    EXPECT_NE(text.find("<prefer><family>%PREFER_REPLACE%</family><family>Apple Color Emoji"),
              std::string::npos);
    EXPECT_TRUE(isWellFormedXml(text));
    FcConfig* config = FcConfigCreate();
    EXPECT_TRUE(FcConfigParseAndLoadFromMemory(
        config, reinterpret_cast<const FcChar8*>(text.c_str()), FcFalse));
    FcConfigDestroy(config);
}

TEST(FontsConfWithEmojiFamily, FillsBothPlaceholders) {
    Json::Value config;
    config["win32DefaultEmojiFont"] = "Noto Color Emoji";
    struct Case {
        std::string family;
        Json::Value config;
        std::string inserted;
    };
    const Case cases[] = {
        {"", Json::Value(), "Segoe UI Emoji"},
        {"", config, "Noto Color Emoji"},
        {"My Emoji", config, "My Emoji"},
        {"A&B <\"x'>", Json::Value(), "A&amp;B &lt;&quot;x&apos;&gt;"},
        // Longer than any real family name: not installed, so the default.
        {std::string(1000, 'e'), config, std::string(1000, 'e')},
        {std::string(1001, 'e'), config, "Noto Color Emoji"},
        {std::string(1 << 20, 'e'), Json::Value(), "Segoe UI Emoji"},
    };
    for (const Case& c : cases) {
        const std::string text = fontsConfWithEmojiFamily("[%FAMILY_REPLACE%|%PREFER_REPLACE%|"
                                                          "%FAMILY_REPLACE%]",
                                                          c.family, c.config);
        EXPECT_EQ(text, "[" + c.inserted + "|" + c.inserted + "|" + c.inserted + "]");
    }
    EXPECT_EQ(fontsConfWithEmojiFamily("<fontconfig/>", "X", Json::Value()), "<fontconfig/>");
}

TEST(FontsConfWithEmojiFamily, FillsEachPlaceholderOnceWhateverTheFamilyHolds) {
    const struct {
        const char* text;
        const char* family;
        const char* filled;
    } cases[] = {
        {"[%FAMILY_REPLACE%|%PREFER_REPLACE%]", "X%PREFER_REPLACE%Y",
         "[X%PREFER_REPLACE%Y|X%PREFER_REPLACE%Y]"},
        {"[%PREFER_REPLACE%|%FAMILY_REPLACE%]", "X%FAMILY_REPLACE%Y",
         "[X%FAMILY_REPLACE%Y|X%FAMILY_REPLACE%Y]"},
        {"%PREFER_REPLACE%%FAMILY_REPLACE%", "%FAMILY_REPLACE%%PREFER_REPLACE%",
         "%FAMILY_REPLACE%%PREFER_REPLACE%%FAMILY_REPLACE%%PREFER_REPLACE%"},
        {"%FAMILY_REPLACE%PREFER_REPLACE%", "a", "aPREFER_REPLACE%"},
        {"%FAMILY_REPLACE", "%PREFER_REPLACE%", "%FAMILY_REPLACE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fontsConfWithEmojiFamily(c.text, c.family, {}), c.filled) << c.family;
    }
    const std::string family = "X%PREFER_REPLACE%Y";
    const std::string filled = fontsConfWithEmojiFamily(builtinFontsConfTemplate(), family, {});
    EXPECT_NE(filled.find("<alias binding=\"same\"><family>" + family + "</family>"),
              std::string::npos);
    EXPECT_NE(filled.find("<prefer><family>" + family + "</family>"), std::string::npos);
}

TEST_F(FontConfiguration, XmlSpecialFamilyNamesGiveWellFormedXml) {
    for (const std::string family : {"Fish & Chips", "<Emoji>", "Quote \" ' Mix", "$& \\1"}) {
        const std::string filled = fontsConfWithEmojiFamily(kPlaceholderText, family, {});
        EXPECT_TRUE(isWellFormedXml(filled)) << family;
        const std::string builtin =
            fontsConfWithEmojiFamily(builtinFontsConfTemplate(), family, {});
        EXPECT_TRUE(isWellFormedXml(builtin)) << family;

        setFCSettings("/nonexistent", kPlaceholderText, family, Json::Value());
        EXPECT_EQ(preferredEmojiFamily(), family);
    }
}

TEST_F(FontConfiguration, SameInputsKeepTheConfigurationOtherInputsChangeIt) {
    TempBundle bundle;
    setFCSettings(bundle.root(), kPlaceholderText, "First", Json::Value());
    const std::uint64_t first = currentFontConfigId();
    ASSERT_NE(first, 0u);
    std::uint64_t id = 0;
    FcConfig* config = referenceCurrentFontConfig(&id);
    EXPECT_EQ(id, first);
    EXPECT_EQ(config, FcConfigGetCurrent());

    setFCSettings(bundle.root(), kPlaceholderText, "First", Json::Value());
    EXPECT_EQ(currentFontConfigId(), first);
    EXPECT_EQ(FcConfigGetCurrent(), config);

    // An empty family with a configuration naming the same font gives the same inputs.
    Json::Value named;
    named["win32DefaultEmojiFont"] = "First";
    setFCSettings(bundle.root(), kPlaceholderText, "", named);
    EXPECT_EQ(currentFontConfigId(), first);

    setFCSettings(bundle.root(), kPlaceholderText, "Second", Json::Value());
    const std::uint64_t second = currentFontConfigId();
    EXPECT_NE(second, first);
    EXPECT_EQ(preferredEmojiFamily(), "Second");

    setFCSettings(bundle.root() + "/other", kPlaceholderText, "Second", Json::Value());
    EXPECT_NE(currentFontConfigId(), second);

    // Going back to earlier inputs reuses the configuration built for them.
    setFCSettings(bundle.root(), kPlaceholderText, "First", Json::Value());
    EXPECT_EQ(currentFontConfigId(), first);
    EXPECT_EQ(FcConfigGetCurrent(), config);
    EXPECT_EQ(preferredEmojiFamily(), "First");
    FcConfigDestroy(config);

    // A configuration made current by someone else is not taken for ours.
    FcConfig* foreign = FcConfigCreate();
    FcConfigSetCurrent(foreign);
    FcConfigDestroy(foreign);
    EXPECT_EQ(currentFontConfigId(), 0u);
    EXPECT_EQ(referenceCurrentFontConfig(&id), nullptr);
    setFCSettings(bundle.root(), kPlaceholderText, "First", Json::Value());
    EXPECT_EQ(currentFontConfigId(), first);
}

TEST_F(FontConfiguration, FamilyNameLongerThanAnyRealOneGivesTheDefaultConfiguration) {
    Json::Value named;
    named["win32DefaultEmojiFont"] = "Noto Color Emoji";
    setFCSettings("/nonexistent", kPlaceholderText, "", named);
    const std::uint64_t byDefault = currentFontConfigId();
    const struct {
        std::size_t length;
        bool kept;
    } cases[] = {{1000, true}, {1001, false}, {256 * 1024, false}, {1 << 20, false}};
    for (const auto& c : cases) {
        const std::string family(c.length, 'e');
        setFCSettings("/nonexistent", kPlaceholderText, family, named);
        EXPECT_EQ(preferredEmojiFamily(), c.kept ? family : "Noto Color Emoji") << c.length;
        EXPECT_EQ(currentFontConfigId() == byDefault, !c.kept) << c.length;
    }
}

TEST_F(FontConfiguration, UnparsableTextStillBecomesCurrent) {
    setFCSettings("/nonexistent", "<fontconfig><broken", "", Json::Value());
    EXPECT_NE(currentFontConfigId(), 0u);
}

TEST_F(FontConfiguration, ShippedFontIsFoundByFamilyName) {
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    ASSERT_TRUE(std::filesystem::exists(font)) << "fonts-dejavu-core is needed";
    TempBundle bundle;
    bundle.makeFolder(kShippedFontsFolderSuffix);
    const std::string shipped = bundle.root() + kShippedFontsFolderSuffix + "/Shipped.ttf";
    std::filesystem::copy_file(font, shipped);

    // No system folders: the shipped font is the only one.
    const std::string text = "<?xml version=\"1.0\"?><fontconfig><cachedir>" + bundle.root() +
                             "/cache</cachedir></fontconfig>";
    setFCSettings(bundle.root(), text, "", Json::Value());

    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    ASSERT_NE(fonts, nullptr);
    ASSERT_EQ(fonts->nfont, 1);
    FcChar8* file = nullptr;
    ASSERT_EQ(FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &file), FcResultMatch);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file)), shipped);
    FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    const FontFamilyList list = listSortedFontFamilies();
    std::set<std::string> names;
    for (int i = 0; i < list.count; ++i) {
        names.insert(pango_font_family_get_name(list.families[i]));
    }
    EXPECT_EQ(names.count("DejaVu Sans Mono"), 1u);
    EXPECT_EQ(names.count("DejaVu Sans"), 0u);
}

TEST_F(FontConfiguration, OverlappingCallsLeaveOneOfTheirConfigurationsCurrent) {
    TempBundle bundle;
    std::set<std::uint64_t> ids;
    for (const char* family : {"A", "B"}) {
        setFCSettings(bundle.root(), kPlaceholderText, family, Json::Value());
        ids.insert(currentFontConfigId());
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&bundle, t] {
            for (int i = 0; i < 50; ++i) {
                setFCSettings(bundle.root(), kPlaceholderText, (i + t) % 2 ? "A" : "B",
                              Json::Value());
                FcConfig* config = referenceCurrentFontConfig(nullptr);
                if (config) {
                    FcConfigDestroy(config);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(ids.count(currentFontConfigId()), 1u);
}

namespace {

// The family of the font fontconfig picks for a pattern in the current configuration.
std::string matchedFamily(const char* name) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    std::string family;
    FcChar8* value = nullptr;
    if (font && FcPatternGetString(font, FC_FAMILY, 0, &value) == FcResultMatch) {
        family = reinterpret_cast<const char*>(value);
    }
    if (font) {
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return family;
}

} // namespace

TEST_F(FontConfiguration, ShippedFontsConfFindsSystemFontsAndPrefersTheEmojiFamily) {
    const std::string text = fcFileAsStr(PARVELIN_BUNDLE);
    ASSERT_NE(text, builtinFontsConfTemplate());
    EXPECT_TRUE(isWellFormedXml(fontsConfWithEmojiFamily(text, "A & B", {})));

    setFCSettings(PARVELIN_BUNDLE, text, "", getConfigJson(PARVELIN_BUNDLE));
    EXPECT_EQ(preferredEmojiFamily(), "Noto Color Emoji");
    EXPECT_EQ(matchedFamily("emoji"), "Noto Color Emoji");
    EXPECT_EQ(matchedFamily("DejaVu Sans:bold"), "DejaVu Sans");
    EXPECT_EQ(matchedFamily("sans-serif"), "DejaVu Sans");
}

namespace {

// A configuration parsed from the built-in template with "Chosen Emoji" filled in; no font is
// scanned, only its rules are applied.
class BuiltinTemplateRules : public ::testing::Test {
protected:
    void SetUp() override {
        config = FcConfigCreate();
        const std::string text =
            fontsConfWithEmojiFamily(builtinFontsConfTemplate(), "Chosen Emoji", {});
        ASSERT_TRUE(FcConfigParseAndLoadFromMemory(
            config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue));
    }
    void TearDown() override { FcConfigDestroy(config); }

    // The pattern as the rules for patterns leave it.
    FcPattern* substituted(const char* name) const {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        return pattern;
    }

    static std::vector<std::string> strings(FcPattern* pattern, const char* object) {
        std::vector<std::string> values;
        FcChar8* value = nullptr;
        for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
            values.emplace_back(reinterpret_cast<const char*>(value));
        }
        return values;
    }

    static bool hasEmojiLanguage(FcPattern* pattern) {
        FcLangSet* languages = nullptr;
        if (FcPatternGetLangSet(pattern, FC_LANG, 0, &languages) == FcResultMatch) {
            return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("und-zsye")) ==
                   FcLangEqual;
        }
        FcChar8* language = nullptr;
        return FcPatternGetString(pattern, FC_LANG, 0, &language) == FcResultMatch &&
               std::string(reinterpret_cast<const char*>(language)) == "und-zsye";
    }

    FcConfig* config = nullptr;
};

} // namespace

TEST_F(BuiltinTemplateRules, EmojiFamiliesAskForEmojiInColourInPreferenceOrder) {
    for (const char* family :
         {"emoji", "Chosen Emoji", "Emoji Two", "Emoji One", "Apple Color Emoji",
          "Noto Color Emoji", "Segoe UI Emoji", "Twitter Color Emoji", "EmojiOne Mozilla",
          "Noto Emoji", "Android Emoji", "OpenMoji Color"}) {
        SCOPED_TRACE(family);
        FcPattern* pattern = substituted(family);
        EXPECT_TRUE(hasEmojiLanguage(pattern));
        FcBool colour = FcFalse;
        EXPECT_EQ(FcPatternGetBool(pattern, FC_COLOR, 0, &colour), FcResultMatch);
        EXPECT_TRUE(colour);
        FcPatternDestroy(pattern);
    }
    FcPattern* plain = substituted("DejaVu Sans");
    EXPECT_FALSE(hasEmojiLanguage(plain));
    FcPatternDestroy(plain);

    FcPattern* emoji = substituted("emoji");
    const std::vector<std::string> expected = {
        "Chosen Emoji",     "Apple Color Emoji", "OpenMoji Color", "Emoji Two",
        "Emoji One",        "Noto Color Emoji",  "Segoe UI Emoji", "Twitter Color Emoji",
        "EmojiOne Mozilla", "Noto Emoji",        "Android Emoji",  "emoji"};
    std::vector<std::string> families = strings(emoji, FC_FAMILY);
    families.resize(std::min(families.size(), expected.size()));
    EXPECT_EQ(families, expected);
    FcPatternDestroy(emoji);
}

TEST_F(BuiltinTemplateRules, BitmapFontsScaleUnlessWithinAFifthOfTheirSize) {
    // A bitmap font of 100 pixels asked for at other sizes: between 0.8 and 1.2 times its size
    // it is drawn as it is, otherwise scaled by the ratio.
    const struct {
        double requested, factor;
    } cases[] = {{110, 1.0}, {85, 1.0}, {130, 1.3}, {75, 0.75}, {50, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        FcPattern* request = FcPatternCreate();
        FcPatternAddDouble(request, FC_PIXEL_SIZE, c.requested);
        FcPatternAddDouble(request, FC_SIZE, c.requested);
        FcPattern* font = FcPatternCreate();
        FcPatternAddBool(font, FC_OUTLINE, FcFalse);
        FcPatternAddBool(font, FC_SCALABLE, FcFalse);
        FcPatternAddBool(font, FC_HINTING, FcTrue);
        FcPatternAddDouble(font, FC_PIXEL_SIZE, 100);
        FcPatternAddDouble(font, FC_SIZE, 100);
        FcMatrix identity;
        FcMatrixInit(&identity);
        FcPatternAddMatrix(font, FC_MATRIX, &identity);
        ASSERT_TRUE(FcConfigSubstituteWithPat(config, font, request, FcMatchFont));
        FcMatrix* matrix = nullptr;
        ASSERT_EQ(FcPatternGetMatrix(font, FC_MATRIX, 0, &matrix), FcResultMatch);
        EXPECT_NEAR(matrix->xx, c.factor, 1e-9);
        EXPECT_NEAR(matrix->yy, c.factor, 1e-9);
        double size = 0;
        ASSERT_EQ(FcPatternGetDouble(font, FC_SIZE, 0, &size), FcResultMatch);
        EXPECT_NEAR(size, 100 / c.factor, 1e-9);
        FcPatternDestroy(font);
        FcPatternDestroy(request);
    }
}

TEST_F(FontConfiguration, FamilyNameThatBreaksTheTextFallsBackToTheDefaultFamily) {
    // A placeholder inside a comment: a name holding "--" makes the comment invalid XML.
    const std::string commented = "<?xml version=\"1.0\"?><fontconfig><!-- %FAMILY_REPLACE% -->"
                                  "<dir>/usr/share/fonts</dir><alias><family>emoji</family>"
                                  "<prefer><family>%PREFER_REPLACE%</family></prefer></alias>"
                                  "</fontconfig>";
    setFCSettings("/nonexistent", commented, "Emoji--Test", Json::Value());
    EXPECT_EQ(preferredEmojiFamily(), "Segoe UI Emoji");
    EXPECT_EQ(matchedFamily("DejaVu Sans"), "DejaVu Sans");

    // The shipped text names its placeholders only where a value belongs.
    const Json::Value config = getConfigJson(PARVELIN_BUNDLE);
    setFCSettings(PARVELIN_BUNDLE, fcFileAsStr(PARVELIN_BUNDLE), "Emoji--Test", config);
    EXPECT_EQ(preferredEmojiFamily(), "Emoji--Test");
    EXPECT_EQ(matchedFamily("DejaVu Sans"), "DejaVu Sans");
}
