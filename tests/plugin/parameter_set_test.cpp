#include "PluginTestBundle.h"
#include "TestHost.h"

#include <filesystem>

#include "ofxImageEffect.h"
#include "ofxParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ofxtest;

namespace {

#define DEJAVU_SERIF_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"

// One page child as a host sees it after describe in context. Ranges list the minimum of
// every dimension, then the maximum of every dimension; empty means not set. A null text
// means the row has no text default to compare.
struct ExpectedParam {
    const char* name;
    const char* type;
    const char* label;
    const char* hint = nullptr;
    std::vector<double> defaultValue = {};
    const char* defaultText = nullptr;
    std::vector<double> range = {};
    std::vector<double> displayRange = {};
    int animates = 1;
};

// clang-format off
const std::vector<ExpectedParam> kPage = {
    {"presets", "OfxParamTypeChoice", "Presets", "Set a pre-designed bubble/text designed by the Parvelin team", {0}, nullptr, {}, {}, 1},
    {"position", "OfxParamTypeInteger2D", "Position", "Set the position of the node", {750, 540}, nullptr, {0, 0, 50000, 50000}, {0, 0, 4000, 4000}, 1},
    {"bubbleShape", "OfxParamTypeChoice", "Bubble Shape", "The shape of the bubble surrounding the text", {0}, nullptr, {}, {}, 1},
    {"bubbleSizing", "OfxParamTypeChoice", "Bubble Sizing", "How the size of the text bubble is driven, can be text-driven or fixed", {0}, nullptr, {}, {}, 1},
    {"bubbleSize", "OfxParamTypeInteger2D", "Bubble Size", "Bubble size calculated from bubble sizing", {0, 0}, nullptr, {0, 0, 50000, 50000}, {0, 0, 4000, 4000}, 1},
    {"horizontalJustify", "OfxParamTypeChoice", "Bubble X Align", "Horizontal justification of textbox to canvas ", {0}, nullptr, {}, {}, 1},
    {"verticalJustify", "OfxParamTypeChoice", "Bubble Y Align", "Vertical justification of textbox to canvas ", {0}, nullptr, {}, {}, 1},
    {"textCenterOffset", "OfxParamTypeInteger2D", "Text Offset", "Set the offset of the text box in the x and y direction with 0, 0 being the center of the bubble", {0, 0}, nullptr, {-50000, -50000, 50000, 50000}, {-5000, -5000, 5000, 5000}, 1},
    {"alignment", "OfxParamTypeChoice", "Text Alignment", "Alignment of the text within the bubble", {0}, nullptr, {}, {}, 1},
    {"textMessage", "OfxParamTypeString", "Text Message", "The text content of the message", {}, "Type your message 😀", {}, {}, 1},
    {"advancedTextEdit", "OfxParamTypePushButton", "Advanced Text Edit", "Advanced Text Edit", {}, nullptr, {}, {}, 1},
    {"attrList", "OfxParamTypeString", "Attr List", "Hidden parameter to store advanced text edits", {}, "", {}, {}, 1},
    {"fontSelectorButton", "OfxParamTypePushButton", "Select Font", "Select Font", {}, nullptr, {}, {}, 1},
    {"fontFamily", "OfxParamTypeChoice", "Font Family", "Select the font to be used.", {}, nullptr, {}, {}, 1},
    {"fontFace", "OfxParamTypeString", "Font Face", "Font face from selected font, pickable using the Select Font and Face button", {}, "", {}, {}, 1},
    {"fontSize", "OfxParamTypeDouble", "Font Size", "The height of the characters to render in pixels.", {48}, nullptr, {1, 10000}, {1, 500}, 1},
    {"letterSpace", "OfxParamTypeDouble", "Letter Spacing", "Spacing between letters.", {0}, nullptr, {-10000, 10000}, {-100, 300}, 1},
    {"lineSpacing", "OfxParamTypeDouble", "Line Spacing", "Spacing between each line (similar to single/double line property in word).", {0}, nullptr, {-10000, 10000}, {-500, 500}, 1},
    {"weight", "OfxParamTypeChoice", "Font Weight", "Select the font style", {5}, nullptr, {}, {}, 1},
    {"fontStretch", "OfxParamTypeChoice", "Font Stretch", "Specifies the width of the font relative to other designs in the font family", {4}, nullptr, {}, {}, 1},
    {"underline", "OfxParamTypeChoice", "Underline", "Select the underline style", {0}, nullptr, {}, {}, 1},
    {"italics", "OfxParamTypeChoice", "Italic", "Enable or disable italics for selected font", {0}, nullptr, {}, {}, 1},
    {"bubbleBGColor", "OfxParamTypeRGBA", "Bubble Color", "The fill color of the bubble.", {1, 1, 1, 1}, nullptr, {}, {}, 1},
    {"color", "OfxParamTypeRGBA", "Text Color", "The fill color of the text to render.", {0, 0, 0, 1}, nullptr, {}, {}, 1},
    {"disableBubble", "OfxParamTypeBoolean", "Disable Bubble", "Do not draw the rectangle surrounding the text", {0}, nullptr, {}, {}, 1},
    {"disableText", "OfxParamTypeBoolean", "Disable Text", "Do not draw the text inside of the rectangle", {0}, nullptr, {}, {}, 1},
    {"emojiFont", "OfxParamTypeString", "Emoji Font", "Specifies which font face will get priority as an emoji font before fallback fonts are applied", {}, nullptr, {}, {}, 0},
    {"bubbleExpansionGroup", "OfxParamTypeGroup", "Bubble Expansion"},
    {"bubbleExpansion", "OfxParamTypeInteger", "Bubble Expansion", "Expands the message bubble in all directions. Disabled if individual expansion is selected", {10}, nullptr, {-2000, 2000}, {0, 200}, 1},
    {"individualExpansion", "OfxParamTypeBoolean", "Individual Expansion", "Specify bubble expansion individually", {0}, nullptr, {}, {}, 1},
    {"topExpansion", "OfxParamTypeInteger", "Top Expansion", "Expansion of bubble towards the top", {10}, nullptr, {-2000, 2000}, {0, 200}, 1},
    {"bottomExpansion", "OfxParamTypeInteger", "Bottom Expansion", "Expansion of bubble towards the bottom", {10}, nullptr, {-2000, 2000}, {0, 200}, 1},
    {"leftExpansion", "OfxParamTypeInteger", "Left Expansion", "Expansion of bubble towards the left", {10}, nullptr, {-2000, 2000}, {0, 200}, 1},
    {"rightExpansion", "OfxParamTypeInteger", "Right Expansion", "Expansion of bubble towards the right", {10}, nullptr, {-2000, 2000}, {0, 200}, 1},
    {"bubbleRadiusGroup", "OfxParamTypeGroup", "Bubble Corner Radius"},
    {"cornerRadius", "OfxParamTypeInteger", "Corner Radius", "Sets the corner radius of the text bubble", {25}, nullptr, {0, 10000}, {0, 300}, 1},
    {"individualRounding", "OfxParamTypeBoolean", "Individual Rounding", "Specify corner rouding individually", {0}, nullptr, {}, {}, 1},
    {"topLeftRadius", "OfxParamTypeInteger", "Top Left Radius", "Sets the corner radius of the top-left of the text bubble", {25}, nullptr, {0, 10000}, {0, 300}, 1},
    {"topRightRadius", "OfxParamTypeInteger", "Top Right Radius", "Sets the corner radius of the top-right of the text bubble", {25}, nullptr, {0, 10000}, {0, 300}, 1},
    {"bottomLeftRadius", "OfxParamTypeInteger", "Bottom Left Radius", "Sets the corner radius of the bottom-left of the text bubble", {25}, nullptr, {0, 10000}, {0, 300}, 1},
    {"bottomRightRadius", "OfxParamTypeInteger", "Bottom Right Radius", "Sets the corner radius of the bottom-right of the text bubble", {25}, nullptr, {0, 10000}, {0, 300}, 1},
    {"tailSettings", "OfxParamTypeGroup", "Bubble Tail"},
    {"enableTail", "OfxParamTypeBoolean", "Enable Tail", "Enable drawing tail at end of message box", {0}, nullptr, {}, {}, 1},
    {"tailStyle", "OfxParamTypeChoice", "Tail Style", "Choose the style of tail to use", {1}, nullptr, {}, {}, 1},
    {"tailSide", "OfxParamTypeChoice", "Tail Side", "Choose the side on which the tail lies", {0}, nullptr, {}, {}, 1},
    {"tailYScale", "OfxParamTypeDouble", "Tail Y Scale", "Scale the tail in the Y direction, if applicable", {1}, nullptr, {-2000, 2000}, {0.1, 5}, 1},
    {"tailXScale", "OfxParamTypeDouble", "Tail X Scale", "Scale the tail in the X direction, if applicable", {1}, nullptr, {-2000, 2000}, {0.1, 5}, 1},
    {"borderGroup", "OfxParamTypeGroup", "Bubble Border"},
    {"borderWidth", "OfxParamTypeInteger", "Border Width", "Sets the border width of the text bubble", {0}, nullptr, {0, 500}, {0, 50}, 1},
    {"borderColor", "OfxParamTypeRGBA", "Border Color", "The fill color of the bubble border.", {1, 0, 0, 1}, nullptr, {}, {}, 1},
    {"enableBorderGradient", "OfxParamTypeBoolean", "Enable Gradient", "Enable Gradient for border", {0}, nullptr, {}, {}, 1},
    {"borderGradientType", "OfxParamTypeChoice", "Gradient Type", "Linear or Radial gradient type", {0}, nullptr, {}, {}, 1},
    {"borderStartColor", "OfxParamTypeRGBA", "Start Color", "Mirror the bubble gradient settings but with custom colors (border color ignored)", {1, 1, 1, 1}, nullptr, {}, {}, 1},
    {"borderStartXPosition", "OfxParamTypeDouble", "Start X Position", "The start x position of the border gradient as a percentage of the box", {50}, nullptr, {}, {-300, 300}, 1},
    {"borderStartYPosition", "OfxParamTypeDouble", "Start Y Position", "The start y position of the border gradient as a percentage of the box", {0}, nullptr, {}, {-300, 300}, 1},
    {"borderEndColor", "OfxParamTypeRGBA", "End Color", "Mirror the bubble gradient settings but with custom colors (border color ignored)", {0, 0, 1, 1}, nullptr, {}, {}, 1},
    {"borderEndXPosition", "OfxParamTypeDouble", "End X Position", "The end x position of the border gradient as a percentage of the box", {50}, nullptr, {}, {-300, 300}, 1},
    {"borderEndYPosition", "OfxParamTypeDouble", "End Y Position", "The end y position of the border gradient as a percentage of the box", {100}, nullptr, {}, {-300, 300}, 1},
    {"borderGradColorMidpoint", "OfxParamTypeDouble", "Color Midpoint", "Color midpoint for border gradient", {1}, nullptr, {0, 1}, {0, 1}, 1},
    {"isolateBorder", "OfxParamTypeBoolean", "Isolate Border", "Hides the bubble showing only the outline of the border", {0}, nullptr, {}, {}, 1},
    {"copyBubbleColors", "OfxParamTypePushButton", "Copy Colors From Bubble", "Copy Colors From Bubble", {}, nullptr, {}, {}, 1},
    {"gradSettings", "OfxParamTypeGroup", "Bubble Gradient"},
    {"enableGradient", "OfxParamTypeBoolean", "Enable Bubble Gradient", "Check to enable gradient background. Background color field will be ignored when enabled.", {0}, nullptr, {}, {}, 1},
    {"gradientType", "OfxParamTypeChoice", "Gradient Type", "Linear or Radial gradient type", {0}, nullptr, {}, {}, 1},
    {"gradStartColor", "OfxParamTypeRGBA", "Start Color", "The start color of the gradient.", {1, 1, 1, 1}, nullptr, {}, {}, 1},
    {"startXPosition", "OfxParamTypeDouble", "Start X Position", "The start x position of the gradient as a percentage of the box", {50}, nullptr, {}, {-300, 300}, 1},
    {"startYPosition", "OfxParamTypeDouble", "Start Y Position", "The start y position of the gradient as a percentage of the box", {0}, nullptr, {}, {-300, 300}, 1},
    {"grandEndColor", "OfxParamTypeRGBA", "End Color", "The end color of the gradient.", {0, 0, 1, 1}, nullptr, {}, {}, 1},
    {"endXPosition", "OfxParamTypeDouble", "End X Position", "The end x position of the gradient as a percentage of the box", {50}, nullptr, {}, {-300, 300}, 1},
    {"endYPosition", "OfxParamTypeDouble", "End Y Position", "The end y position of the gradient as a percentage of the box", {100}, nullptr, {}, {-300, 300}, 1},
    {"gradColorMidpoint", "OfxParamTypeDouble", "Color Midpoint", "Color midpoint for gradient", {1}, nullptr, {0, 1}, {0, 1}, 1},
    {"revealGroup", "OfxParamTypeGroup", "Text Reveal"},
    {"textReveal", "OfxParamTypeDouble", "Text Reveal", "Key to control reveal of characters, words, or lines", {1}, nullptr, {0, 1}, {0, 1}, 1},
    {"revealType", "OfxParamTypeChoice", "Reveal Type", "Choice to control reveal by character, word, or line", {0}, nullptr, {}, {}, 1},
    {"revealTextOnly", "OfxParamTypeBoolean", "Reveal Text Only", "Keeps bubble size expanded while revealing text", {0}, nullptr, {}, {}, 1},
    {"enableHumanize", "OfxParamTypeBoolean", "Enable Text Humanization", "Animates text to emulate typing", {0}, nullptr, {}, {}, 1},
    {"humanizeDuration", "OfxParamTypeInteger", "Duration", "Total duration in frames the user spends typing (defaults to project frame range)", {0}, nullptr, {0, 100000}, {1, 1000}, 0},
    {"humanizeTypingSpeed", "OfxParamTypeDouble", "Typing Speed", "Typing speed changes how quickly the user types through words, inversely related to how much time spend pausing between words", {0.5}, nullptr, {0, 1}, {0, 1}, 0},
    {"humanizeAccuracy", "OfxParamTypeDouble", "Typing Accuracy", "Probability the human makes a mistake per word, with 1 being a perfect typer", {1}, nullptr, {0, 1}, {0, 1}, 1},
    {"randomSeed", "OfxParamTypeInteger", "Random Seed", "Value that randomizes the generator for generating various texts", {1}, nullptr, {0, 2147483647}, {0, 1000}, 1},
    {"mistakeCharset", "OfxParamTypeString", "Mistake Characters", "Characters that users are allowed to mistakenly type", {}, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ,./;-=[]'", {}, {}, 1},
    {"textGradSettings", "OfxParamTypeGroup", "Text Gradient"},
    {"enableTextGradient", "OfxParamTypeBoolean", "Enable Text Gradient", "Check to enable text gradient background. Text color field will be ignored when enabled.", {0}, nullptr, {}, {}, 1},
    {"textGradientType", "OfxParamTypeChoice", "Gradient Type", "Linear or Radial gradient type", {0}, nullptr, {}, {}, 1},
    {"textGradStartColor", "OfxParamTypeRGBA", "Start Color", "The start color of the gradient.", {1, 1, 1, 1}, nullptr, {}, {}, 1},
    {"textStartXPosition", "OfxParamTypeDouble", "Start X Position", "The start x position of the gradient as a percentage of the box", {50}, nullptr, {}, {-300, 300}, 1},
    {"textStartYPosition", "OfxParamTypeDouble", "Start Y Position", "The start y position of the gradient as a percentage of the box", {0}, nullptr, {}, {-300, 300}, 1},
    {"textGradEndColor", "OfxParamTypeRGBA", "End Color", "The end color of the gradient.", {0, 0, 1, 1}, nullptr, {}, {}, 1},
    {"textEndXPosition", "OfxParamTypeDouble", "End X Position", "The end x position of the gradient as a percentage of the box", {50}, nullptr, {}, {-300, 300}, 1},
    {"textEndYPosition", "OfxParamTypeDouble", "End Y Position", "The end y position of the gradient as a percentage of the box", {100}, nullptr, {}, {-300, 300}, 1},
    {"textGradColorMidpoint", "OfxParamTypeDouble", "Color Midpoint", "Color midpoint for gradient", {1}, nullptr, {0, 1}, {0, 1}, 1},
    {"textStrokeGroup", "OfxParamTypeGroup", "Text Stroke"},
    {"enableTextStroke", "OfxParamTypeBoolean", "Enable Text Stroke", "Enable stroke around text", {0}, nullptr, {}, {}, 1},
    {"textStrokeWidth", "OfxParamTypeDouble", "Stroke Width", "The size of the stroke width around the text", {4}, nullptr, {0, 1000}, {0, 50}, 1},
    {"textStrokeColor", "OfxParamTypeRGBA", "Stroke Color", "The color of the text stroke", {0, 0, 1, 1}, nullptr, {}, {}, 1},
    {"dropShadow", "OfxParamTypeGroup", "Text Drop Shadow"},
    {"enableDropShadow", "OfxParamTypeBoolean", "Enable Drop Shadow", "Enable Drop Shadow for inner text box", {0}, nullptr, {}, {}, 1},
    {"dropShadowDirection", "OfxParamTypeDouble", "Direction", "Direction of the drop shadow from 0 to 360 degrees", {90}, nullptr, {0, 360}, {0, 360}, 1},
    {"dropShadowDistance", "OfxParamTypeDouble", "Distance", "Distance", {-10}, nullptr, {}, {-100, 100}, 1},
    {"dropShadowSoftness", "OfxParamTypeDouble", "Softness", "Softness of blur for drop shadow", {4}, nullptr, {0, 10000}, {0, 100}, 1},
    {"dropShadowColor", "OfxParamTypeRGBA", "Color", "Color of shadow in the background", {0, 0, 0, 1}, nullptr, {}, {}, 1},
    {"textCursor", "OfxParamTypeGroup", "Text Cursor"},
    {"enableTextCursor", "OfxParamTypeBoolean", "Enable Text Cursor", "Draws a text cursor in the given offset from the last inserted character", {0}, nullptr, {}, {}, 1},
    {"cursorOffset", "OfxParamTypeInteger", "Character Offset", "Character offset relative to the back of the text (0 being the last character, 1 being 2nd to last, etc)", {0}, nullptr, {0, 2147483647}, {0, 100}, 1},
    {"cursorPositionOffset", "OfxParamTypeInteger2D", "Position Offset", "X and Y offset of the position of the cursor", {0, 0}, nullptr, {-50000, -50000, 50000, 50000}, {-200, -200, 200, 200}, 1},
    {"cursorBlinkRate", "OfxParamTypeInteger", "Blink Rate", "On/off of blinker based on frames, a blink rate of 5 means the cursor will be on for 5 frames then off for 5", {0}, nullptr, {0, 10000}, {0, 200}, 1},
    {"cursorColor", "OfxParamTypeRGBA", "Color", "Color of the cursor", {0.2, 0.2, 0.2, 1}, nullptr, {}, {}, 1},
    {"cursorWidth", "OfxParamTypeInteger", "Width", "Width of cursor in pixels", {3}, nullptr, {0, 10000}, {0, 30}, 1},
    {"outputSettings", "OfxParamTypeGroup", "Output Settings"},
    {"outputAsLinear", "OfxParamTypeBoolean", "Emojis/Colorfonts as linear", "Final output of emojis and color fonts as linear (useful for Nuke's)", {}, nullptr, {}, {}, 1},
    {"brightnessRGB", "OfxParamTypeDouble3D", "Text Brightness RGB", "Scale for adjusting text output RGB", {1, 1, 1}, nullptr, {1, 1, 1, 10000, 10000, 10000}, {1, 1, 1, 20, 20, 20}, 0},
};
// clang-format on

std::vector<double> numbersOf(const PropertySet& props, const std::string& name) {
    const Property& p = props.at(name);
    if (p.type == PropType::Int) {
        return std::vector<double>(p.ints.begin(), p.ints.end());
    }
    return p.doubles;
}

// Splits "min of every dimension, then max of every dimension" into the two halves.
std::vector<double> half(const std::vector<double>& v, bool second) {
    const size_t n = v.size() / 2;
    return second ? std::vector<double>(v.begin() + n, v.end())
                  : std::vector<double>(v.begin(), v.begin() + n);
}

bool isValueParam(const std::string& type) {
    return type != kOfxParamTypeGroup && type != kOfxParamTypePushButton &&
           type != kOfxParamTypePage;
}

class ParameterSet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { host = new TestHost(PARVELIN_BUNDLE); }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    static const ContextDescription& general() {
        return host->describeInContext(kOfxImageEffectContextGeneral);
    }
    static TestHost* host;
};
TestHost* ParameterSet::host = nullptr;

TEST_F(ParameterSet, PageHoldsTheHundredAndElevenChildrenInOrder) {
    std::vector<std::string> expected;
    for (const ExpectedParam& p : kPage) {
        expected.push_back(p.name);
    }
    ASSERT_EQ(expected.size(), 111u);
    EXPECT_EQ(general().pageChildren("Controls"), expected);
    // The page comes first, then the parameters in page order.
    std::vector<std::string> defined = general().paramNames();
    ASSERT_FALSE(defined.empty());
    EXPECT_EQ(defined.front(), "Controls");
    EXPECT_EQ(std::vector<std::string>(defined.begin() + 1, defined.end()), expected);
}

TEST_F(ParameterSet, KindsLabelsHintsDefaultsAndRanges) {
    for (const ExpectedParam& e : kPage) {
        SCOPED_TRACE(e.name);
        const ContextDescription::Param& p = general().param(e.name);
        EXPECT_EQ(p.type, e.type);
        EXPECT_EQ(p.props.getString(kOfxPropLabel), e.label);
        if (e.hint) {
            EXPECT_EQ(p.props.getString(kOfxParamPropHint), e.hint);
        }
        if (!isValueParam(p.type)) {
            continue;
        }
        EXPECT_EQ(p.props.getInt(kOfxParamPropAnimates), e.animates);
        if (!e.defaultValue.empty()) {
            EXPECT_EQ(numbersOf(p.props, kOfxParamPropDefault), e.defaultValue);
        }
        if (e.defaultText) {
            EXPECT_EQ(p.props.getString(kOfxParamPropDefault), e.defaultText);
        }
        if (!e.range.empty()) {
            EXPECT_EQ(numbersOf(p.props, kOfxParamPropMin), half(e.range, false));
            EXPECT_EQ(numbersOf(p.props, kOfxParamPropMax), half(e.range, true));
        } else if (p.props.has(kOfxParamPropMin)) {
            EXPECT_FALSE(p.props.pluginWrote(kOfxParamPropMin));
            EXPECT_FALSE(p.props.pluginWrote(kOfxParamPropMax));
        }
        if (!e.displayRange.empty()) {
            EXPECT_EQ(numbersOf(p.props, kOfxParamPropDisplayMin), half(e.displayRange, false));
            EXPECT_EQ(numbersOf(p.props, kOfxParamPropDisplayMax), half(e.displayRange, true));
        }
    }
}

TEST_F(ParameterSet, MessageDefaultIsTwentyTwoBytesEndingInAnEmoji) {
    const std::string text = general().param("textMessage").props.getString(kOfxParamPropDefault);
    EXPECT_EQ(text.size(), 22u);
    EXPECT_EQ(text.substr(18), "\xF0\x9F\x98\x80");
    EXPECT_EQ(general().param("mistakeCharset").props.getString(kOfxParamPropDefault).size(), 61u);
}

TEST_F(ParameterSet, ChoiceOptionsInIndexOrder) {
    const std::vector<std::string> lcr = {"Left", "Center", "Right"};
    const std::vector<std::string> gradient = {"Linear", "Radial"};
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"bubbleShape", {"Rounded Rectangle", "Circle"}},
        {"bubbleSizing", {"Automatic", "Fixed"}},
        {"horizontalJustify", lcr},
        {"verticalJustify", {"Top", "Center", "Bottom"}},
        {"alignment", lcr},
        {"weight",
         {"Thin (Hairline)", "Ultralight (Extra Light)", "Light", "Semilight", "Book",
          "Normal (Regular)", "Medium", "Semibold (Demi Bold)", "Bold", "Ultrabold (Extra Bold)",
          "Heavy (Black)", "Ultraheavy (Extra Black)"}},
        {"fontStretch",
         {"Ultra Condensed", "Extra Condensed", "Condensed", "Semi Condensed", "Normal",
          "Semi Expanded", "Expanded", "Extra Expanded", "Ultra Expanded"}},
        {"underline",
         {"None", "Single", "Double", "Low", "Error", "Single (Line)", "Double (Line)",
          "Error (Line)"}},
        {"italics", {"None", "Italic", "Oblique"}},
        {"tailStyle", {"Triangle", "Wavey"}},
        {"tailSide", {"Bottom Left", "Bottom Right", "Top Right", "Top Left"}},
        {"borderGradientType", gradient},
        {"gradientType", gradient},
        {"revealType", {"Character", "Word", "Line"}},
        {"textGradientType", gradient},
    };
    for (const auto& [name, options] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(general().param(name).props.getStrings(kOfxParamPropChoiceOption), options);
    }
}

