#include "fontconfig_reuse_guard.h"
#include "misc-fontconfig.h"
#include "misc-fonts.h"
#include "qtipc.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// Deeper than jsoncpp's reader allows: it stops with an exception.
const std::string kNestedTooDeeply = std::string(1100, '[') + std::string(1100, ']');

// Key, JSON type (I integer, R real, B boolean, S string) and whether only full reads take it.
struct Key {
    std::string name;
    char type;
    bool fullOnly;
};

std::vector<Key> keys(std::initializer_list<const char*> specs) {
    // "name:T" for keys of every read, "name:T:F" for keys of full reads only.
    std::vector<Key> result;
    for (std::string spec : specs) {
        const std::size_t colon = spec.find(':');
        result.push_back({spec.substr(0, colon), spec[colon + 1], spec.size() > colon + 2});
    }
    return result;
}

const std::vector<Key> kBubbleKeys = keys({
    "time:R:F",
    "positionX:I:F",
    "positionY:I:F",
    "horizontalJustify:I:F",
    "verticalJustify:I:F",
    "bubbleBGColorR:R",
    "bubbleBGColorG:R",
    "bubbleBGColorB:R",
    "bubbleBGColorA:R",
    "bubbleShape:I",
    "bubbleSizing:I",
    "bubbleSizeX:I",
    "bubbleSizeY:I",
    "bubbleExpansion:I",
    "individualExpansion:B",
    "topExpansion:I",
    "bottomExpansion:I",
    "leftExpansion:I",
    "rightExpansion:I",
    "cornerRadius:I",
    "individualRounding:B",
    "topLeftRadius:I",
    "topRightRadius:I",
    "bottomLeftRadius:I",
    "bottomRightRadius:I",
    "borderWidth:I",
    "borderColorR:R",
    "borderColorG:R",
    "borderColorB:R",
    "borderColorA:R",
    "borderEnableGrad:B",
    "borderGradientType:I",
    "borderStartColorR:R",
    "borderStartColorG:R",
    "borderStartColorB:R",
    "borderStartColorA:R",
    "borderGradStartXPosition:R",
    "borderGradStartYPosition:R",
    "borderEndColorR:R",
    "borderEndColorG:R",
    "borderEndColorB:R",
    "borderEndColorA:R",
    "borderGradEndXPosition:R",
    "borderGradEndYPosition:R",
    "borderGradColorMidpoint:R",
    "isolateBorder:B",
    "enableGradient:B",
    "gradientType:I",
    "gradStartColorR:R",
    "gradStartColorG:R",
    "gradStartColorB:R",
    "gradStartColorA:R",
    "gradStartXPosition:R",
    "gradStartYPosition:R",
    "gradEndColorR:R",
    "gradEndColorG:R",
    "gradEndColorB:R",
    "gradEndColorA:R",
    "gradEndXPosition:R",
    "gradEndYPosition:R",
    "gradColorMidpoint:R",
    "enableTail:B",
    "tailStyle:I",
    "tailSide:I",
    "tailYScale:R",
    "tailXScale:R",
    "disableBubble:B",
    "projectSizeX:I:F",
    "projectSizeY:I:F",
});

