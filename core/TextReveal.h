#pragma once

#include <string>
#include <vector>

// Reveal units of revealText.
enum RevealType { RevealCharacter = 0, RevealWord = 1, RevealLine = 2 };

// The part of a UTF-8 message shown at a reveal fraction: by grapheme (type 0), word (1) or
// line (2). Any other type returns the message unchanged.
std::string revealText(std::string message, int revealType, double fraction);

// Number of grapheme clusters of a UTF-8 text.
int getUTFLength(const std::string& text);

// The first count grapheme clusters of a UTF-8 text, re-encoded as UTF-8.
std::string getVisualSubstring(const std::string& text, int count);

// The grapheme clusters of a UTF-8 text, each re-encoded as UTF-8.
std::vector<std::string> getGraphemes(const std::string& text);

// Runs of bytes other than TAB, LF and space, up to the first NUL byte.
int countWords(const char* text);

// Runs of bytes other than LF and CR, up to the first NUL byte.
int countLines(const char* text);
