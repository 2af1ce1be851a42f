#pragma once

#include <QString>

#include <vector>

// Where the extended grapheme clusters (Unicode UAX #29) of a UTF-16 text end, in code units and
// in order; the last end is the text's length, and an empty text has none. A cluster never ends
// inside a code point or an emoji sequence (ZWJ, modifiers, flags, keycaps, tags), in any script.
std::vector<qsizetype> graphemeClusterEnds(const QString& text);

// Where the last extended grapheme cluster of a UTF-16 text starts; 0 for an empty text. Reads
// only the end of the text.
qsizetype lastGraphemeClusterStart(const QString& text);
