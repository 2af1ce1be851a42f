#include "misc-bundle.h"
#include "misc_temp_bundle.h"

#include <gtest/gtest.h>

#include <string>

TEST(GetFormattedOFXPath, BundleRootFromPluginPath) {
    struct Case {
        std::string path;
        std::string root;
    };
    const Case cases[] = {
        {"/x/parvelin.ofx.bundle/Contents/Linux-x86-64/parvelin.ofx", "/x/parvelin.ofx.bundle"},
        {"/x/parvelin.ofx.bundle/Contents/Win64/parvelin.ofx", "/x/parvelin.ofx.bundle"},
        {"/x/parvelin.ofx.bundle", "/x/parvelin.ofx.bundle"},
        {"/x/parvelin.ofx.bundle/Contents/Linux-x86-64/parvelin.OFX",
         "/x/parvelin.ofx.bundle/Contents/Linux-x86-64/parvelin.OFX"},
        {"/usr/OFX/Plugins/caf\xc3\xa9.ofx.bundle/Contents/Linux-x86-64/caf\xc3\xa9.ofx",
         "/usr/OFX/Plugins/caf\xc3\xa9.ofx.bundle"},
        // Parents running out.
        {"Contents/Linux-x86-64/parvelin.ofx", ""},
        {"parvelin.ofx", ""},
        {".ofx", ""},
        {"/a/parvelin.ofx", "/"},
        {"ofx", "ofx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getFormattedOFXPath(c.path), c.root) << c.path;
    }
}

TEST(GetFormattedOFXPath, EmptyPathGivesThePlatformsStandardLocation) {
#ifdef _WIN32
    _putenv_s("SystemDrive", "D:");
    EXPECT_EQ(getFormattedOFXPath(""),
              "D:\\Program Files\\Common Files\\OFX\\Plugins\\parvelin.ofx.bundle");
    _putenv_s("SystemDrive", "");
    EXPECT_EQ(getFormattedOFXPath(""),
              "C:\\Program Files\\Common Files\\OFX\\Plugins\\parvelin.ofx.bundle");
#else
    setenv("SystemDrive", "D:", 1);
    EXPECT_EQ(getFormattedOFXPath(""), "/usr/OFX/Plugins/parvelin.ofx.bundle");
    unsetenv("SystemDrive");
    EXPECT_EQ(getFormattedOFXPath(""), "/usr/OFX/Plugins/parvelin.ofx.bundle");
#endif
}

TEST(GetQtHelperBinPath, HelperInTheArchitectureFolder) {
#ifdef _WIN32
    EXPECT_EQ(getQtHelperBinPath("C:\\b"), "C:\\b\\Contents\\Win64\\parvelin_qt_helper");
#else
    EXPECT_EQ(getQtHelperBinPath("/b/parvelin.ofx.bundle"),
              "/b/parvelin.ofx.bundle/Contents/Linux-x86-64/parvelin_qt_helper");
#endif
}

namespace {

struct HostFlags {
    bool outputAsLinear;
    int sRGBPreview;
    bool livePreview;
    bool eventLoop;
};

HostFlags flagsFor(const Json::Value& config, const std::string& host) {
    return {getDefaultOutputAsLinear(config, host), getSRGBPreviewColorspace(config, host),
            getEnabledAdvancedTextPreview(config, host), getExecQtAppConfig(config, host)};
}

void expectFlags(const Json::Value& config, const std::string& host, HostFlags expected) {
    const HostFlags actual = flagsFor(config, host);
    EXPECT_EQ(actual.outputAsLinear, expected.outputAsLinear) << host;
    EXPECT_EQ(actual.sRGBPreview, expected.sRGBPreview) << host;
    EXPECT_EQ(actual.livePreview, expected.livePreview) << host;
    EXPECT_EQ(actual.eventLoop, expected.eventLoop) << host;
}

Json::Value parse(const std::string& text) {
    Json::Value value;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, value)) << text;
    return value;
}

const HostFlags kBuiltinFlags{false, 0, false, true};

} // namespace

TEST(HostGetters, NoHostsAllFallbackAndHostEntries) {
    expectFlags(Json::Value(), "any", {false, 0, true, true});
    expectFlags(parse("{\"qtScaleFactor\": 2}"), "any", {false, 0, true, true});

    const Json::Value onlyAll = parse("{\"hosts\": {\"all\": {\"execQtAppWin32\": false}}}");
    expectFlags(onlyAll, "fr.inria.Natron", {false, 0, false, false});
    expectFlags(onlyAll, "", {false, 0, false, false});

    const Json::Value perHost = parse(R"({"hosts": {
        "all": {"defaultOutputAsLinear": false, "sRGBPreviewColorspace": 1,
                "enabledAdvancedTextPreviewWin32": true},
        "Natron": {"defaultOutputAsLinear": true, "execQtAppWin32": 0,
                   "enabledAdvancedTextPreviewWin32": "yes"}}})");
    expectFlags(perHost, "Natron", {true, 1, true, false});
    expectFlags(perHost, "natron", {false, 1, true, true}); // names compare exactly
    expectFlags(perHost, "Other", {false, 1, true, true});

    const Json::Value emptyHosts = parse("{\"hosts\": {}}");
    expectFlags(emptyHosts, "any", {false, 0, false, true});
}

