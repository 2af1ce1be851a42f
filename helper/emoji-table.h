#pragma once

#include <cstddef>

// One data line of Unicode's emoji-test.txt: group name, the emoji (UTF-8) and its name.
struct EmojiTableEntry {
    const char* group;
    const char* emoji;
    const char* name;
};

// The generated table, in file order.
extern const EmojiTableEntry emojiTable[];
extern const std::size_t emojiTableSize;
