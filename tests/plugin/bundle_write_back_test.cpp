// Every parameter <-> record member mapping in both directions: the records the plug-in sends to
// the helper, and what a preset writes back into the parameters.
#include "TestHost.h"
#include "standin_bundle.h"

#include "colorspace.h"

#include "ofxImageEffect.h"
#include "ofxParam.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace ofxtest;

namespace {

const char* const kContext = kOfxImageEffectContextGeneral;

enum class Kind { Int, Int2D, Double, Unit, Rgba, Bool, Choice, String };

// One parameter, the record members it fills (one per component), whether a style-only read
// sets them and whether the write-back writes the parameter.
struct Row {
    const char* param;
    Kind kind;
    std::vector<std::string> members;
    bool styleRead;
    bool written;
    int options = 0; // choices; 0: as many as the parameter has
};

std::vector<std::string> colour(const std::string& prefix) {
    return {prefix + "R", prefix + "G", prefix + "B", prefix + "A"};
}

// Bubble parameters; the written ones in the write-back's order.
const std::vector<Row>& bubbleRows() {
    static const std::vector<Row> rows = {
        {"position", Kind::Int2D, {"positionX", "positionY"}, false, false},
        {"horizontalJustify", Kind::Choice, {"horizontalJustify"}, false, true, 3},
        {"verticalJustify", Kind::Choice, {"verticalJustify"}, false, true, 3},
        {"bubbleBGColor", Kind::Rgba, colour("bubbleBGColor"), true, true},
        {"disableBubble", Kind::Bool, {"disableBubble"}, true, true},
        {"bubbleShape", Kind::Choice, {"bubbleShape"}, true, true, 2},
        {"bubbleSizing", Kind::Choice, {"bubbleSizing"}, true, true, 2},
        {"bubbleSize", Kind::Int2D, {"bubbleSizeX", "bubbleSizeY"}, true, true},
        {"bubbleExpansion", Kind::Int, {"bubbleExpansion"}, true, true},
        {"individualExpansion", Kind::Bool, {"individualExpansion"}, true, true},
        {"topExpansion", Kind::Int, {"topExpansion"}, true, true},
        {"bottomExpansion", Kind::Int, {"bottomExpansion"}, true, true},
        {"leftExpansion", Kind::Int, {"leftExpansion"}, true, true},
        {"rightExpansion", Kind::Int, {"rightExpansion"}, true, true},
        {"cornerRadius", Kind::Int, {"cornerRadius"}, true, true},
        {"individualRounding", Kind::Bool, {"individualRounding"}, true, true},
        {"topLeftRadius", Kind::Int, {"topLeftRadius"}, true, true},
        {"topRightRadius", Kind::Int, {"topRightRadius"}, true, true},
        {"bottomLeftRadius", Kind::Int, {"bottomLeftRadius"}, true, true},
        {"bottomRightRadius", Kind::Int, {"bottomRightRadius"}, true, true},
        {"borderWidth", Kind::Int, {"borderWidth"}, true, true},
        {"borderColor", Kind::Rgba, colour("borderColor"), true, true},
        {"enableBorderGradient", Kind::Bool, {"borderEnableGrad"}, true, true},
        {"borderGradientType", Kind::Choice, {"borderGradientType"}, true, true, 2},
        {"borderStartColor", Kind::Rgba, colour("borderStartColor"), true, true},
        {"borderStartXPosition", Kind::Double, {"borderGradStartXPosition"}, true, true},
        {"borderStartYPosition", Kind::Double, {"borderGradStartYPosition"}, true, true},
        {"borderEndColor", Kind::Rgba, colour("borderEndColor"), true, true},
        {"borderEndXPosition", Kind::Double, {"borderGradEndXPosition"}, true, true},
        {"borderEndYPosition", Kind::Double, {"borderGradEndYPosition"}, true, true},
        {"borderGradColorMidpoint", Kind::Unit, {"borderGradColorMidpoint"}, true, true},
        {"isolateBorder", Kind::Bool, {"isolateBorder"}, true, true},
        {"enableGradient", Kind::Bool, {"enableGradient"}, true, true},
        {"gradientType", Kind::Choice, {"gradientType"}, true, true, 2},
        {"gradStartColor", Kind::Rgba, colour("gradStartColor"), true, true},
        {"startXPosition", Kind::Double, {"gradStartXPosition"}, true, true},
        {"startYPosition", Kind::Double, {"gradStartYPosition"}, true, true},
        {"grandEndColor", Kind::Rgba, colour("gradEndColor"), true, true},
        {"endXPosition", Kind::Double, {"gradEndXPosition"}, true, true},
        {"endYPosition", Kind::Double, {"gradEndYPosition"}, true, true},
        {"gradColorMidpoint", Kind::Unit, {"gradColorMidpoint"}, true, true},
        {"enableTail", Kind::Bool, {"enableTail"}, true, true},
        {"tailStyle", Kind::Choice, {"tailStyle"}, true, true, 2},
        {"tailSide", Kind::Choice, {"tailSide"}, true, true, 4},
        {"tailYScale", Kind::Double, {"tailYScale"}, true, true},
        {"tailXScale", Kind::Double, {"tailXScale"}, true, true},
    };
    return rows;
}

// Text parameters; the written ones in the write-back's order, the others at the end.
const std::vector<Row>& textRows() {
    static const std::vector<Row> rows = {
        {"textCenterOffset", Kind::Int2D, {"textCenterOffsetX", "textCenterOffsetY"}, true, true},
        {"lineSpacing", Kind::Double, {"lineSpacing"}, true, true},
        {"italics", Kind::Choice, {"italics"}, true, true, 3},
        {"weight", Kind::Choice, {"weight"}, true, true, 12},
        {"fontStretch", Kind::Choice, {"stretch"}, true, true, 9},
        {"fontSize", Kind::Double, {"fontSize"}, true, true},
        {"alignment", Kind::Choice, {"alignment"}, true, true, 3},
        {"attrList", Kind::String, {"attrList"}, true, true},
        {"color", Kind::Rgba, colour("textColor"), true, true},
        {"underline", Kind::Choice, {"underline"}, true, true, 8},
        {"letterSpace", Kind::Double, {"letterSpace"}, true, true},
        {"enableTextGradient", Kind::Bool, {"enableTextGradient"}, true, true},
        {"textGradientType", Kind::Choice, {"textGradientType"}, true, true, 2},
        {"textGradStartColor", Kind::Rgba, colour("gradTextStartColor"), true, true},
        {"textStartXPosition", Kind::Double, {"gradTextStartXPosition"}, true, true},
        {"textStartYPosition", Kind::Double, {"gradTextStartYPosition"}, true, true},
        {"textGradEndColor", Kind::Rgba, colour("gradTextEndColor"), true, true},
        {"textEndXPosition", Kind::Double, {"gradTextEndXPosition"}, true, true},
        {"textEndYPosition", Kind::Double, {"gradTextEndYPosition"}, true, true},
        {"textGradColorMidpoint", Kind::Unit, {"gradTextColorMidpoint"}, true, true},
        {"textReveal", Kind::Unit, {"textReveal"}, false, true},
        {"revealType", Kind::Choice, {"revealType"}, false, true, 3},
        {"revealTextOnly", Kind::Bool, {"revealTextOnly"}, false, true},
        {"enableHumanize", Kind::Bool, {"enableHumanize"}, false, true},
        {"humanizeDuration", Kind::Int, {"humaizeDuration"}, false, true},
        {"humanizeTypingSpeed", Kind::Unit, {"typingSpeed"}, false, true},
        {"humanizeAccuracy", Kind::Unit, {"accuracy"}, false, true},
        {"randomSeed", Kind::Int, {"randomSeed"}, false, true},
        {"mistakeCharset", Kind::String, {"mistakeCharset"}, false, true},
        {"enableTextStroke", Kind::Bool, {"enableTextStroke"}, true, true},
        {"textStrokeWidth", Kind::Double, {"strokeWidth"}, true, true},
        {"textStrokeColor", Kind::Rgba, colour("stroke"), true, true},
        {"enableDropShadow", Kind::Bool, {"enableDropShadow"}, true, true},
        {"dropShadowDirection", Kind::Double, {"dropShadowDirection"}, true, true},
        {"dropShadowDistance", Kind::Double, {"dropShadowDistance"}, true, true},
        {"dropShadowSoftness", Kind::Double, {"dropShadowSoftness"}, true, true},
        {"dropShadowColor", Kind::Rgba, colour("dropShadowColor"), true, true},
        {"disableText", Kind::Bool, {"disableText"}, true, true},
        {"enableTextCursor", Kind::Bool, {"enableTextCursor"}, false, true},
        {"cursorOffset", Kind::Int, {"cursorCharacterOffset"}, false, true},
        {"cursorPositionOffset",
         Kind::Int2D,
         {"cursorPositionOffsetX", "cursorPositionOffsetY"},
         false,
         true},
        {"cursorBlinkRate", Kind::Int, {"cursorBlinkRate"}, false, true},
        {"cursorColor", Kind::Rgba, colour("cursorColor"), false, true},
        {"cursorWidth", Kind::Int, {"cursorWidth"}, false, true},
        {"textMessage", Kind::String, {"textMessage"}, false, false},
        {"fontFamily", Kind::Choice, {"fontFamily"}, false, false},
        {"emojiFont", Kind::String, {"emojiFont"}, false, false},
        {"outputAsLinear", Kind::Bool, {"outputAsLinear"}, false, false},
        {"fontFace", Kind::String, {"fontFace"}, false, false}, // set last: the choices clear it
    };
    return rows;
}

const int kPatterns = 4;

// Values for every parameter of both tables, one set per pattern (0 to 3): numbers are distinct
// within a pattern, and each boolean and choice takes a digit of its own code, so two of them
// that agree in one pattern differ in another.
std::map<std::string, ParamValue> valuesFor(int pattern, const Instance& instance) {
    std::map<std::string, ParamValue> values;
    int number = 0, boolean = 0, choice = 0;
    for (const auto* rows : {&bubbleRows(), &textRows()}) {
        for (const Row& row : *rows) {
            ParamValue v;
            for (size_t i = 0; i < row.members.size(); ++i, ++number) {
                switch (row.kind) {
                case Kind::Int:
                case Kind::Int2D:
                    v.numbers.push_back(3 + number + 100 * pattern);
                    break;
                case Kind::Double:
                    v.numbers.push_back(number + 0.25 + 10 * pattern);
                    break;
                case Kind::Unit:
                case Kind::Rgba:
                    v.numbers.push_back((number + 1) / 512.0 + pattern / 8.0);
                    break;
                case Kind::Bool:
                    v.numbers.push_back(((++boolean) >> pattern) & 1);
                    break;
                case Kind::Choice: {
                    const long long options = row.options
                                                  ? row.options
                                                  : instance.paramProperties(row.param).dimension(
                                                        kOfxParamPropChoiceOption);
                    long long code = choice++ % (options * options * options * options - 2) + 1;
                    for (int p = 0; p < pattern; ++p)
                        code /= options;
                    v.numbers.push_back(double(code % options));
                    break;
                }
                case Kind::String:
                    // UTF-8, a quote and a line break travel as they are.
                    v.text = std::string(row.param) + " \"\xC3\xBC\xF0\x9F\x98\x80\"\n" +
                             std::to_string(pattern);
                    break;
                }
            }
            values[row.param] = v;
        }
    }
    return values;
}

void setAll(Instance& instance, const std::map<std::string, ParamValue>& values) {
    for (const auto* rows : {&bubbleRows(), &textRows()}) {
        for (const Row& row : *rows)
            instance.setParam(row.param, values.at(row.param));
    }
}

// Every parameter that animates gets another value at time 0 (the other boolean, the next
// choice, the numbers and texts of another pattern) and `values` at `time`; the others get
// `values`.
void keyAll(Instance& instance, int pattern, double time) {
    const auto values = valuesFor(pattern, instance);
    const auto other = valuesFor((pattern + 2) % kPatterns, instance);
    for (const auto* rows : {&bubbleRows(), &textRows()}) {
        for (const Row& row : *rows) {
            const PropertySet& props = instance.paramProperties(row.param);
            ParamValue earlier = other.at(row.param);
            if (row.kind == Kind::Bool)
                earlier = ParamValue(values.at(row.param).numbers[0] == 0);
            if (row.kind == Kind::Choice) {
                const int options = props.dimension(kOfxParamPropChoiceOption);
                earlier = ParamValue((int(values.at(row.param).numbers[0]) + 1) % options);
            }
            if (props.getInts(kOfxParamPropAnimates)[0] == 0) {
                instance.setParam(row.param, values.at(row.param));
            } else {
                instance.setParam(row.param, earlier, 0.0);
                instance.setParam(row.param, values.at(row.param), time);
            }
        }
    }
}

Json::Value memberJson(const Row& row, const ParamValue& v, size_t i) {
    switch (row.kind) {
    case Kind::Int:
    case Kind::Int2D:
    case Kind::Choice:
        return int(v.numbers[i]);
    case Kind::Bool:
        return v.numbers[i] != 0;
    case Kind::String:
        return v.text;
    default:
        return v.numbers[i];
    }
}

// The value a record member holds after the builder read the parameters.
Json::Value expectedMember(const Row& row, size_t i,
                           const std::map<std::string, ParamValue>& values) {
    const auto& uniform = [&](const char* flag, const char* value) -> const ParamValue& {
        return values.at(flag).numbers[0] != 0 ? values.at(row.param) : values.at(value);
    };
    const std::string name = row.param;
    if (name == "topExpansion" || name == "bottomExpansion" || name == "leftExpansion" ||
        name == "rightExpansion")
        return memberJson(row, uniform("individualExpansion", "bubbleExpansion"), i);
    if (name == "topLeftRadius" || name == "topRightRadius" || name == "bottomLeftRadius" ||
        name == "bottomRightRadius")
        return memberJson(row, uniform("individualRounding", "cornerRadius"), i);
    return memberJson(row, values.at(row.param), i);
}

// A record member as the parameter's value would hold it.
ParamValue asParamValue(const Row& row, const Json::Value& member) {
    switch (row.kind) {
    case Kind::Int:
    case Kind::Int2D:
    case Kind::Choice:
        return member.isInt() ? ParamValue(member.asInt()) : ParamValue("not an int");
    case Kind::Bool:
        return member.isBool() ? ParamValue(member.asBool()) : ParamValue("not a bool");
    case Kind::String:
        return member.isString() ? ParamValue(member.asString()) : ParamValue(1e300);
    default:
        return member.isDouble() ? ParamValue(member.asDouble()) : ParamValue("not a real");
    }
}

Json::Value parse(const std::string& text) {
    Json::Value root;
    EXPECT_TRUE(Json::Reader().parse(text, root)) << text;
    return root;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

HostOptions fractionalProject() {
    HostOptions options;
    options.projectSize = {1920.7, 1080.2};
    return options;
}

} // namespace

TEST(BundleMapping, RecordsSentToTheHelperHoldEveryParameterInItsMember) {
    StandinBundle bundle(StandinBundle::config(true), true);
    TestHost host(bundle.path(), fractionalProject());
    Instance instance = host.createInstance(kContext);
    instance.setTime(7.0);
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
        SCOPED_TRACE(pattern);
        // Each value is read at the time of the change, not at 0.
        const auto values = valuesFor(pattern, instance);
        keyAll(instance, pattern, 7.0);
        bundle.setScript({"exit 0"});
        const size_t before = lines(bundle.received()).size();
        instance.pressButton("advancedTextEdit");
        const std::vector<std::string> received = lines(bundle.received());
        ASSERT_EQ(received.size(), before + 6);
        const Json::Value bubble = parse(received[before]);
        const Json::Value text = parse(received[before + 3]);

        for (const auto& [rows, record] :
             {std::make_pair(&bubbleRows(), &bubble), std::make_pair(&textRows(), &text)}) {
            for (const Row& row : *rows) {
                for (size_t i = 0; i < row.members.size(); ++i) {
                    EXPECT_EQ(asParamValue(row, (*record)[row.members[i]]),
                              asParamValue(row, expectedMember(row, i, values)))
                        << row.param << " -> " << row.members[i];
                }
            }
        }
        for (const Json::Value* record : {&bubble, &text}) {
            EXPECT_EQ((*record)["time"].asDouble(), 7.0);
            EXPECT_EQ((*record)["projectSizeX"].asInt(), 1920);
            EXPECT_EQ((*record)["projectSizeY"].asInt(), 1080);
        }
        EXPECT_FALSE(text["preColorPass"].asBool());
        // Besides the rows only the time, the project size and (text) the pre-colour flag.
        const auto memberCount = [](const std::vector<Row>& rows) {
            size_t n = 0;
            for (const Row& row : rows)
                n += row.members.size();
            return n;
        };
        EXPECT_EQ(bubble.size(), memberCount(bubbleRows()) + 3);
        EXPECT_EQ(text.size(), memberCount(textRows()) + 4);
    }
    EXPECT_TRUE(instance.faults().empty());
}

