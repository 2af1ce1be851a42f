#include "qtipc.h"

#include "json-text.h"
#include "misc-fontconfig.h"
#include "misc-fonts.h"

#include <type_traits>
#include <variant>
#include <vector>

namespace {

enum class ReadIn { everyRead, fullReadsOnly };

template <typename Record> struct Field {
    const char* key;
    std::variant<int Record::*, double Record::*, bool Record::*, std::string Record::*> member;
    ReadIn readIn;
};

constexpr ReadIn kEvery = ReadIn::everyRead;
constexpr ReadIn kFull = ReadIn::fullReadsOnly;

#define BUBBLE(name, readIn)                                                                       \
    Field<BubbleParamsBundle> {                                                                    \
#name, &BubbleParamsBundle::name, readIn                                                   \
    }
#define BUBBLE_RGBA(name)                                                                          \
    BUBBLE(name##R, kEvery), BUBBLE(name##G, kEvery), BUBBLE(name##B, kEvery),                     \
        BUBBLE(name##A, kEvery)

const Field<BubbleParamsBundle> kBubbleFields[] = {
    BUBBLE(time, kFull),
    BUBBLE(positionX, kFull),
    BUBBLE(positionY, kFull),
    BUBBLE(horizontalJustify, kFull),
    BUBBLE(verticalJustify, kFull),
    BUBBLE_RGBA(bubbleBGColor),
    BUBBLE(bubbleShape, kEvery),
    BUBBLE(bubbleSizing, kEvery),
    BUBBLE(bubbleSizeX, kEvery),
    BUBBLE(bubbleSizeY, kEvery),
    BUBBLE(bubbleExpansion, kEvery),
    BUBBLE(individualExpansion, kEvery),
    BUBBLE(topExpansion, kEvery),
    BUBBLE(bottomExpansion, kEvery),
    BUBBLE(leftExpansion, kEvery),
    BUBBLE(rightExpansion, kEvery),
    BUBBLE(cornerRadius, kEvery),
    BUBBLE(individualRounding, kEvery),
    BUBBLE(topLeftRadius, kEvery),
    BUBBLE(topRightRadius, kEvery),
    BUBBLE(bottomLeftRadius, kEvery),
    BUBBLE(bottomRightRadius, kEvery),
    BUBBLE(borderWidth, kEvery),
    BUBBLE_RGBA(borderColor),
    BUBBLE(borderEnableGrad, kEvery),
    BUBBLE(borderGradientType, kEvery),
    BUBBLE_RGBA(borderStartColor),
    BUBBLE(borderGradStartXPosition, kEvery),
    BUBBLE(borderGradStartYPosition, kEvery),
    BUBBLE_RGBA(borderEndColor),
    BUBBLE(borderGradEndXPosition, kEvery),
    BUBBLE(borderGradEndYPosition, kEvery),
    BUBBLE(borderGradColorMidpoint, kEvery),
    BUBBLE(isolateBorder, kEvery),
    BUBBLE(enableGradient, kEvery),
    BUBBLE(gradientType, kEvery),
    BUBBLE_RGBA(gradStartColor),
    BUBBLE(gradStartXPosition, kEvery),
    BUBBLE(gradStartYPosition, kEvery),
    BUBBLE_RGBA(gradEndColor),
    BUBBLE(gradEndXPosition, kEvery),
    BUBBLE(gradEndYPosition, kEvery),
    BUBBLE(gradColorMidpoint, kEvery),
    BUBBLE(enableTail, kEvery),
    BUBBLE(tailStyle, kEvery),
    BUBBLE(tailSide, kEvery),
    BUBBLE(tailYScale, kEvery),
    BUBBLE(tailXScale, kEvery),
    BUBBLE(disableBubble, kEvery),
    BUBBLE(projectSizeX, kFull),
    BUBBLE(projectSizeY, kFull),
};

#undef BUBBLE_RGBA
#undef BUBBLE

#define TEXT(name, readIn)                                                                         \
    Field<TextParamsBundle> {                                                                      \
#name, &TextParamsBundle::name, readIn                                                     \
    }
#define TEXT_RGBA(name, readIn)                                                                    \
    TEXT(name##R, readIn), TEXT(name##G, readIn), TEXT(name##B, readIn), TEXT(name##A, readIn)

const Field<TextParamsBundle> kTextFields[] = {
    TEXT(time, kFull),
    TEXT(textCenterOffsetX, kEvery),
    TEXT(textCenterOffsetY, kEvery),
    TEXT(alignment, kEvery),
    TEXT(lineSpacing, kEvery),
    TEXT(textMessage, kFull),
    TEXT(fontFamily, kFull),
    TEXT(attrList, kEvery),
    TEXT(fontFace, kFull),
    TEXT(italics, kEvery),
    TEXT(weight, kEvery),
    TEXT(stretch, kEvery),
    TEXT(fontSize, kEvery),
    TEXT_RGBA(textColor, kEvery),
    TEXT(underline, kEvery),
    TEXT(letterSpace, kEvery),
    TEXT(enableTextGradient, kEvery),
    TEXT(textGradientType, kEvery),
    TEXT_RGBA(gradTextStartColor, kEvery),
    TEXT(gradTextStartXPosition, kEvery),
    TEXT(gradTextStartYPosition, kEvery),
    TEXT_RGBA(gradTextEndColor, kEvery),
    TEXT(gradTextEndXPosition, kEvery),
    TEXT(gradTextEndYPosition, kEvery),
    TEXT(gradTextColorMidpoint, kEvery),
    TEXT(enableDropShadow, kEvery),
    TEXT(dropShadowDirection, kEvery),
    TEXT(dropShadowDistance, kEvery),
    TEXT(dropShadowSoftness, kEvery),
    TEXT_RGBA(dropShadowColor, kEvery),
    TEXT(textReveal, kFull),
    TEXT(revealType, kFull),
    TEXT(revealTextOnly, kFull),
    TEXT(enableHumanize, kFull),
    Field<TextParamsBundle>{"humaizeDuration", &TextParamsBundle::humanizeDuration, kFull},
    TEXT(typingSpeed, kFull),
    TEXT(accuracy, kFull),
    TEXT(randomSeed, kFull),
    TEXT(mistakeCharset, kFull),
    TEXT(enableTextStroke, kEvery),
    TEXT(strokeWidth, kEvery),
    TEXT(strokeR, kEvery),
    TEXT(strokeG, kEvery),
    TEXT(strokeB, kEvery),
    TEXT(strokeA, kEvery),
    TEXT(disableText, kEvery),
    TEXT(emojiFont, kFull),
    TEXT(enableTextCursor, kFull),
    TEXT(cursorCharacterOffset, kFull),
    TEXT(cursorPositionOffsetX, kFull),
    TEXT(cursorPositionOffsetY, kFull),
    TEXT(cursorBlinkRate, kFull),
    TEXT_RGBA(cursorColor, kFull),
    TEXT(cursorWidth, kFull),
    TEXT(outputAsLinear, kFull),
    TEXT(projectSizeX, kFull),
    TEXT(projectSizeY, kFull),
    TEXT(preColorPass, kFull),
};

#undef TEXT_RGBA
#undef TEXT

template <typename Record, std::size_t N>
Json::Value serializeFields(const Record& record, const Field<Record> (&fields)[N]) {
    Json::Value object(Json::objectValue);
    for (const Field<Record>& field : fields) {
        std::visit([&](auto member) { object[field.key] = Json::Value(record.*member); },
                   field.member);
    }
    return object;
}

using FieldValue = std::variant<std::monostate, int, double, bool, std::string>;

template <typename T> T readAs(const Json::Value& value) {
    if constexpr (std::is_same_v<T, int>) {
        return value.asInt();
    } else if constexpr (std::is_same_v<T, double>) {
        return value.asDouble();
    } else if constexpr (std::is_same_v<T, bool>) {
        return value.asBool();
    } else {
        return value.asString();
    }
}

// Reads every field of the mode first and only then sets the members, so that a value jsoncpp
// cannot convert leaves the record untouched. False when nothing was set.
template <typename Record, std::size_t N>
bool deserializeFields(Record& record, const std::string& json, bool styleOnly,
                       const Field<Record> (&fields)[N]) {
    Json::Value root;
    if (!parseJsonText(json, root) || !root.isObject()) {
        return false;
    }
    const Json::Value& object = root;
    std::vector<FieldValue> values(N);
    try {
        for (std::size_t i = 0; i < N; ++i) {
            if (styleOnly && fields[i].readIn == ReadIn::fullReadsOnly) {
                continue;
            }
            const Json::Value& value = object[fields[i].key];
            std::visit(
                [&](auto member) {
                    using T = std::decay_t<decltype(record.*member)>;
                    values[i] = readAs<T>(value);
                },
                fields[i].member);
        }
    } catch (const Json::Exception&) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i].index() == 0) {
            continue;
        }
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(record.*member)>;
                record.*member = std::get<T>(std::move(values[i]));
            },
            fields[i].member);
    }
    return true;
}