TEST_F(ParameterSet, FlagsSetOnlyWhereTheDefinitionSetsThem) {
    auto props = [](const char* name) -> const PropertySet& { return general().param(name).props; };
    EXPECT_EQ(props("attrList").getInt(kOfxParamPropSecret), 1);
    EXPECT_EQ(props("attrList").getInt(kOfxParamPropEvaluateOnChange), 1);
    EXPECT_TRUE(props("attrList").pluginWrote(kOfxParamPropEvaluateOnChange));
    EXPECT_EQ(props("emojiFont").getInt(kOfxParamPropSecret), 1);
    EXPECT_EQ(props("italics").getInt(kOfxParamPropSecret), 0);
    EXPECT_TRUE(props("italics").pluginWrote(kOfxParamPropSecret));
    EXPECT_FALSE(props("weight").pluginWrote(kOfxParamPropSecret));
    EXPECT_EQ(props("fontFace").getInt(kOfxParamPropEnabled), 0);
    EXPECT_TRUE(props("advancedTextEdit").pluginWrote(kOfxParamPropEnabled));
    EXPECT_FALSE(props("fontSelectorButton").pluginWrote(kOfxParamPropEnabled));
    EXPECT_EQ(props("textMessage").getString(kOfxParamPropStringMode), kOfxParamStringIsMultiLine);
    EXPECT_FALSE(props("attrList").pluginWrote(kOfxParamPropStringMode));
    for (const char* name : {"tailYScale", "tailXScale"}) {
        EXPECT_TRUE(props(name).pluginWrote(kOfxParamPropEvaluateOnChange)) << name;
    }
    EXPECT_FALSE(props("fontSize").pluginWrote(kOfxParamPropEvaluateOnChange));
    EXPECT_FALSE(props("letterSpace").pluginWrote(kOfxParamPropAnimates));
    EXPECT_EQ(props("brightnessRGB").getStrings(kOfxParamPropDimensionLabel),
              (std::vector<std::string>{"R", "G", "B"}));
}