// Run on a host that works in linear light (colours kept as they are) and on one that does not
// (every preset colour encoded to sRGB; the cursor colour, which no preset sets, keeps its value).
static void checkPresetWriteBack(bool outputAsLinear) {
    StandinBundle bundle(StandinBundle::config(true, outputAsLinear), false);
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
        std::ofstream(bundle.path() + "/Contents/Resources/presets/Mapping " +
                      std::to_string(pattern) + ".json")
            << "{}";
    }
    TestHost host(bundle.path());
    Instance instance = host.createInstance(kContext);
    const auto& options = instance.paramProperties("presets").getStrings(kOfxParamPropChoiceOption);

    for (int pattern = 0; pattern < kPatterns; ++pattern) {
        SCOPED_TRACE(pattern);
        const auto own = valuesFor(pattern, instance);
        const auto preset = valuesFor((pattern + 1) % kPatterns, instance);
        setAll(instance, own);

        // The preset holds every key, the ones a style-only read skips included.
        Json::Value json(Json::objectValue);
        for (const auto* rows : {&bubbleRows(), &textRows()}) {
            for (const Row& row : *rows) {
                for (size_t i = 0; i < row.members.size(); ++i)
                    json[row.members[i]] = memberJson(row, preset.at(row.param), i);
            }
        }
        const std::string label = "Mapping " + std::to_string(pattern);
        std::ofstream(bundle.path() + "/Contents/Resources/presets/" + label + ".json")
            << Json::StyledWriter().write(json);
        int index = -1;
        for (size_t i = 0; i < options.size(); ++i) {
            if (options[i] == label)
                index = int(i);
        }
        ASSERT_GT(index, 0);

        instance.clearChanges();
        instance.setParam("presets", index);

        std::vector<std::string> expectedWrites, writes;
        for (const auto* rows : {&bubbleRows(), &textRows()}) {
            for (const Row& row : *rows) {
                if (row.written)
                    expectedWrites.push_back(row.param);
                ParamValue expected = std::string(row.param) == "fontFace" ? ParamValue("")
                                      : row.styleRead && row.written       ? preset.at(row.param)
                                                                           : own.at(row.param);
                if (!outputAsLinear && row.kind == Kind::Rgba && row.written && row.styleRead) {
                    for (double& component : expected.numbers)
                        component = linearPixelToSRGB(component);
                }
                EXPECT_EQ(instance.value(row.param), expected) << row.param;
            }
        }
        for (const ChangeRecord& change : instance.changes()) {
            if (change.depth == 1)
                writes.push_back(change.name);
        }
        EXPECT_EQ(writes, expectedWrites);
    }
    EXPECT_TRUE(instance.faults().empty());
}