const std::vector<Key> kTextKeys = keys({
    "time:R:F",
    "textCenterOffsetX:I",
    "textCenterOffsetY:I",
    "alignment:I",
    "lineSpacing:R",
    "textMessage:S:F",
    "fontFamily:I:F",
    "attrList:S",
    "fontFace:S:F",
    "italics:I",
    "weight:I",
    "stretch:I",
    "fontSize:R",
    "textColorR:R",
    "textColorG:R",
    "textColorB:R",
    "textColorA:R",
    "underline:I",
    "letterSpace:R",
    "enableTextGradient:B",
    "textGradientType:I",
    "gradTextStartColorR:R",
    "gradTextStartColorG:R",
    "gradTextStartColorB:R",
    "gradTextStartColorA:R",
    "gradTextStartXPosition:R",
    "gradTextStartYPosition:R",
    "gradTextEndColorR:R",
    "gradTextEndColorG:R",
    "gradTextEndColorB:R",
    "gradTextEndColorA:R",
    "gradTextEndXPosition:R",
    "gradTextEndYPosition:R",
    "gradTextColorMidpoint:R",
    "enableDropShadow:B",
    "dropShadowDirection:R",
    "dropShadowDistance:R",
    "dropShadowSoftness:R",
    "dropShadowColorR:R",
    "dropShadowColorG:R",
    "dropShadowColorB:R",
    "dropShadowColorA:R",
    "textReveal:R:F",
    "revealType:I:F",
    "revealTextOnly:B:F",
    "enableHumanize:B:F",
    "humaizeDuration:I:F",
    "typingSpeed:R:F",
    "accuracy:R:F",
    "randomSeed:I:F",
    "mistakeCharset:S:F",
    "enableTextStroke:B",
    "strokeWidth:R",
    "strokeR:R",
    "strokeG:R",
    "strokeB:R",
    "strokeA:R",
    "disableText:B",
    "emojiFont:S:F",
    "enableTextCursor:B:F",
    "cursorCharacterOffset:I:F",
    "cursorPositionOffsetX:I:F",
    "cursorPositionOffsetY:I:F",
    "cursorBlinkRate:I:F",
    "cursorColorR:R:F",
    "cursorColorG:R:F",
    "cursorColorB:R:F",
    "cursorColorA:R:F",
    "cursorWidth:I:F",
    "outputAsLinear:B:F",
    "projectSizeX:I:F",
    "projectSizeY:I:F",
    "preColorPass:B:F",
});

// An object with a distinct non-zero value for every key, doubles chosen to need all 17 digits.
Json::Value distinctValues(const std::vector<Key>& table) {
    const double reals[] = {0.1,    1.0 / 3.0,   -123456.789, 1e-300,   DBL_MAX,
                            5e-324, 2.5,         -0.7,        1e21,     0.25,
                            100.0,  1.0 - 1e-16, 42.0,        -DBL_MIN, 3.141592653589793};
    Json::Value object(Json::objectValue);
    int i = 0;
    for (const Key& key : table) {
        ++i;
        switch (key.type) {
        case 'I':
            object[key.name] = i % 3 == 0 ? -i * 1000 : i;
            break;
        case 'R':
            object[key.name] = i <= static_cast<int>(std::size(reals))
                                   ? reals[i - 1]
                                   : i + reals[i % std::size(reals)] / 7.0;
            break;
        case 'B':
            object[key.name] = true;
            break;
        default:
            object[key.name] = key.name + " \"line\"\nnext\t\xf0\x9f\x98\x80 \\ end";
        }
    }
    return object;
}

bool isZeroValue(const Json::Value& value, char type) {
    switch (type) {
    case 'I':
        return value.isInt() && value.asInt() == 0;
    case 'R':
        return value.isDouble() && value.asDouble() == 0.0;
    case 'B':
        return value.isBool() && !value.asBool();
    default:
        return value.isString() && value.asString().empty();
    }
}

bool hasType(const Json::Value& value, char type) {
    switch (type) {
    case 'I':
        return value.type() == Json::intValue;
    case 'R':
        return value.type() == Json::realValue;
    case 'B':
        return value.type() == Json::booleanValue;
    default:
        return value.type() == Json::stringValue;
    }
}

std::string toText(const Json::Value& object) {
    return Json::FastWriter().write(object);
}

BubbleParamsBundle filledBubble() {
    BubbleParamsBundle bubble{};
    deserializeBubbleParamsBundle(bubble, toText(distinctValues(kBubbleKeys)), false);
    return bubble;
}

TextParamsBundle filledText() {
    TextParamsBundle text;
    deserializeTextParamsBundle(text, toText(distinctValues(kTextKeys)), PARVELIN_BUNDLE, false);
    return text;
}

