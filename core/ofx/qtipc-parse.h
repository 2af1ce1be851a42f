#pragma once

#include <string>

namespace OFX {
class ChoiceParam;
class StringParam;
} // namespace OFX

// Sets the message, attribute-list and emoji-font parameters from one editor result line. With
// keyAtTimeOne the message is also keyed at time 1.0 before its value is set. Text that does
// not parse as a JSON object changes nothing; absent keys leave their parameters alone.
void qtParseTextEditChildOutput(OFX::StringParam* message, OFX::StringParam* attributes,
                                OFX::StringParam* emoji, std::string text, bool keyAtTimeOne);

// Brings an index among the options of its choice parameter.
using ChoiceIndexLimit = int (*)(const OFX::ChoiceParam& param, int index);

// Sets the font parameters from one font result line: family, weight, italics and stretch
// first, the face last (changing any of the four empties the face). Each index is set as limit
// gives it.
void qtParseFontSelectorChildOutput(OFX::ChoiceParam* family, OFX::StringParam* face,
                                    OFX::ChoiceParam* weight, OFX::ChoiceParam* italics,
                                    OFX::ChoiceParam* stretch, std::string text,
                                    ChoiceIndexLimit limit);