TEST(BundleMapping, APresetWritesEveryWrittenParameterFromItsMemberInOrder) {
    for (bool outputAsLinear : {true, false}) {
        SCOPED_TRACE(outputAsLinear);
        checkPresetWriteBack(outputAsLinear);
    }
}

TEST(BundleMapping, APresetReadsAtTheChangeTimeAndWritesWithoutATime) {
    StandinBundle bundle(StandinBundle::config(true, true), false);
    std::ofstream(bundle.path() + "/Contents/Resources/presets/Size.json")
        << "{\"fontSize\": 30.0}";
    TestHost host(bundle.path());
    Instance instance = host.createInstance(kContext);
    instance.setParam("textReveal", 0.25, 0.0);
    instance.setParam("textReveal", 0.75, 10.0);
    instance.setParam("fontSize", 20.0, 0.0);
    instance.setParam("fontSize", 60.0, 10.0);
    instance.setTime(5.0);

    const auto& options = instance.paramProperties("presets").getStrings(kOfxParamPropChoiceOption);
    const auto size = std::find(options.begin(), options.end(), "Size");
    ASSERT_NE(size, options.end());
    instance.setParam("presets", int(size - options.begin()));

    // Both animated parameters get a key at the current time: the own value at that time, and
    // the preset's value.
    EXPECT_EQ(instance.keyTimes("textReveal"), (std::vector<double>{0.0, 5.0, 10.0}));
    EXPECT_DOUBLE_EQ(instance.getDouble("textReveal", 5.0), 0.5);
    EXPECT_DOUBLE_EQ(instance.getDouble("textReveal", 10.0), 0.75);
    EXPECT_EQ(instance.keyTimes("fontSize"), (std::vector<double>{0.0, 5.0, 10.0}));
    EXPECT_DOUBLE_EQ(instance.getDouble("fontSize", 5.0), 30.0);
    EXPECT_DOUBLE_EQ(instance.getDouble("fontSize", 0.0), 20.0);
    EXPECT_TRUE(instance.faults().empty());
}

