#pragma once

#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"

#include <json/json.h>

#include <string>

// The JSON form of the two parameter records: one object per record keyed by member name
// ("humaizeDuration" for humanizeDuration), ints as integers, doubles as reals written with 17
// significant digits, bools and UTF-8 strings. Not serialised: the font-family list, the
// TypeWriter and the tail-delta cells.
Json::Value serializeBubbleParamsBundle(const BubbleParamsBundle& bundle);
Json::Value serializeTextParamsBundle(const TextParamsBundle& bundle);

// The object above as one compact line ending in a newline, keys in byte order.
std::string getBubbleParamsJSONStr(const BubbleParamsBundle& bundle);
std::string getTextParamsJSONStr(const TextParamsBundle& bundle);

// Fills the record from JSON text (comments allowed). A style-only read skips the content,
// placement, timing and output members. A key that is absent sets its member to 0, false or
// empty. Text that does not parse, is not an object, or holds a value that cannot be read as its
// member's kind leaves the record exactly as it was.
// A bubble read creates four new tail-delta cells holding 0.
void deserializeBubbleParamsBundle(BubbleParamsBundle& bundle, std::string json, bool styleOnly);
// A full text read also sets up fontconfig from the bundle root (default emoji font) and points
// the record at the sorted family list of a new default font map.
void deserializeTextParamsBundle(TextParamsBundle& bundle, std::string json, std::string bundleRoot,
                                 bool styleOnly);
