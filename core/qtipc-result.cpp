#include "qtipc-pipe.h"

#include <json/json.h>

#include <iostream>
#include <string>

void qtTextEditOutputForParent(TextParamsBundle text) {
    Json::Value result(Json::objectValue);
    result["attrList"] = text.attrList;
    result["emojiFont"] = text.emojiFont;
    result["msg"] = text.textMessage;
    std::cout << Json::FastWriter().write(result);
    std::cout.flush();
}

void qtFontSelectorOutputForParent(TextParamsBundle text) {
    Json::Value result(Json::objectValue);
    result["fontFace"] = text.fontFace;
    result["fontFamily"] = text.fontFamily;
    result["italics"] = text.italics;
    result["stretch"] = text.stretch;
    result["weight"] = text.weight;
    std::cout << Json::FastWriter().write(result) << "\n";
    std::cout.flush();
}