TEST_F(ParameterSet, GroupsAreClosedAndEnabledAndParentTheirMembers) {
    std::string group;
    int grouped = 0;
    for (const ExpectedParam& e : kPage) {
        SCOPED_TRACE(e.name);
        const PropertySet& props = general().param(e.name).props;
        if (std::string(e.type) == kOfxParamTypeGroup) {
            group = e.name;
            EXPECT_EQ(props.getInt(kOfxParamPropGroupOpen), 0);
            EXPECT_EQ(props.getInt(kOfxParamPropEnabled), 1);
            EXPECT_EQ(props.getString(kOfxParamPropParent), "");
        } else {
            EXPECT_EQ(props.getString(kOfxParamPropParent), group);
            grouped += group.empty() ? 0 : 1;
        }
    }
    EXPECT_EQ(grouped, 73);
}

TEST_F(ParameterSet, ClipPreferenceSlavesAndClips) {
    EXPECT_EQ(general().effect.getStrings(kOfxImageEffectPropClipPreferencesSlaveParam),
              (std::vector<std::string>{"enableHumanize", "cursorBlinkRate", "cursorWidth"}));
    ASSERT_EQ(general().clips.size(), 2u);
    EXPECT_EQ(general().clips[0].name, "Source");
    EXPECT_EQ(general().clips[1].name, "Output");
    EXPECT_EQ(general().clip("Source").props.getInt(kOfxImageClipPropOptional), 1);
}

