#include "TextReveal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct RevealCase {
    std::string message;
    int type;
    double fraction;
    std::string expected;
};

// Test names show control and non-ASCII bytes escaped.
std::string escaped(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void PrintTo(const RevealCase& c, std::ostream* os) {
    *os << "type " << c.type << " fraction " << c.fraction << " message '" << escaped(c.message)
        << "'";
}

class RevealRule : public ::testing::TestWithParam<RevealCase> {};

TEST_P(RevealRule, GivesTheShownPart) {
    const RevealCase& c = GetParam();
    EXPECT_EQ(revealText(c.message, c.type, c.fraction), c.expected);
}

const std::string thumbsUpMedium = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // U+1F44D U+1F3FD
const std::string flagFrance = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";     // regional F R
const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D" // man ZWJ
                           "\xF0\x9F\x91\xA7"; // woman ZWJ girl

INSTANTIATE_TEST_SUITE_P(
    Character, RevealRule,
    ::testing::Values(RevealCase{"ab\ncd", 0, 0.5, "ab"}, RevealCase{"ab\ncd", 0, 0.75, "ab\nc"},
                      RevealCase{"ab\ncd", 0, 0.6, "ab"}, RevealCase{"abcde", 0, 0.5, "abc"},
                      RevealCase{"abcd", 0, 0.125, "a"}, // 0.5 rounds away from zero
                      RevealCase{"abcd", 0, 0.1, ""},    // 0.4 rounds to 0
                      RevealCase{"a\r\nb", 0, 0.5, "a"}, RevealCase{"a\r\nb", 0, 0.9, "a\r\nb"},
                      RevealCase{"hi\n", 0, 1.0, "hi"}, RevealCase{"\n\nab", 0, 0.5, "\n\na"},
                      RevealCase{"hello", 0, 0.0, ""}, RevealCase{"hello", 0, -0.5, ""},
                      RevealCase{"hi\n", 0, 2.0, "hi\n"}, RevealCase{"", 0, 0.5, ""},
                      RevealCase{thumbsUpMedium + "a", 0, 0.5, thumbsUpMedium},
                      RevealCase{"a" + flagFrance + "b", 0, 0.6, "a" + flagFrance},
                      RevealCase{family + family, 0, 0.5, family},
                      RevealCase{"e\xCC\x81x", 0, 0.5, "e\xCC\x81"},
                      // Invalid UTF-8 is re-encoded: each bad byte becomes U+FFFD.
                      RevealCase{"a\xFF"
                                 "b",
                                 0, 0.6, "a\xEF\xBF\xBD"},
                      RevealCase{"a\xFF"
                                 "b",
                                 0, 5.0,
                                 "a\xEF\xBF\xBD"
                                 "b"}));

INSTANTIATE_TEST_SUITE_P(
    Word, RevealRule,
    ::testing::Values(RevealCase{"Hello world", 1, 0.5, "Hello"},
                      RevealCase{"one  two", 1, 0.9, "one "}, RevealCase{" lead", 1, 0.5, ""},
                      RevealCase{"a b c d", 1, 0.375, "a b"}, // 1.5 rounds to 2
                      RevealCase{"a\tb\nc", 1, 0.6, "a\tb"}, RevealCase{"Hello world", 1, 0.0, ""},
                      RevealCase{"Hello world", 1, 1.5, "Hello world"},
                      RevealCase{"Hello world", 1, 1.0, "Hello world"}, RevealCase{"", 1, 0.5, ""},
                      // Bytes are copied unchanged in word mode.
                      RevealCase{"a\xFF b", 1, 0.5, "a\xFF"}));

INSTANTIATE_TEST_SUITE_P(
    Line, RevealRule,
    ::testing::Values(RevealCase{"a\r\nb", 2, 0.9, "a\r"}, RevealCase{"a\n\nb", 2, 0.9, "a\n"},
                      RevealCase{"one\ntwo\nthree", 2, 0.5, "one\ntwo"}, // 1.5 rounds to 2
                      RevealCase{"one two\nthree", 2, 0.5, "one two"},
                      RevealCase{"a\nb", 2, 0.0, ""}, RevealCase{"a\nb", 2, 3.0, "a\nb"},
                      RevealCase{"", 2, 0.5, ""}, RevealCase{"\xFE\n\xFF", 2, 0.5, "\xFE"}));

INSTANTIATE_TEST_SUITE_P(OtherType, RevealRule,
                         ::testing::Values(RevealCase{"Hello world", 3, 0.5, "Hello world"},
                                           RevealCase{"Hello world", -1, 0.0, "Hello world"},
                                           RevealCase{"", 7, 0.5, ""},
                                           RevealCase{"a\xFF", 3, 0.5, "a\xFF"}));

TEST(RevealText, NonFiniteFractionsNeverFail) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int type : {0, 1, 2}) {
        EXPECT_EQ(revealText("a b\nc", type, nan), "a b\nc") << type;
        EXPECT_EQ(revealText("a b\nc", type, inf), "a b\nc") << type;
        EXPECT_EQ(revealText("a b\nc", type, -inf), type == 0 ? "" : "a b\nc") << type;
    }
}

TEST(Graphemes, CountsClustersNotCodePoints) {
    EXPECT_EQ(getUTFLength(""), 0);
    EXPECT_EQ(getUTFLength("abc"), 3);
    EXPECT_EQ(getUTFLength("a\r\nb"), 3);
    EXPECT_EQ(getUTFLength(thumbsUpMedium), 1);
    EXPECT_EQ(getUTFLength(flagFrance + flagFrance), 2);
    EXPECT_EQ(getUTFLength(family), 1);
    EXPECT_EQ(getUTFLength("e\xCC\x81"), 1);
    EXPECT_EQ(getUTFLength("\xFF\xFE"), 2);
}

TEST(Graphemes, VisualSubstringTakesWholeClusters) {
    EXPECT_EQ(getVisualSubstring("ab", 0), "");
    EXPECT_EQ(getVisualSubstring("ab", -3), "");
    EXPECT_EQ(getVisualSubstring("ab", 5), "ab");
    EXPECT_EQ(getVisualSubstring("", 2), "");
    EXPECT_EQ(getVisualSubstring(family + "x" + flagFrance, 2), family + "x");
    EXPECT_EQ(getVisualSubstring("a\r\nb", 2), "a\r\n");
    EXPECT_EQ(getVisualSubstring("\xFF"
                                 "a",
                                 1),
              "\xEF\xBF\xBD");
}

TEST(Graphemes, SplitsIntoClusters) {
    EXPECT_TRUE(getGraphemes("").empty());
    const std::vector<std::string> expected{"a", thumbsUpMedium, "\r\n", flagFrance};
    EXPECT_EQ(getGraphemes("a" + thumbsUpMedium + "\r\n" + flagFrance), expected);
}

TEST(Counting, WordsAndLinesAreRunsOfOtherBytes) {
    EXPECT_EQ(countWords(""), 0);
    EXPECT_EQ(countWords("  \t\n "), 0);
    EXPECT_EQ(countWords(" one  two\tthree\nfour "), 4);
    EXPECT_EQ(countWords("a,b;c"), 1);
    EXPECT_EQ(countWords("one\0two"), 1);
    EXPECT_EQ(countWords(nullptr), 0);
    EXPECT_EQ(countLines(""), 0);
    EXPECT_EQ(countLines("\n\r\n"), 0);
    EXPECT_EQ(countLines("a\r\nb\n\nc d"), 3);
    EXPECT_EQ(countLines("one\0two\nthree"), 1);
    EXPECT_EQ(countLines(nullptr), 0);
}

} // namespace
