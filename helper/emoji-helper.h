#pragma once

#include <string>
#include <tuple>
#include <vector>

// One emoji: group name, the emoji itself and its name, all UTF-8 string literals.
using EmojiRow = std::tuple<const char*, const char*, const char*>;

// Every emoji of Unicode's emoji-test.txt (Emoji 15.1), in file order.
extern const std::vector<EmojiRow> emojiVect;

// The emoji table and its lookups for the emoji picker pages.
class EmojiHelper {
public:
    EmojiHelper();
    ~EmojiHelper();

    const std::vector<EmojiRow>& getEmojiList() const;
    // The font family in which emoji buttons are drawn.
    std::string getQTEmojiFont() const;
    // The rows whose group is exactly the given name, in table order.
    std::vector<EmojiRow> getFilteredEmojiList(const char* group) const;
    // The rows whose name contains the text (bytes, letter case counts), in table order.
    std::vector<EmojiRow> searchEmojiList(const char* text) const;

private:
    std::vector<EmojiRow> emojiList;
};
