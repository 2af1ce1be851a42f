#pragma once

#include <json/json.h>

#include <string>

// Parses text from outside (files, the pipe, the helper's output, host parameters) with jsoncpp's
// Json::Reader: comments allowed, text after the first complete value ignored. False when the text
// does not parse, nesting deeper than the reader allows included; the target is unchanged then.
bool parseJsonText(const std::string& text, Json::Value& root);