// Every key is written with its type, and nothing else is written.
void expectKeysAndTypes(const Json::Value& object, const std::vector<Key>& table) {
    EXPECT_EQ(object.size(), table.size());
    for (const Key& key : table) {
        ASSERT_TRUE(object.isMember(key.name)) << key.name;
        EXPECT_TRUE(hasType(object[key.name], key.type)) << key.name;
    }
}

// The members of the read mode hold the zero value, the others what they held before.
void expectStyleReadOfEmptyObject(const Json::Value& before, const Json::Value& after,
                                  const std::vector<Key>& table, std::size_t styleKeyCount) {
    std::size_t zeroed = 0;
    for (const Key& key : table) {
        if (key.fullOnly) {
            EXPECT_EQ(after[key.name], before[key.name]) << key.name;
        } else {
            EXPECT_TRUE(isZeroValue(after[key.name], key.type)) << key.name;
            ++zeroed;
        }
    }
    EXPECT_EQ(zeroed, styleKeyCount);
}

} // namespace

TEST(BubbleJson, KeySetAndTypes) {
    ASSERT_EQ(kBubbleKeys.size(), 69u);
    expectKeysAndTypes(serializeBubbleParamsBundle(filledBubble()), kBubbleKeys);
    BubbleParamsBundle zero{};
    expectKeysAndTypes(serializeBubbleParamsBundle(zero), kBubbleKeys);
}

TEST(TextJson, KeySetAndTypes) {
    ASSERT_EQ(kTextKeys.size(), 73u);
    expectKeysAndTypes(serializeTextParamsBundle(filledText()), kTextKeys);
    expectKeysAndTypes(serializeTextParamsBundle(TextParamsBundle()), kTextKeys);
}

TEST(BubbleJson, RoundTripOfEveryMember) {
    const Json::Value expected = distinctValues(kBubbleKeys);
    const BubbleParamsBundle bubble = filledBubble();
    EXPECT_EQ(serializeBubbleParamsBundle(bubble), expected);

    BubbleParamsBundle back{};
    deserializeBubbleParamsBundle(back, getBubbleParamsJSONStr(bubble), false);
    const Json::Value again = serializeBubbleParamsBundle(back);
    for (const Key& key : kBubbleKeys) {
        if (key.type == 'R') {
            EXPECT_EQ(again[key.name].asDouble(), expected[key.name].asDouble()) << key.name;
        }
    }
    EXPECT_EQ(again, expected);
    EXPECT_EQ(back.tailYScale, expected["tailYScale"].asDouble());
    EXPECT_EQ(back.positionX, expected["positionX"].asInt());
}

TEST(TextJson, RoundTripOfEveryMemberAndFamilyList) {
    const FontConfigReuseGuard reuse; // one configuration, one shared family list
    const Json::Value expected = distinctValues(kTextKeys);
    const TextParamsBundle text = filledText();
    EXPECT_EQ(serializeTextParamsBundle(text), expected);
    EXPECT_EQ(text.humanizeDuration, expected["humaizeDuration"].asInt());
    EXPECT_EQ(text.textMessage, expected["textMessage"].asString());
    EXPECT_TRUE(text.preColorPass);
    ASSERT_NE(text.fontFamilies, nullptr);
    EXPECT_GT(text.fontFamilyCount, 0);

    TextParamsBundle back;
    deserializeTextParamsBundle(back, getTextParamsJSONStr(text), PARVELIN_BUNDLE, false);
    EXPECT_EQ(serializeTextParamsBundle(back), expected);
    EXPECT_EQ(back.fontFamilies, text.fontFamilies); // same configuration, same shared list
}