TEST_F(ParameterSet, GeneratorContextIsIdenticalToGeneral) {
    const ContextDescription& generator = host->describeInContext(kOfxImageEffectContextGenerator);
    ASSERT_EQ(generator.params.size(), general().params.size());
    for (size_t i = 0; i < generator.params.size(); ++i) {
        const auto& a = general().params[i];
        const auto& b = generator.params[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.type, b.type);
        for (const std::string& prop : a.props.names()) {
            const Property& pa = a.props.at(prop);
            const Property& pb = b.props.at(prop);
            EXPECT_EQ(pa.strings, pb.strings) << prop;
            EXPECT_EQ(pa.ints, pb.ints) << prop;
            EXPECT_EQ(pa.doubles, pb.doubles) << prop;
        }
    }
    ASSERT_EQ(generator.clips.size(), 2u);
    EXPECT_EQ(generator.clips[0].name, "Source");
    EXPECT_EQ(generator.clip("Source").props.getInt(kOfxImageClipPropOptional), 1);
    EXPECT_EQ(generator.pageChildren("Controls"), general().pageChildren("Controls"));
}

TEST_F(ParameterSet, FontFamiliesAreSortedAndWithoutArialTheDefaultIsTheFirst) {
    const PropertySet& props = general().param("fontFamily").props;
    const std::vector<std::string>& families = props.getStrings(kOfxParamPropChoiceOption);
    ASSERT_FALSE(families.empty());
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
    ASSERT_EQ(std::find(families.begin(), families.end(), "Arial"), families.end());
    EXPECT_EQ(props.getInt(kOfxParamPropDefault), 0);
}