TEST(BundleMapping, APresetIsWrittenWithinEveryParameterRange) {
    const struct {
        const char* json;
        std::vector<std::pair<std::string, ParamValue>> written;
    } cases[] = {
        // A key the preset lacks reads as 0: "fontSize" then takes its minimum.
        {R"({"bubbleShape": -1, "weight": 2147483647, "stretch": -2147483648})",
         {{"bubbleShape", 0}, {"weight", 11}, {"fontStretch", 0}, {"fontSize", 1.0}}},
        {R"({"bubbleShape": 2147483647, "weight": -1, "italics": 3, "underline": 99,
             "fontSize": 1e9, "borderWidth": 100000, "cornerRadius": -2147483648,
             "bubbleSizeX": -5, "bubbleSizeY": 2147483647, "gradTextColorMidpoint": 7.5,
             "dropShadowDirection": -30, "strokeWidth": 1e6})",
         {{"bubbleShape", 1},
          {"weight", 0},
          {"italics", 2},
          {"underline", 7},
          {"fontSize", 10000.0},
          {"borderWidth", 500},
          {"cornerRadius", 0},
          {"bubbleSize", {0.0, 50000.0}},
          {"textGradColorMidpoint", 1.0},
          {"dropShadowDirection", 0.0},
          {"textStrokeWidth", 1000.0}}},
    };
    StandinBundle bundle(StandinBundle::config(true, true), false);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::ofstream(bundle.path() + "/Contents/Resources/presets/Outside " + std::to_string(i) +
                      ".json")
            << cases[i].json;
    }
    TestHost host(bundle.path());
    Instance instance = host.createInstance(kContext);
    const auto& options = instance.paramProperties("presets").getStrings(kOfxParamPropChoiceOption);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].json);
        const auto label =
            std::find(options.begin(), options.end(), "Outside " + std::to_string(i));
        ASSERT_NE(label, options.end());
        instance.setParam("presets", int(label - options.begin()));
        for (const auto& [name, value] : cases[i].written)
            EXPECT_EQ(instance.value(name).numbers, value.numbers) << name;
        // The host holds every value the plug-in wrote within its parameter's range.
        EXPECT_EQ(instance.faults(), std::vector<std::string>{});
    }
}