TEST(TextJson, WrittenAsOneLineWithSeventeenDigitReals) {
    TextParamsBundle text;
    text.typingSpeed = 0.25;
    text.fontSize = 1.0;
    text.lineSpacing = 0.1;
    text.textMessage = "two\nlines";
    const std::string line = getTextParamsJSONStr(text);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_NE(line.find("\"fontSize\":1.0,"), std::string::npos);
    EXPECT_NE(line.find("\"lineSpacing\":0.10000000000000001,"), std::string::npos);
    EXPECT_NE(line.find("\"textMessage\":\"two\\nlines\""), std::string::npos);
    EXPECT_NE(line.find("\"humaizeDuration\":0,"), std::string::npos);
    // Keys in ascending byte order.
    std::set<std::string> sorted;
    for (const Key& key : kTextKeys) {
        sorted.insert(key.name);
    }
    std::size_t previous = 0;
    for (const std::string& name : sorted) {
        const std::size_t at = line.find("\"" + name + "\":");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GE(at, previous) << name;
        previous = at;
    }

    TextParamsBundle back;
    deserializeTextParamsBundle(back, line, PARVELIN_BUNDLE, false);
    EXPECT_EQ(back.typingSpeed, 0.25);
    EXPECT_EQ(back.textMessage, "two\nlines");
}

TEST(BubbleJson, StyleOnlyReadOfEmptyObject) {
    BubbleParamsBundle bubble = filledBubble();
    const Json::Value before = serializeBubbleParamsBundle(bubble);
    deserializeBubbleParamsBundle(bubble, "{}", true);
    expectStyleReadOfEmptyObject(before, serializeBubbleParamsBundle(bubble), kBubbleKeys, 62);
}

TEST(TextJson, FullReadSetsUpTheBundlesFontsWithTheDefaultEmojiFamily) {
    const FontConfigReuseGuard reuse; // one configuration, one shared family list
    // Whatever configuration was current before, the read makes the bundle's own current, with
    // the emoji family left to the default; the family list is that configuration's.
    setFCSettings(PARVELIN_BUNDLE, fcFileAsStr(PARVELIN_BUNDLE), "Other Emoji", Json::Value());
    TextParamsBundle text;
    deserializeTextParamsBundle(text, "{\"textMessage\": \"x\"}", PARVELIN_BUNDLE, false);
    const std::uint64_t afterRead = currentFontConfigId();
    setFCSettings(PARVELIN_BUNDLE, fcFileAsStr(PARVELIN_BUNDLE), "", Json::Value());
    EXPECT_EQ(currentFontConfigId(), afterRead);
    EXPECT_EQ(text.fontFamilies, listSortedFontFamilies().families);
}

TEST(TextJson, StyleOnlyReadOfEmptyObjectKeepsFamilyList) {
    TextParamsBundle text = filledText();
    PangoFontFamily** families = text.fontFamilies;
    const Json::Value before = serializeTextParamsBundle(text);
    deserializeTextParamsBundle(text, "{}", "/nonexistent", true);
    expectStyleReadOfEmptyObject(before, serializeTextParamsBundle(text), kTextKeys, 45);
    EXPECT_EQ(text.fontFamilies, families);
}

TEST(BubbleAndTextJson, FullReadOfEmptyObjectZeroesEveryMember) {
    BubbleParamsBundle bubble = filledBubble();
    deserializeBubbleParamsBundle(bubble, "{}", false);
    const Json::Value bubbleJson = serializeBubbleParamsBundle(bubble);
    for (const Key& key : kBubbleKeys) {
        EXPECT_TRUE(isZeroValue(bubbleJson[key.name], key.type)) << key.name;
    }
    TextParamsBundle text = filledText();
    ASSERT_TRUE(text.preColorPass);
    deserializeTextParamsBundle(text, "{}", PARVELIN_BUNDLE, false);
    const Json::Value textJson = serializeTextParamsBundle(text);
    for (const Key& key : kTextKeys) {
        EXPECT_TRUE(isZeroValue(textJson[key.name], key.type)) << key.name;
    }
    EXPECT_FALSE(text.preColorPass);
}

TEST(BubbleJson, EachSuccessfulReadCreatesNewCells) {
    BubbleParamsBundle bubble{};
    deserializeBubbleParamsBundle(bubble, "{\"bubbleShape\": 1}", true);
    int* firstLeft = bubble.tailDeltaLeft;
    const BubbleParamsBundle firstCopy = bubble;
    *firstLeft = 9;
    deserializeBubbleParamsBundle(bubble, "{\"bubbleShape\": 0}", false);
    EXPECT_NE(bubble.tailDeltaLeft, firstLeft);
    for (int* cell : {bubble.tailDeltaLeft, bubble.tailDeltaRight, bubble.tailDeltaBottom,
                      bubble.tailDeltaTop}) {
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(*cell, 0);
    }
    EXPECT_EQ(*firstCopy.tailDeltaLeft, 9); // the first cells stay with the copies that hold them
}