std::string toLine(const Json::Value& object) {
    Json::FastWriter writer;
    return writer.write(object);
}

} // namespace

Json::Value serializeBubbleParamsBundle(const BubbleParamsBundle& bundle) {
    return serializeFields(bundle, kBubbleFields);
}

Json::Value serializeTextParamsBundle(const TextParamsBundle& bundle) {
    return serializeFields(bundle, kTextFields);
}

std::string getBubbleParamsJSONStr(const BubbleParamsBundle& bundle) {
    return toLine(serializeBubbleParamsBundle(bundle));
}

std::string getTextParamsJSONStr(const TextParamsBundle& bundle) {
    return toLine(serializeTextParamsBundle(bundle));
}

void deserializeBubbleParamsBundle(BubbleParamsBundle& bundle, std::string json, bool styleOnly) {
    if (deserializeFields(bundle, json, styleOnly, kBubbleFields)) {
        createTailDeltaCells(bundle);
    }
}

void deserializeTextParamsBundle(TextParamsBundle& bundle, std::string json, std::string bundleRoot,
                                 bool styleOnly) {
    if (!deserializeFields(bundle, json, styleOnly, kTextFields) || styleOnly) {
        return;
    }
    setFCSettings(bundleRoot, fcFileAsStr(bundleRoot), "", Json::Value());
    const FontFamilyList families = listSortedFontFamilies();
    bundle.fontFamilies = families.families;
    bundle.fontFamilyCount = families.count;
}
