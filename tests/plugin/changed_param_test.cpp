#include "TestHost.h"
#include "standin_bundle.h"

#include "colorspace.h"
#include "misc-presets.h"

#include "ofxImageEffect.h"
#include "ofxMessage.h"
#include "ofxParam.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace ofxtest;

namespace {

const char* const kContext = kOfxImageEffectContextGeneral;

bool sameRect(const OfxRectD& a, const OfxRectD& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

const OfxRectD kBarePadding{-4, -4, 4, 4};

// Changes the plug-in made itself while handling the test's changes.
std::vector<std::string> nestedChanges(const Instance& instance) {
    std::vector<std::string> names;
    for (const ChangeRecord& change : instance.changes()) {
        if (change.depth > 0)
            names.push_back(change.name);
    }
    return names;
}

int presetIndex(const Instance& instance, const std::string& label) {
    const auto& options = instance.paramProperties("presets").getStrings(kOfxParamPropChoiceOption);
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i] == label)
            return int(i);
    }
    return -1;
}

Json::Value presetJson(const std::string& label) {
    std::ifstream in(std::string(PARVELIN_BUNDLE) + "/Contents/Resources/presets/" + label +
                     ".json");
    std::stringstream text;
    text << in.rdbuf();
    Json::Value root;
    EXPECT_TRUE(Json::Reader().parse(text.str(), root)) << label;
    return root;
}

class ChangedParam : public ::testing::Test {
protected:
    void SetUp() override { instance.emplace(host.createInstance(kContext)); }
    void TearDown() override { instance.reset(); }

    TestHost host{PARVELIN_BUNDLE};
    std::optional<Instance> instance;
};

} // namespace

TEST_F(ChangedParam, FixedSizingStartsFromTheLastMeasuredTextSize) {
    instance->setParam("textMessage", "Size me up");
    const OfxRectD rod = instance->regionOfDefinition(0.0);
    const std::vector<double> measured = {double(int((rod.x2 - 4.0) - (rod.x1 + 4.0))),
                                          double(int((rod.y2 - 4.0) - (rod.y1 + 4.0)))};
    ASSERT_GT(measured[0], 0.0);

    instance->setParam("bubbleSizing", 1);
    EXPECT_EQ(instance->getValues("bubbleSize"), measured);

    // Back to automatic, and fixed again with a size already set: nothing changes.
    instance->setParam("bubbleSizing", 0);
    EXPECT_EQ(instance->getValues("bubbleSize"), measured);
    instance->setParam("bubbleSize", {50, 40});
    instance->setParam("bubbleSizing", 1);
    EXPECT_EQ(instance->getValues("bubbleSize"), (std::vector<double>{50, 40}));
}

TEST_F(ChangedParam, FontChoicesClearTheFaceWhileSizeAndFaceDoNot) {
    struct Case {
        const char* name;
        ParamValue value;
        bool clears;
    };
    for (const Case& c : {Case{"weight", 4, true}, Case{"italics", 1, true},
                          Case{"fontStretch", 2, true}, Case{"fontFamily", 1, true},
                          Case{"fontSize", 30.0, false}, Case{"fontFace", "Condensed", false}}) {
        SCOPED_TRACE(c.name);
        instance->setParam("fontFace", "Bold");
        instance->setParam(c.name, c.value);
        const std::string expected =
            c.clears ? "" : (std::string(c.name) == "fontFace" ? "Condensed" : "Bold");
        EXPECT_EQ(instance->getString("fontFace"), expected);
    }
}

TEST_F(ChangedParam, UniformExpansionAndRadiusAreCopiedOnlyWhenNotIndividual) {
    struct Group {
        const char* uniform;
        const char* individual;
        std::vector<const char*> parts;
    };
    for (const Group& g :
         {Group{"bubbleExpansion",
                "individualExpansion",
                {"topExpansion", "bottomExpansion", "leftExpansion", "rightExpansion"}},
          Group{"cornerRadius",
                "individualRounding",
                {"topLeftRadius", "topRightRadius", "bottomLeftRadius", "bottomRightRadius"}}}) {
        SCOPED_TRACE(g.uniform);
        instance->setParam(g.individual, false);
        instance->setParam(g.uniform, 12);
        for (const char* part : g.parts)
            EXPECT_EQ(instance->getInt(part), 12) << part;

        instance->setParam(g.individual, true);
        int value = 1;
        for (const char* part : g.parts)
            instance->setParam(part, value++);
        instance->setParam(g.uniform, 20);
        instance->setParam(g.individual, false); // toggling copies nothing
        value = 1;
        for (const char* part : g.parts)
            EXPECT_EQ(instance->getInt(part), value++) << part;
    }
}

