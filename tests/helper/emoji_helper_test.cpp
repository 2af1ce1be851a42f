#include "emoji-helper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::string name(const EmojiRow& row) {
    return std::get<2>(row);
}
std::string emoji(const EmojiRow& row) {
    return std::get<1>(row);
}

TEST(EmojiTable, HoldsEveryDataLineInFileOrder) {
    ASSERT_EQ(emojiVect.size(), 5034u);
    EXPECT_STREQ(std::get<0>(emojiVect.front()), "Smileys & Emotion");
    EXPECT_EQ(emoji(emojiVect.front()), "\xF0\x9F\x98\x80"); // U+1F600
    EXPECT_EQ(name(emojiVect.front()), "grinning face");

    // Groups appear as runs, in this order and with these sizes.
    const std::vector<std::pair<std::string, size_t>> expected = {
        {"Smileys & Emotion", 184}, {"People & Body", 3290},
        {"Component", 9},           {"Animals & Nature", 160},
        {"Food & Drink", 137},      {"Travel & Places", 267},
        {"Activities", 96},         {"Objects", 312},
        {"Symbols", 304},           {"Flags", 275}};
    std::vector<std::pair<std::string, size_t>> runs;
    for (const EmojiRow& row : emojiVect) {
        if (runs.empty() || runs.back().first != std::get<0>(row))
            runs.emplace_back(std::get<0>(row), 0);
        ++runs.back().second;
    }
    EXPECT_EQ(runs, expected);
}

TEST(EmojiTable, VariantsShareNamesAndFollowEachOther) {
    size_t nameRuns = 0;
    size_t nonAscii = 0;
    for (size_t i = 0; i < emojiVect.size(); ++i) {
        if (i == 0 || name(emojiVect[i]) != name(emojiVect[i - 1]))
            ++nameRuns;
        for (unsigned char c : name(emojiVect[i]))
            if (c >= 0x80) {
                ++nonAscii;
                break;
            }
    }
    EXPECT_EQ(nameRuns, 3782u);
    // The published file has 50 rows (45 distinct names) with non-ASCII characters.
    EXPECT_EQ(nonAscii, 50u);

    EmojiHelper helper;
    const auto smiling = helper.searchEmojiList("smiling face");
    std::vector<std::string> exact;
    for (const EmojiRow& row : helper.getEmojiList())
        if (name(row) == "smiling face")
            exact.push_back(emoji(row));
    EXPECT_EQ(exact, (std::vector<std::string>{"\xE2\x98\xBA\xEF\xB8\x8F", "\xE2\x98\xBA"}));
    size_t eyeRows = 0;
    for (const EmojiRow& row : helper.getEmojiList())
        eyeRows += name(row) == "eye in speech bubble";
    EXPECT_EQ(eyeRows, 4u);
    EXPECT_FALSE(smiling.empty());
}

TEST(EmojiTable, FamilyNamesAndNonAsciiTexts) {
    std::map<std::string, std::string> byEmoji;
    for (const EmojiRow& row : emojiVect)
        byEmoji.emplace(emoji(row), name(row));
    const std::string adult = "\xF0\x9F\xA7\x91", child = "\xF0\x9F\xA7\x92", zwj = "\xE2\x80\x8D";
    EXPECT_EQ(byEmoji[adult + zwj + adult + zwj + child], "adult, adult, child");
    EXPECT_EQ(byEmoji[adult + zwj + adult + zwj + child + zwj + child],
              "adult, adult, child, child");
    EXPECT_EQ(byEmoji[adult + zwj + child + zwj + child], "adult, child, child");
    EXPECT_EQ(byEmoji[adult + zwj + child], "family: adult, child");

    EmojiHelper helper;
    EXPECT_EQ(helper
                  .searchEmojiList("eight o\xE2\x80\x99"
                                   "clock")
                  .size(),
              1u);
    EXPECT_EQ(helper
                  .searchEmojiList("Japanese \xE2\x80\x9C"
                                   "free of charge\xE2\x80\x9D button")
                  .size(),
              1u);
    EXPECT_FALSE(helper
                     .searchEmojiList("pi\xC3\xB1"
                                      "ata")
                     .empty());
    EXPECT_FALSE(helper.searchEmojiList("flag: \xC3\x85land Islands").empty());
}

TEST(EmojiHelper, GroupLookups) {
    EmojiHelper helper;
    const auto people = helper.getFilteredEmojiList("People & Body");
    ASSERT_EQ(people.size(), 3290u);
    EXPECT_EQ(name(people.front()), "waving hand");
    const auto flags = helper.getFilteredEmojiList("Flags");
    ASSERT_EQ(flags.size(), 275u);
    EXPECT_EQ(name(flags.front()), "chequered flag");
    EXPECT_EQ(name(flags.back()), "flag: Wales");
    EXPECT_EQ(helper.getFilteredEmojiList("Component").size(), 9u);
    EXPECT_TRUE(helper.getFilteredEmojiList("smileys & emotion").empty());
    EXPECT_TRUE(helper.getFilteredEmojiList("Search").empty());
    EXPECT_EQ(helper.getQTEmojiFont(), "Segoe UI Emoji");
}

TEST(EmojiHelper, NameSearchIsCaseSensitiveSubstring) {
    EmojiHelper helper;
    EXPECT_EQ(helper.searchEmojiList("cat").size(), 14u);
    EXPECT_TRUE(helper.searchEmojiList("Cat").empty());
    EXPECT_EQ(helper.searchEmojiList("face").size(), 153u);
    EXPECT_EQ(helper.searchEmojiList("a").size(), 4241u);
    EXPECT_EQ(helper.searchEmojiList("Japanese").size(), 25u);
    EXPECT_TRUE(helper.searchEmojiList("japanese").empty());
    EXPECT_EQ(helper.searchEmojiList("").size(), 5034u);
    for (const EmojiRow& row : helper.searchEmojiList("family")) {
        EXPECT_NE(name(row), "adult, adult, child");
        EXPECT_NE(name(row), "adult, child, child");
    }
    EXPECT_TRUE(helper.searchEmojiList("no emoji has this name").empty());
}

} // namespace
