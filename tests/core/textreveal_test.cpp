#include "TextReveal.h"
#include "grapheme-clusters.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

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

// Valid UTF-8 holding neither U+FFFD nor '?', the marks of a cluster cut inside a code point.
bool isWholeText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString() ==
               text &&
           text.find("\xEF\xBF\xBD") == std::string::npos && text.find('?') == std::string::npos;
}

std::string joined(const std::vector<std::string>& parts, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
        text += parts[i];
    }
    return text;
}

// A message given as its extended grapheme clusters.
struct ClusterCase {
    std::vector<std::string> clusters;
};

void PrintTo(const ClusterCase& c, std::ostream* os) {
    *os << "'" << escaped(joined(c.clusters, c.clusters.size())) << "'";
}

class MixedScripts : public ::testing::TestWithParam<ClusterCase> {};

TEST_P(MixedScripts, EveryBoundaryFallsBetweenClusters) {
    const std::vector<std::string>& clusters = GetParam().clusters;
    const std::string message = joined(clusters, clusters.size());
    EXPECT_EQ(getGraphemes(message), clusters);
    EXPECT_EQ(getUTFLength(message), static_cast<int>(clusters.size()));
    for (std::size_t count = 0; count <= clusters.size() + 1; ++count) {
        const std::string part = getVisualSubstring(message, static_cast<int>(count));
        EXPECT_EQ(part, joined(clusters, count)) << count;
        EXPECT_TRUE(isWholeText(part)) << count;
    }
    // Backspacing finds the same clusters from the end.
    for (std::size_t count = 1; count <= clusters.size(); ++count) {
        const std::string part = joined(clusters, count);
        const QString utf16 = QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
        EXPECT_EQ(utf16.left(lastGraphemeClusterStart(utf16)).toStdString(),
                  joined(clusters, count - 1))
            << count;
    }
}

TEST_P(MixedScripts, CharacterRevealShowsWholeClusters) {
    const std::vector<std::string>& clusters = GetParam().clusters;
    const std::string message = joined(clusters, clusters.size());
    // The n-th cluster without a line break ends the text shown for n.
    std::vector<std::size_t> shownFor;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        if (clusters[i].find_first_of("\n\r") == std::string::npos) {
            shownFor.push_back(i + 1);
        }
    }
    const double total = static_cast<double>(shownFor.size());
    for (std::size_t n = 1; n <= shownFor.size(); ++n) {
        const std::string revealed = revealText(message, 0, static_cast<double>(n) / total);
        EXPECT_EQ(revealed, joined(clusters, shownFor[n - 1])) << n;
        EXPECT_TRUE(isWholeText(revealed)) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Graphemes, MixedScripts,
    ::testing::Values(
        ClusterCase{{"🫠", "🥹", "🫶", "\n", "ส", "วั", "ส", "ดี", "ค", "รั", "บ"}},
        ClusterCase{{"🫠", "🥹", " ", "ส", "วั"}},
        ClusterCase{{"😀", " ", "न", "म", "स्ते", " ", "दु", "नि", "या"}},
        ClusterCase{{"👍🏽", "ส", "วั", "ส", "ดี"}},                     // skin tone
        ClusterCase{{"👨‍👩‍👧", " ", "ข", "อ", "บ", "คุ", "ณ"}}, // ZWJ sequence
        ClusterCase{{"🧑🏽‍💻", " ", "ท", "ด", "ส", "อ", "บ"}},    // modifier and ZWJ
        ClusterCase{{"🇫🇷", "🇩🇪", " ", "ไ", "ท", "ย"}},                     // flags
        ClusterCase{{"1️⃣", " ", "स्वा", "ग", "त"}},                    // keycap
        ClusterCase{{"🏴󠁧󠁢󠁳󠁣󠁴󠁿", " ", "हि", "न्दी"}},   // tag sequence
        ClusterCase{{"🙏🏽", " ", "ध", "न्य", "वा", "द"}}, ClusterCase{{"น้ำ", " ", "💧"}},
        ClusterCase{{"😀", " ", "مَ", "رْ", "حَ", "بً", "ا"}}, ClusterCase{{"你", "好", "👋🏻"}},
        ClusterCase{{"😀", "🇫🇷"}}, // a flag right after an emoji
        ClusterCase{{"ก", "\r\n", "😀"}}));

// Text of one script, which the segmentation before counted right: saved reveal animations
// keep their timing.
TEST(Graphemes, CountsOfSingleScriptTextAreKept) {
    const std::pair<std::string, int> cases[] = {
        {"The quick brown fox jumps over the lazy dog.", 44},
        {"Ça va? Très bien, merci. Ünïcödé naïve café", 43},
        {"Zoë's résumé — “quotes” ‘single’ … €100", 39},
        {"Line one\nLine two\r\nLine three", 28},
        {"مرحبا بالعالم", 13},
        {"مَرْحَبًا بِكُمْ", 9},
        {"لا إله إلا الله", 15},
        {"שלום עולם", 9},
        {"Привет, как дела?", 17},
        {"Γειά σου Κόσμε", 14},
        {"今天天气很好。", 7},
        {"日本語の文章です。カタカナ ひらがな", 18},
        {"안녕하세요 세계", 8},
        {"สวัสดีครับ", 7},
        {"ภาษาไทยง่ายนิดเดียว", 16},
        {"น้ำ กำลัง ทำงาน", 10},
        {"नमस्ते दुनिया", 7},
        {"मैं ठीक हूँ, धन्यवाद।", 13},
        {"हिन्दी भाषा क्षत्रिय प्रेम", 12},
        {"আমি বাংলায় গান গাই", 12},
        {"தமிழ் மொழி", 6},
        {"ગુજરાતી", 4},
        {"Hi 😀 how are you?", 17},
        {"👍🏽👍🏻👍🏿", 3},
        {"👨‍👩‍👧 👩🏽‍💻 🧑‍🤝‍🧑 🏳️‍🌈", 7},
        {"🇫🇷🇩🇪🇮🇹 🇯🇵", 5},
        {"#️⃣ 1️⃣ *️⃣", 5},
        {"❤️ ☺️ ✌🏽", 5},
        {"Price: 10€ 😀 مرحبا 你好", 21},
    };
    for (const auto& [text, count] : cases) {
        EXPECT_EQ(getUTFLength(text), count) << text;
    }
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