// Bundles of their own: a fresh host each, so that describe in context reads that bundle.
ContextDescription describeBundle(const PluginTestBundle& bundle, HostOptions options = {}) {
    TestHost host(bundle.path(), options);
    return host.describeInContext(kOfxImageEffectContextGeneral);
}

TEST(ParameterSetBundle, FontFamilyDefaultsToTheFamilyNamedExactlyArial) {
    PluginTestBundle bundle;
    const std::string fonts = bundle.resource("fonts/ship").string();
    // Copies of one face renamed at scan time; only "Arial" itself counts.
    std::string renames;
    for (const char* family : {"AAA Family", "Arial", "Arial Black"}) {
        const std::string file = fonts + "/" + std::string(family) + ".ttf";
        std::filesystem::copy_file(DEJAVU_SERIF_FILE, file);
        renames += "<match target=\"scan\"><test name=\"file\"><string>" + file +
                   "</string></test><edit name=\"family\" mode=\"assign_replace\"><string>" +
                   family + "</string></edit></match>\n";
    }
    bundle.write("fonts/fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n<cachedir>" +
                                         bundle.resource("fonts/cache").string() +
                                         "</cachedir>\n<dir>" + fonts + "</dir>\n" + renames +
                                         "</fontconfig>\n");
    const ContextDescription d = describeBundle(bundle);
    const PropertySet& props = d.param("fontFamily").props;
    const std::vector<std::string>& families = props.getStrings(kOfxParamPropChoiceOption);
    const auto arial = std::find(families.begin(), families.end(), "Arial");
    ASSERT_NE(arial, families.end());
    EXPECT_EQ(families.front(), "AAA Family");
    EXPECT_NE(std::find(families.begin(), families.end(), "Arial Black"), families.end());
    EXPECT_EQ(props.getInt(kOfxParamPropDefault), arial - families.begin());
    EXPECT_GT(props.getInt(kOfxParamPropDefault), 0);
}