TEST(BubbleJson, RejectedTextLeavesRecordAndCellsUntouched) {
    const std::string rejected[] = {
        kNestedTooDeeply,
        "",
        "not json",
        "{\"bubbleShape\": 1",
        "[1, 2]",
        "\"text\"",
        "12",
        "{\"bubbleShape\": \"circle\"}",
        "{\"bubbleSizeX\": 3000000000}",
        "{\"cornerRadius\": -1e20}",
        "{\"enableTail\": \"yes\"}",
        "{\"tailXScale\": [1]}",
        "{\"bubbleShape\": 1, \"borderWidth\": {\"a\": 1}}",
    };
    for (const std::string& json : rejected) {
        BubbleParamsBundle bubble = filledBubble();
        const Json::Value before = serializeBubbleParamsBundle(bubble);
        int* cells[] = {bubble.tailDeltaLeft, bubble.tailDeltaRight, bubble.tailDeltaBottom,
                        bubble.tailDeltaTop};
        *cells[2] = 4;
        deserializeBubbleParamsBundle(bubble, json, false);
        deserializeBubbleParamsBundle(bubble, json, true);
        EXPECT_EQ(serializeBubbleParamsBundle(bubble), before) << json;
        EXPECT_EQ(bubble.tailDeltaLeft, cells[0]) << json;
        EXPECT_EQ(bubble.tailDeltaTop, cells[3]) << json;
        EXPECT_EQ(*bubble.tailDeltaBottom, 4) << json;
    }
}

TEST(TextJson, RejectedTextLeavesRecordUntouched) {
    const std::string rejected[] = {
        kNestedTooDeeply,
        "not json",
        "[]",
        "null",
        "{\"fontSize\": \"big\"}",
        "{\"weight\": 1e12}",
        "{\"attrList\": {\"a\": 1}}",
        "{\"enableTextStroke\": \"on\"}",
        "{\"alignment\": [1]}",
    };
    for (const std::string& json : rejected) {
        TextParamsBundle text;
        text.textMessage = "keep";
        text.fontSize = 12.5;
        text.weight = 3;
        const Json::Value before = serializeTextParamsBundle(text);
        deserializeTextParamsBundle(text, json, PARVELIN_BUNDLE, false);
        deserializeTextParamsBundle(text, json, PARVELIN_BUNDLE, true);
        EXPECT_EQ(serializeTextParamsBundle(text), before) << json;
        EXPECT_EQ(text.fontFamilies, nullptr) << json;
    }
}

TEST(BubbleAndTextJson, JsoncppConversionsCommentsAndTrailingText) {
    BubbleParamsBundle bubble{};
    deserializeBubbleParamsBundle(bubble,
                                  "// preset\n{\"positionX\": 3.9, \"positionY\": -2.7, /* c */"
                                  " \"enableTail\": 2, \"disableBubble\": 0.0, \"tailXScale\": 3,"
                                  " \"bubbleShape\": true, \"unknown\": [1]} trailing",
                                  false);
    EXPECT_EQ(bubble.positionX, 3);
    EXPECT_EQ(bubble.positionY, -2);
    EXPECT_TRUE(bubble.enableTail);
    EXPECT_FALSE(bubble.disableBubble);
    EXPECT_EQ(bubble.tailXScale, 3.0);
    EXPECT_EQ(bubble.bubbleShape, 1);

    TextParamsBundle text;
    deserializeTextParamsBundle(text, "{\"textMessage\": 5, \"emojiFont\": true}", PARVELIN_BUNDLE,
                                false);
    EXPECT_EQ(text.textMessage, "5");
    EXPECT_EQ(text.emojiFont, "true");
}