TEST_F(ChangedParam, CopyBubbleColorsCopiesFillAndGradientColoursToTheBorder) {
    instance->setParam("bubbleBGColor", {0.1, 0.2, 0.3, 0.4});
    instance->setParam("gradStartColor", {0.5, 0.6, 0.7, 0.8});
    instance->setParam("grandEndColor", {0.9, 0.25, 0.125, 0.75});
    instance->pressButton("copyBubbleColors");
    EXPECT_EQ(instance->getValues("borderColor"), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(instance->getValues("borderStartColor"), (std::vector<double>{0.5, 0.6, 0.7, 0.8}));
    EXPECT_EQ(instance->getValues("borderEndColor"), (std::vector<double>{0.9, 0.25, 0.125, 0.75}));
}

TEST_F(ChangedParam, TypingTableIsBuiltRebuiltAndCleared) {
    // Measuring follows the typing table: nothing is typed at the start, all at the end.
    instance->setParam("textMessage", "Hi");
    const OfxRectD shortText = instance->regionOfDefinition(0.0);
    instance->setParam("textMessage", "Hello typing world");
    const OfxRectD longText = instance->regionOfDefinition(0.0);
    ASSERT_FALSE(sameRect(shortText, longText));

    instance->setParam("enableHumanize", true);
    EXPECT_EQ(instance->getInt("humanizeDuration"), 100); // the Output frame range, 0 to 100
    EXPECT_TRUE(sameRect(instance->regionOfDefinition(0.5), kBarePadding));
    EXPECT_TRUE(sameRect(instance->regionOfDefinition(100.0), longText));

    instance->setParam("textMessage", "Hi");
    EXPECT_TRUE(sameRect(instance->regionOfDefinition(100.0), shortText));

    // Typing on at 0 and from 80, off from 50. A change at time 60 sees it off and clears the
    // table, which frame 100 (typing on) then shows as no text at all.
    instance->setParam("enableHumanize", true, 0.0);
    instance->setParam("enableHumanize", false, 50.0);
    instance->setParam("enableHumanize", true, 80.0);
    EXPECT_TRUE(sameRect(instance->regionOfDefinition(100.0), shortText));
    instance->setTime(60.0);
    instance->setParam("randomSeed", 5);
    EXPECT_TRUE(sameRect(instance->regionOfDefinition(100.0), kBarePadding));
}

TEST_F(ChangedParam, SelectAPresetDoesNothing) {
    instance->clearChanges();
    instance->setParam("presets", 0);
    EXPECT_TRUE(nestedChanges(*instance).empty());
}

TEST(ChangedParamPresets, APresetWritesStyleOnlyWithColoursEncodedPerHost) {
    for (bool outputAsLinear : {false, true}) {
        SCOPED_TRACE(outputAsLinear);
        StandinBundle bundle(StandinBundle::config(true, outputAsLinear), false);
        TestHost host(bundle.path());
        Instance instance = host.createInstance(kContext);
        instance.setParam("textMessage", "keep me");
        instance.setParam("fontFamily", 1);
        instance.setParam("emojiFont", "Keep Emoji");
        instance.setParam("position", {10, 20});
        instance.setParam("outputAsLinear", !outputAsLinear);
        instance.setParam("brightnessRGB", {1.5, 1.0, 1.0});

        const Json::Value preset = presetJson("Blue Message");
        const int index = presetIndex(instance, "Blue Message");
        ASSERT_GT(index, 0);
        instance.setParam("presets", index);

        EXPECT_EQ(instance.getInt("presets"), index);
        EXPECT_EQ(instance.getInt("cornerRadius"), preset["cornerRadius"].asInt());
        EXPECT_EQ(instance.getDouble("fontSize"), preset["fontSize"].asDouble());
        const auto encode = [&](double v) { return outputAsLinear ? v : linearPixelToSRGB(v); };
        const std::vector<double> fill = instance.getValues("bubbleBGColor");
        ASSERT_EQ(fill.size(), 4u);
        EXPECT_DOUBLE_EQ(fill[0], encode(preset["bubbleBGColorR"].asDouble()));
        EXPECT_DOUBLE_EQ(fill[1], encode(preset["bubbleBGColorG"].asDouble()));
        EXPECT_DOUBLE_EQ(fill[2], encode(preset["bubbleBGColorB"].asDouble()));
        EXPECT_DOUBLE_EQ(fill[3], encode(preset["bubbleBGColorA"].asDouble()));

        EXPECT_EQ(instance.getString("textMessage"), "keep me");
        EXPECT_EQ(instance.getInt("fontFamily"), 1);
        EXPECT_EQ(instance.getString("emojiFont"), "Keep Emoji");
        EXPECT_EQ(instance.getValues("position"), (std::vector<double>{10, 20}));
        EXPECT_EQ(instance.getBool("outputAsLinear"), !outputAsLinear);
        EXPECT_EQ(instance.getValues("brightnessRGB"), (std::vector<double>{1.5, 1.0, 1.0}));
        // The written weight, italics and stretch empty the face; the preset never sets it.
        EXPECT_EQ(instance.getString("fontFace"), "");
    }
}

// A preset file over the size limit (sparse here) is not read: nothing is written back and a
// persistent message names the file. One at the limit is applied.
TEST(ChangedParamPresets, APresetFileOverTheSizeLimitWritesNothingAndSaysSo) {
    StandinBundle bundle(StandinBundle::config(true), false);
    const std::string presets = bundle.path() + "/Contents/Resources/presets/";
    const struct {
        const char* name;
        std::uintmax_t size;
        bool applied;
    } cases[] = {
        {"Huge", std::uintmax_t(1) << 30, false},
        {"Over", kLargestPresetFileBytes + 1, false},
        {"Limit", kLargestPresetFileBytes, true},
    };
    std::ifstream shipped(std::string(PARVELIN_BUNDLE) +
                          "/Contents/Resources/presets/Blue Message.json");
    const std::string preset((std::istreambuf_iterator<char>(shipped)),
                             std::istreambuf_iterator<char>());
    ASSERT_FALSE(preset.empty());
    for (const auto& c : cases) {
        const std::string path = presets + c.name + ".json";
        if (c.applied) {
            std::ofstream(path) << preset << std::string(c.size - preset.size(), ' ');
        } else {
            std::ofstream(path) << preset;
            std::filesystem::resize_file(path, c.size);
        }
    }
    TestHost host(bundle.path());
    Instance instance = host.createInstance(kContext);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = presetIndex(instance, c.name);
        ASSERT_GT(index, 0);
        instance.clearChanges();
        instance.setParam("presets", index);
        EXPECT_EQ(instance.getInt("presets"), index);
        EXPECT_EQ(nestedChanges(instance).empty(), !c.applied);
        const auto message = instance.persistentMessage();
        EXPECT_EQ(message.has_value(), !c.applied);
        if (message) {
            EXPECT_EQ(message->type, kOfxMessageWarning);
            EXPECT_NE(message->text.find("\"" + presets + c.name + ".json\""), std::string::npos)
                << message->text;
        }
    }
}

TEST(ChangedParamPresets, APresetThatDoesNotParseWritesNothing) {
    StandinBundle bundle(StandinBundle::config(true), false);
    const std::string presets = bundle.path() + "/Contents/Resources/presets/";
    std::ofstream(presets + "Broken.json") << "{ not json";
    std::ofstream(presets + "Nested.json") << std::string(1100, '[') + std::string(1100, ']');
    TestHost host(bundle.path());
    Instance instance = host.createInstance(kContext);
    for (const char* name : {"Broken", "Nested"}) {
        const int index = presetIndex(instance, name);
        ASSERT_GT(index, 0) << name;
        instance.clearChanges();
        instance.setParam("presets", index);
        EXPECT_EQ(instance.getInt("presets"), index) << name;
        EXPECT_TRUE(nestedChanges(instance).empty()) << name;
    }
}