TEST(HostGetters, UnusableConfigurationsActAsTheBuiltinOne) {
    for (const char* text : {"[1, 2]", "\"text\"", "{\"hosts\": 3}", "{\"hosts\": [1]}",
                             "{\"hosts\": {\"all\": true}}"}) {
        expectFlags(parse(text), "any", kBuiltinFlags);
    }
    expectFlags(getBuiltinConfigJson(), "any", kBuiltinFlags);
}

TEST(GetConfigJson, FileOrBuiltinDefault) {
    TempBundle bundle;
    const Json::Value builtin = getBuiltinConfigJson();
    EXPECT_EQ(getConfigJson(bundle.root()), builtin); // no file

    const std::string unusable[] = {"",
                                    "{\"hosts\": {\"all\": ",
                                    "[1, 2]",
                                    "42",
                                    "{\"hosts\": [true]}",
                                    "{\"hosts\": {\"all\": 1}}",
                                    std::string(1100, '[') + std::string(1100, ']')};
    for (const std::string& text : unusable) {
        bundle.write(kConfigJsonSuffix, text);
        EXPECT_EQ(getConfigJson(bundle.root()), builtin) << text;
    }

    bundle.write(kConfigJsonSuffix, "// per host\n{\"win32DefaultEmojiFont\": \"Twemoji\","
                                    " \"hosts\": {\"all\": {\"execQtAppWin32\": false}}} tail");
    const Json::Value config = getConfigJson(bundle.root());
    EXPECT_EQ(getDefaultSytemEmojiFont(config), "Twemoji");
    EXPECT_FALSE(getExecQtAppConfig(config, "any"));
}

TEST(GetConfigJson, BuiltinDefaultHoldsTheSixFlags) {
    const Json::Value all = getBuiltinConfigJson()["hosts"]["all"];
    EXPECT_EQ(getBuiltinConfigJson().getMemberNames(), std::vector<std::string>{"hosts"});
    EXPECT_EQ(all.size(), 6u);
    EXPECT_FALSE(all["defaultOutputAsLinear"].asBool());
    EXPECT_FALSE(all["sRGBPreviewColorspace"].asBool());
    EXPECT_FALSE(all["enabledAdvancedTextPreview"].asBool());
    EXPECT_TRUE(all["execQtAppWin32"].asBool());
    EXPECT_TRUE(all["execQtAppMacOS"].asBool());
    EXPECT_TRUE(all["execQtAppLinux"].asBool());
    EXPECT_EQ(getDefaultSytemEmojiFont(getBuiltinConfigJson()), "Segoe UI Emoji");
}

TEST(GetDefaultSytemEmojiFont, ConfiguredStringOrSegoe) {
    EXPECT_EQ(getDefaultSytemEmojiFont(Json::Value()), "Segoe UI Emoji");
    EXPECT_EQ(getDefaultSytemEmojiFont(parse("{\"win32DefaultEmojiFont\": \"Noto Color Emoji\"}")),
              "Noto Color Emoji");
    EXPECT_EQ(getDefaultSytemEmojiFont(parse("{\"win32DefaultEmojiFont\": [1]}")),
              "Segoe UI Emoji");
    EXPECT_EQ(getDefaultSytemEmojiFont(parse("[\"win32DefaultEmojiFont\"]")), "Segoe UI Emoji");
}

TEST(ShippedConfigJson, HoldsEveryKeyTheSystemReads) {
    const Json::Value config = getConfigJson(PARVELIN_BUNDLE);
    ASSERT_NE(config, getBuiltinConfigJson());
    EXPECT_EQ(config["qtScaleFactor"].asDouble(), 1.0);
    EXPECT_EQ(getDefaultSytemEmojiFont(config), "Noto Color Emoji");
    ASSERT_TRUE(config["emojiFonts"].isArray());
    for (const Json::Value& family : config["emojiFonts"]) {
        EXPECT_TRUE(family.isString());
    }
    const Json::Value& all = config["hosts"]["all"];
    for (const char* key : {"defaultOutputAsLinear", "sRGBPreviewColorspace",
                            "enabledAdvancedTextPreviewWin32", "execQtAppWin32"}) {
        EXPECT_TRUE(all[key].isBool()) << key;
    }
}
