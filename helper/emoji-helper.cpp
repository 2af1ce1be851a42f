#include "emoji-helper.h"

#include "emoji-table.h"

#include <cstring>

namespace {

std::vector<EmojiRow> buildEmojiVect() {
    std::vector<EmojiRow> rows;
    rows.reserve(emojiTableSize);
    for (std::size_t i = 0; i < emojiTableSize; ++i)
        rows.emplace_back(emojiTable[i].group, emojiTable[i].emoji, emojiTable[i].name);
    return rows;
}

} // namespace

const std::vector<EmojiRow> emojiVect = buildEmojiVect();

EmojiHelper::EmojiHelper() : emojiList(emojiVect) {}

EmojiHelper::~EmojiHelper() = default;

const std::vector<EmojiRow>& EmojiHelper::getEmojiList() const {
    return emojiList;
}

std::string EmojiHelper::getQTEmojiFont() const {
    return "Segoe UI Emoji";
}

std::vector<EmojiRow> EmojiHelper::getFilteredEmojiList(const char* group) const {
    std::vector<EmojiRow> rows;
    for (const EmojiRow& row : emojiList)
        if (std::strcmp(std::get<0>(row), group) == 0)
            rows.push_back(row);
    return rows;
}

std::vector<EmojiRow> EmojiHelper::searchEmojiList(const char* text) const {
    std::vector<EmojiRow> rows;
    for (const EmojiRow& row : emojiList)
        if (std::strstr(std::get<2>(row), text) != nullptr)
            rows.push_back(row);
    return rows;
}
