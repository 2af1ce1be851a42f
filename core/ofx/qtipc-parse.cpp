#include "qtipc-parse.h"

#include "Params.h"
#include "json-text.h"

#include <json/json.h>

#include <optional>
#include <utility>

namespace {

std::optional<Json::Value> parseResultObject(const std::string& text) {
    Json::Value root;
    if (!parseJsonText(text, root) || !root.isObject())
        return std::nullopt;
    return root;
}

std::optional<std::string> stringMember(const Json::Value& object, const char* key) {
    const Json::Value& value = object[key];
    if (value.isNull() || !value.isConvertibleTo(Json::stringValue))
        return std::nullopt;
    return value.asString();
}

std::optional<int> intMember(const Json::Value& object, const char* key) {
    const Json::Value& value = object[key];
    if (value.isNull() || !value.isConvertibleTo(Json::intValue))
        return std::nullopt;
    return value.asInt();
}

} // namespace

void qtParseTextEditChildOutput(OFX::StringParam* message, OFX::StringParam* attributes,
                                OFX::StringParam* emoji, std::string text, bool keyAtTimeOne) {
    const auto result = parseResultObject(text);
    if (!result)
        return;
    if (const auto msg = stringMember(*result, "msg")) {
        if (keyAtTimeOne)
            message->setValueAtTime(1.0, *msg);
        message->setValue(*msg);
    }
    if (const auto attrList = stringMember(*result, "attrList"))
        attributes->setValue(*attrList);
    if (const auto emojiFont = stringMember(*result, "emojiFont"))
        emoji->setValue(*emojiFont);
}

void qtParseFontSelectorChildOutput(OFX::ChoiceParam* family, OFX::StringParam* face,
                                    OFX::ChoiceParam* weight, OFX::ChoiceParam* italics,
                                    OFX::ChoiceParam* stretch, std::string text,
                                    ChoiceIndexLimit limit) {
    const auto result = parseResultObject(text);
    if (!result)
        return;
    const std::pair<const char*, OFX::ChoiceParam*> choices[] = {
        {"fontFamily", family}, {"weight", weight}, {"italics", italics}, {"stretch", stretch}};
    for (const auto& [key, param] : choices) {
        if (const auto value = intMember(*result, key))
            param->setValue(limit(*param, *value));
    }
    if (const auto value = stringMember(*result, "fontFace"))
        face->setValue(*value);
}