TEST(ParameterSetBundle, PresetOptionsFollowThePresetFiles) {
    PluginTestBundle bundle;
    bundle.remove("presets");
    for (const char* file : {"b.json", "A.json", "c.txt", "D.Json"}) {
        bundle.write(std::string("presets/") + file, "{}");
    }
    EXPECT_EQ(describeBundle(bundle).param("presets").props.getStrings(kOfxParamPropChoiceOption),
              (std::vector<std::string>{"Select a preset", "A", "D", "b"}));

    bundle.remove("presets");
    std::filesystem::create_directories(bundle.resource("presets"));
    EXPECT_EQ(describeBundle(bundle).param("presets").props.getStrings(kOfxParamPropChoiceOption),
              (std::vector<std::string>{"Select a preset"}));
}

TEST(ParameterSetBundle, MissingPresetsFolderFailsTheContext) {
    PluginTestBundle bundle;
    bundle.remove("presets");
    TestHost host(bundle.path());
    try {
        host.describeInContext(kOfxImageEffectContextGeneral);
        FAIL() << "describe in context succeeded";
    } catch (const ActionError& e) {
        EXPECT_EQ(e.status(), kOfxStatFailed);
    }
}

TEST(ParameterSetBundle, OutputAsLinearAndEmojiFontDefaultsFollowTheConfiguration) {
    PluginTestBundle bundle;
    bundle.remove("json/config.json");
    ContextDescription d = describeBundle(bundle);
    EXPECT_EQ(d.param("outputAsLinear").props.getInt(kOfxParamPropDefault), 0);
    EXPECT_EQ(d.param("emojiFont").props.getString(kOfxParamPropDefault), "Segoe UI Emoji");

    const HostOptions options;
    for (const std::string& section : {options.hostName, std::string("all")}) {
        SCOPED_TRACE(section);
        bundle.write("json/config.json",
                     "{\"win32DefaultEmojiFont\": \"Noto Color Emoji\", \"hosts\": {\"" + section +
                         "\": {\"defaultOutputAsLinear\": true}}}");
        d = describeBundle(bundle);
        EXPECT_EQ(d.param("outputAsLinear").props.getInt(kOfxParamPropDefault), 1);
        EXPECT_EQ(d.param("emojiFont").props.getString(kOfxParamPropDefault), "Noto Color Emoji");
    }

    bundle.write("json/config.json",
                 "{\"hosts\": {\"some.other.Host\": {\"defaultOutputAsLinear\": true}}}");
    EXPECT_EQ(describeBundle(bundle).param("outputAsLinear").props.getInt(kOfxParamPropDefault), 0);
}

} // namespace
