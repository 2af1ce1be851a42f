#include "TextReveal.h"
#include "typewriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::string backspace = "___(BACKSPACE)___";

// Non-empty table entries by frame.
std::map<int, std::string> placedEntries(const TypeWriter& writer) {
    std::map<int, std::string> placed;
    for (std::size_t n = 0; n < writer.typewriterTable.size(); ++n) {
        if (!writer.typewriterTable[n].empty()) {
            placed[static_cast<int>(n)] = writer.typewriterTable[n];
        }
    }
    return placed;
}

// The text once every entry has been read.
std::string finalText(const TypeWriter& writer) {
    return writer.getMessageAtFrameTime(static_cast<double>(writer.typewriterTable.size()) + 1.0);
}

// Frames at which the given entry text was placed.
std::vector<int> framesOf(const TypeWriter& writer, const std::string& entry) {
    std::vector<int> frames;
    for (const auto& [frame, text] : placedEntries(writer)) {
        if (text == entry) {
            frames.push_back(frame);
        }
    }
    return frames;
}

TypeWriter built(int frames, const std::string& message, int seed, double speed, double accuracy,
                 const std::string& charset = "") {
    TypeWriter writer;
    writer.setupTypewriterTable(frames, message, seed, speed, accuracy, charset);
    return writer;
}

class TempFile {
public:
    explicit TempFile(const std::string& text) {
        char name[] = "/tmp/typewriter_test_XXXXXX";
        const int fd = mkstemp(name);
        close(fd);
        path = name;
        std::ofstream(path, std::ios::binary) << text;
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

TEST(TypeWriter, NewObjectState) {
    TypeWriter writer;
    EXPECT_EQ(writer.frameCount, 0);
    EXPECT_TRUE(writer.message.empty());
    EXPECT_TRUE(writer.typewriterTable.empty());
    EXPECT_TRUE(writer.mistakeCharset.empty());
    EXPECT_EQ(writer.defaultMistakeCharset.size(), 61u);
    EXPECT_TRUE(writer.neighborKeys.isNull());
    EXPECT_TRUE(writer.generator == QRandomGenerator(1));
    EXPECT_EQ(writer.getMessageAtFrameTime(5.0), "");
}

TEST(TypeWriter, FewerThanTwoFramesShowTheWholeMessageAlways) {
    for (int frames : {1, 0, -4}) {
        TypeWriter writer = built(frames, "Hi you", 3, 0.5, 0.0);
        EXPECT_EQ(writer.frameCount, frames);
        ASSERT_EQ(writer.typewriterTable.size(), 1u);
        EXPECT_EQ(writer.typewriterTable[0], "Hi you");
        EXPECT_TRUE(writer.generator == QRandomGenerator(1)) << "no reseed, no draw";
        for (double t : {-1.0, 0.0, 0.5, 1.0, 100.0, std::numeric_limits<double>::quiet_NaN()}) {
            EXPECT_EQ(writer.getMessageAtFrameTime(t), "Hi you") << frames << " at " << t;
        }
    }
}

TEST(TypeWriter, NothingShowsUpToTimeOne) {
    TypeWriter writer = built(10, "abc", 1, 0.5, 1.0);
    EXPECT_TRUE(writer.typewriterTable[0].empty());
    for (double t : {-3.0, 0.0, 0.25, 1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(writer.getMessageAtFrameTime(t), "") << t;
    }
    EXPECT_EQ(finalText(writer), "abc");
}

TEST(TypeWriter, ReadingTakesEntriesBelowTheTime) {
    TypeWriter writer;
    writer.initFrameMap(4);
    writer.typewriterTable = {"", "a", "b", "c"};
    EXPECT_EQ(writer.getMessageAtFrameTime(1.0), "");
    EXPECT_EQ(writer.getMessageAtFrameTime(1.5), "a");
    EXPECT_EQ(writer.getMessageAtFrameTime(2.0), "a");
    EXPECT_EQ(writer.getMessageAtFrameTime(2.01), "ab");
    EXPECT_EQ(writer.getMessageAtFrameTime(1e9), "abc");
    writer.typewriterTable = {"", backspace, "x", backspace, backspace, "y"};
    EXPECT_EQ(writer.getMessageAtFrameTime(10.0), "y")
        << "a backspace on empty text removes nothing";
}

struct RangeCase {
    std::string message;
    int frames;
    double speed;
    // Inclusive frame ranges of the tokens and of the spaces between them.
    std::vector<std::pair<int, int>> tokenRanges;
    std::vector<std::pair<int, int>> spaceRanges;
};

class FrameRanges : public ::testing::TestWithParam<RangeCase> {};

// Every seed keeps each token inside its range and each space inside its gap.
TEST_P(FrameRanges, KeystrokesStayInsideTheirRanges) {
    const RangeCase& c = GetParam();
    std::set<std::map<int, std::string>> distinctTables;
    for (int seed = 0; seed < 40; ++seed) {
        TypeWriter writer = built(c.frames, c.message, seed, c.speed, 1.0);
        distinctTables.insert(placedEntries(writer));
        std::size_t token = 0;
        std::size_t space = 0;
        std::string typed;
        for (const auto& [frame, entry] : placedEntries(writer)) {
            ASSERT_EQ(getUTFLength(entry), 1) << "one keystroke per frame, seed " << seed;
            if (entry == " ") {
                ASSERT_LT(space, c.spaceRanges.size());
                EXPECT_GE(frame, c.spaceRanges[space].first) << seed;
                EXPECT_LE(frame, c.spaceRanges[space].second) << seed;
                ++space;
                ++token;
            } else {
                ASSERT_LT(token, c.tokenRanges.size());
                EXPECT_GE(frame, c.tokenRanges[token].first) << seed;
                EXPECT_LE(frame, c.tokenRanges[token].second) << seed;
            }
            typed += entry;
        }
        EXPECT_EQ(typed, c.message);
        EXPECT_EQ(finalText(writer), c.message);
    }
    EXPECT_GT(distinctTables.size(), 1u) << "the seed moves keystrokes";
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FrameRanges,
    ::testing::Values(RangeCase{"Hi you", 30, 0.5, {{1, 6}, {22, 30}}, {{7, 21}}},
                      RangeCase{"Hello world", 100, 0.5, {{1, 25}, {76, 100}}, {{26, 75}}},
                      // Speed 1: each space falls right after its token's range.
                      RangeCase{
                          "ab cd ef", 60, 1.0, {{1, 19}, {21, 39}, {41, 59}}, {{20, 20}, {40, 40}}},
                      // Five clusters (two emoji, the space, two Thai): 3.75 frames each.
                      RangeCase{"🫠🥹 สวั", 30, 0.5, {{1, 7}, {23, 29}}, {{8, 22}}},
                      // An emoji, the space and three Devanagari clusters: 5 frames each.
                      RangeCase{"😀 नमस्ते", 40, 0.5, {{1, 5}, {26, 40}}, {{6, 25}}},
                      RangeCase{"👍🏽 ไทย", 30, 0.5, {{1, 3}, {19, 29}}, {{4, 18}}}));

TEST(TypeWriter, LastFrameIsOnePastTheTable) {
    // 'you' owns frames 22 to 30 of a 30-entry table: a keystroke at 30 extends the table and
    // shows only above t = 30.
    bool sawExtension = false;
    for (int seed = 0; seed < 40 && !sawExtension; ++seed) {
        TypeWriter writer = built(30, "Hi you", seed, 0.5, 1.0);
        if (writer.typewriterTable.size() == 31) {
            sawExtension = true;
            EXPECT_FALSE(writer.typewriterTable[30].empty());
            EXPECT_NE(writer.getMessageAtFrameTime(30.0), "Hi you");
            EXPECT_EQ(writer.getMessageAtFrameTime(30.5), "Hi you");
        } else {
            EXPECT_EQ(writer.typewriterTable.size(), 30u);
        }
    }
    EXPECT_TRUE(sawExtension);
}

TEST(TypeWriter, DrawOrderIsSlotsOfTheFirstWordThenTheSpace) {
    // 'Hi' (budget 6) draws slot candidates and one double per accepted slot, also once no
    // wrong key is left to make; then each wrong key draws its character, then the space draws
    // its frame among 15. Accuracy 0 makes the first two slots wrong keys (four slots more); the
    // first sorted slot types the wrong key, the second its backspace.
    const int seed = 1234;
    for (double accuracy : {1.0, 0.0}) {
        SCOPED_TRACE(accuracy);
        const std::size_t slotCount = accuracy == 1.0 ? 2 : 6;
        QRandomGenerator expected(seed);
        std::set<quint32> slotSet;
        while (slotSet.size() < slotCount) {
            if (slotSet.insert(expected.generate() % 6).second) {
                expected.generateDouble();
            }
        }
        const std::vector<int> slots(slotSet.begin(), slotSet.end());
        TypeWriter writer = built(30, "Hi you", seed, 0.5, accuracy);
        if (accuracy == 0.0) {
            const std::string& charset = writer.defaultMistakeCharset;
            const std::string wrongKey(1, charset[expected.generate() % charset.size()]);
            EXPECT_EQ(writer.typewriterTable[std::size_t(1 + slots[0])], wrongKey);
            EXPECT_EQ(writer.typewriterTable[std::size_t(1 + slots[1])], backspace);
        }
        const std::size_t firstKey = accuracy == 1.0 ? 0 : 2;
        const int spaceFrame = 7 + static_cast<int>(expected.generate() % 15);
        EXPECT_EQ(framesOf(writer, "H"), std::vector<int>{1 + slots[firstKey]});
        EXPECT_EQ(framesOf(writer, "i"), std::vector<int>{1 + slots[firstKey + 1]});
        EXPECT_EQ(framesOf(writer, " "), std::vector<int>{spaceFrame});
        EXPECT_EQ(finalText(writer), "Hi you");
    }
}

TEST(TypeWriter, SameInputsGiveTheSameTableAndEveryBuildStartsAfresh) {
    const std::string message = "The quick brown fox\njumps over the lazy dog";
    TypeWriter first = built(200, message, 77, 0.4, 0.6);
    TypeWriter second;
    second.setupTypewriterTable(90, "other text", 5, 0.9, 0.1, "xyz");
    second.setupTypewriterTable(200, message, 77, 0.4, 0.6, "");
    EXPECT_EQ(first.typewriterTable, second.typewriterTable);
    EXPECT_TRUE(first.generator == second.generator);
    TypeWriter otherSeed = built(200, message, 78, 0.4, 0.6);
    EXPECT_NE(first.typewriterTable, otherSeed.typewriterTable);
    EXPECT_EQ(finalText(first), message);
    EXPECT_EQ(finalText(otherSeed), message);
}

// Reads the table entry by entry: each backspace removes exactly the wrong key placed in the
// entry before it, and the text ends as the message.
void expectMistakesUndone(const TypeWriter& writer, const std::string& message, int* mistakes) {
    std::string text;
    std::string previousEntry;
    for (std::size_t n = 0; n < writer.typewriterTable.size(); ++n) {
        const std::string& entry = writer.typewriterTable[n];
        if (entry.empty()) {
            continue;
        }
        const std::string before = writer.getMessageAtFrameTime(static_cast<double>(n));
        const std::string after = writer.getMessageAtFrameTime(static_cast<double>(n) + 1.0);
        if (entry == backspace) {
            ++*mistakes;
            ASSERT_EQ(getUTFLength(previousEntry), 1) << "a backspace follows a wrong key";
            EXPECT_EQ(before, after + previousEntry) << "the wrong key is removed whole";
        } else {
            EXPECT_EQ(after, before + entry);
        }
        previousEntry = entry;
        text = after;
    }
    EXPECT_EQ(text, message);
}

TEST(TypeWriter, MistakesAreRemovedByTheirBackspaces) {
    int mistakes = 0;
    for (int seed = 0; seed < 30; ++seed) {
        TypeWriter writer = built(120, "abc defg hi", seed, 0.3, 0.0);
        expectMistakesUndone(writer, "abc defg hi", &mistakes);
    }
    EXPECT_GT(mistakes, 30);
}

TEST(TypeWriter, PerfectAccuracyNeverMistypes) {
    for (int seed = 0; seed < 30; ++seed) {
        TypeWriter writer = built(120, "abc defg hi", seed, 0.3, 1.0);
        EXPECT_TRUE(framesOf(writer, backspace).empty()) << seed;
    }
}

// Every wrong key is one of the given clusters and its backspace removes it whole.
void expectWrongKeysAreWholeClusters(const std::string& message, const std::string& charset,
                                     const std::vector<std::string>& keys) {
    SCOPED_TRACE(message);
    const std::set<std::string> allowed(keys.begin(), keys.end());
    int mistakes = 0;
    for (int seed = 0; seed < 20; ++seed) {
        TypeWriter writer = built(60, message, seed, 1.0, 0.0, charset);
        expectMistakesUndone(writer, message, &mistakes);
        const std::vector<std::string>& table = writer.typewriterTable;
        for (std::size_t n = 1; n < table.size(); ++n) {
            if (table[n] == backspace) {
                std::size_t wrong = n - 1;
                while (table[wrong].empty()) {
                    --wrong;
                }
                EXPECT_EQ(allowed.count(table[wrong]), 1u) << table[wrong];
            }
        }
    }
    EXPECT_GT(mistakes, 20);
}

TEST(TypeWriter, MultiByteWrongKeyIsRemovedWhole) {
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                               "\xF0\x9F\x91\xA7";
    struct Case {
        std::string message;
        std::vector<std::string> keys; // the character set's clusters
    };
    const Case cases[] = {
        {"abc", {"\xC3\xA9", "\xE2\x82\xAC", family}}, // é € family
        {"🫠 สวัสดี", {"ฉั", "👍🏽", "क्ष", "é", "🇫🇷"}},
        {"नमस्ते 🙏🏽", {"วั", "😀", "น้ำ"}},
    };
    for (const Case& c : cases) {
        std::string charset;
        for (const std::string& key : c.keys) {
            charset += key;
        }
        expectWrongKeysAreWholeClusters(c.message, charset, c.keys);
    }
}

TEST(TypeWriter, BudgetEqualToGraphemesTypesOneKeyPerFrame) {
    const std::vector<std::string> cases[] = {
        {"a", "b", "c", "d"},
        {"🫠", "🥹", "ส", "วั"},
        {"न", "म", "स्ते", "😀"},
        {"👨‍👩‍👧", "กำ", "🇫🇷"},
    };
    for (const std::vector<std::string>& keys : cases) {
        std::string message;
        for (const std::string& key : keys) {
            message += key;
        }
        TypeWriter writer = built(static_cast<int>(keys.size()), message, 9, 1.0, 0.0);
        std::vector<std::string> expected{""};
        expected.insert(expected.end(), keys.begin(), keys.end());
        EXPECT_EQ(writer.typewriterTable, expected) << message;
    }
}

TEST(TypeWriter, BudgetBelowTwoShowsTheTokenAtOnce) {
    // Speed 0: every frame is pause, so the token gets budget 0.
    TypeWriter writer = built(10, "abcdef", 9, 0.0, 0.0);
    EXPECT_EQ(placedEntries(writer), (std::map<int, std::string>{{1, "abcdef"}}));
    EXPECT_TRUE(writer.generator == QRandomGenerator(9)) << "no draw";
}

TEST(TypeWriter, LowBudgetSpreadsGraphemesAndCarriesLineBreaks) {
    // Budget 2 for five graphemes: two per frame, the last frame takes the rest; the LF goes
    // with the c.
    TypeWriter writer = built(2, "ab\ncd", 9, 1.0, 0.0);
    EXPECT_EQ(writer.typewriterTable, (std::vector<std::string>{"", "ab", "\ncd"}));
    EXPECT_EQ(writer.getMessageAtFrameTime(2.0), "ab");
    EXPECT_EQ(writer.getMessageAtFrameTime(3.0), "ab\ncd");
    // A line break that ends the token is typed in the frame it is reached in.
    TypeWriter trailing = built(2, "abc\n", 9, 1.0, 0.0);
    EXPECT_EQ(trailing.typewriterTable, (std::vector<std::string>{"", "ab", "c\n"}));
}

TEST(TypeWriter, LineBreakTravelsWithTheNextKeystroke) {
    for (int seed = 0; seed < 20; ++seed) {
        TypeWriter writer = built(40, "ab\ncd", seed, 1.0, 1.0);
        EXPECT_EQ(framesOf(writer, "\nc").size(), 1u) << seed;
        EXPECT_EQ(finalText(writer), "ab\ncd");
    }
}

TEST(TypeWriter, LineBreakEndingATokenIsTypedBeforeTheSpace) {
    for (int seed = 0; seed < 20; ++seed) {
        TypeWriter writer = built(60, "ab\n cd\r\n", seed, 0.5, 1.0);
        const std::vector<int> lineBreak = framesOf(writer, "\n");
        const std::vector<int> space = framesOf(writer, " ");
        ASSERT_EQ(lineBreak.size(), 1u);
        ASSERT_EQ(space.size(), 1u);
        EXPECT_LT(lineBreak[0], space[0]);
        EXPECT_EQ(framesOf(writer, "\r\n").size(), 1u);
        EXPECT_EQ(finalText(writer), "ab\n cd\r\n");
    }
}

TEST(TypeWriter, SpacesInARowAreTypedButATrailingSpaceIsNot) {
    EXPECT_EQ(finalText(built(50, "a  b", 4, 0.5, 1.0)), "a  b");
    EXPECT_EQ(finalText(built(50, "  a", 4, 0.5, 1.0)), "  a");
    EXPECT_EQ(finalText(built(50, "ab ", 4, 0.5, 1.0)), "ab");
}

TEST(TypeWriter, SpacesWithoutPauseFramesJoinTheNextTokensFirstFrame) {
    // H = 5 < S = 6: perSpace 0, every token has budget 13 from frame 1.
    TypeWriter writer = built(100, "a b c d e f g", 2, 0.95, 1.0);
    for (int j = 1; j < 7; ++j) {
        const std::string& entry = writer.typewriterTable[static_cast<std::size_t>(1 + 13 * j)];
        ASSERT_FALSE(entry.empty());
        EXPECT_EQ(entry[0], ' ') << j;
    }
    EXPECT_EQ(finalText(writer), "a b c d e f g");
}

TEST(TypeWriter, EmptyMessageReadsEmpty) {
    TypeWriter writer = built(30, "", 1, 0.5, 0.0);
    EXPECT_EQ(writer.typewriterTable.size(), 30u);
    for (double t : {0.0, 1.0, 15.0, 31.0}) {
        EXPECT_EQ(writer.getMessageAtFrameTime(t), "");
    }
}

TEST(TypeWriter, SpaceJoinedWithCombiningMarkStillTypesEverything) {
    // ' \u0301' is one grapheme, so G - S is 0; the tokens' own graphemes share the frames.
    for (const std::string& message :
         {std::string(" \xCC\x81"), std::string(" \xCC\x81 \xCC\x81")}) {
        for (int seed = 0; seed < 10; ++seed) {
            TypeWriter writer = built(20, message, seed, 0.5, 0.5);
            EXPECT_EQ(finalText(writer), message);
            EXPECT_LE(writer.typewriterTable.size(), 21u);
        }
    }
}

TEST(TypeWriter, ClearEmptiesOnlyTheTable) {
    TypeWriter writer = built(30, "Hi you", 3, 0.5, 1.0);
    writer.clearTypewriterTable();
    EXPECT_TRUE(writer.typewriterTable.empty());
    EXPECT_EQ(writer.frameCount, 30);
    EXPECT_EQ(writer.message, "Hi you");
    EXPECT_TRUE(writer.validateFrameRange(30));
    EXPECT_FALSE(writer.validateFrameRange(31));
    for (double t : {0.0, 10.0, 100.0}) {
        EXPECT_EQ(writer.getMessageAtFrameTime(t), "");
    }
}

TEST(TypeWriter, NeighbourKeysReplaceTheCharacterSetForListedGraphemes) {
    TempFile file("// comments are allowed\n{\"a\": [\"Q\"], \"b\": [\"W\", 7], \"c\": []}");
    TypeWriter writer;
    writer.parseNeighborJSONFile(file.path);
    ASSERT_TRUE(writer.neighborKeys.isObject());
    std::set<std::string> forB;
    std::set<std::string> forC;
    for (int i = 0; i < 40; ++i) {
        forB.insert(writer.generateMistakeCharacter("b"));
        forC.insert(writer.generateMistakeCharacter("c"));
    }
    // With the empty mistake set the neighbour rule never applies.
    for (const std::string& key : forB) {
        EXPECT_NE(writer.defaultMistakeCharset.find(key), std::string::npos) << key;
    }
    writer.mistakeCharset = "abc";
    forB.clear();
    forC.clear();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(writer.generateMistakeCharacter("a"), "Q");
        forB.insert(writer.generateMistakeCharacter("b"));
        forC.insert(writer.generateMistakeCharacter("c"));
    }
    EXPECT_EQ(forB, (std::set<std::string>{"W", "7"}));
    for (const std::string& key : forC) {
        EXPECT_EQ(writer.mistakeCharset.find(key) == std::string::npos, false) << key;
    }
    // Each wrong keystroke makes exactly one draw.
    QRandomGenerator before = writer.generator;
    writer.generateMistakeCharacter("a");
    writer.generateMistakeCharacter("z");
    before.generate();
    before.generate();
    EXPECT_TRUE(before == writer.generator);
}

TEST(TypeWriter, NeighbourFileFailures) {
    TempFile good("{\"a\": [\"s\"]}");
    TypeWriter writer;
    writer.parseNeighborJSONFile(good.path);
    writer.parseNeighborJSONFile("/nonexistent/nkeys.json");
    EXPECT_TRUE(writer.neighborKeys.isObject()) << "an unreadable file changes nothing";
    TempFile broken("{\"a\": [");
    writer.parseNeighborJSONFile(broken.path);
    EXPECT_TRUE(writer.neighborKeys.isNull());
    writer.parseNeighborJSONFile(good.path);
    TempFile nestedTooDeeply(std::string(1100, '[') + std::string(1100, ']'));
    writer.parseNeighborJSONFile(nestedTooDeeply.path);
    EXPECT_TRUE(writer.neighborKeys.isNull());
    TempFile notObject("[[\"a\"], 3]");
    writer.parseNeighborJSONFile(notObject.path);
    writer.mistakeCharset = "a";
    EXPECT_EQ(writer.generateMistakeCharacter("a"), "a") << "a root that is no object is ignored";
}

TEST(TypeWriter, BundledNeighbourTableCoversLettersAndDigits) {
    TypeWriter writer;
    writer.parseNeighborJSONFile(std::string(PARVELIN_SOURCE_DIR) + "/resources/json/nkeys.json");
    ASSERT_TRUE(writer.neighborKeys.isObject());
    const std::string keys = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    EXPECT_EQ(writer.neighborKeys.size(), keys.size());
    for (char key : keys) {
        const Json::Value& neighbours = writer.neighborKeys[std::string(1, key)];
        ASSERT_TRUE(neighbours.isArray()) << key;
        EXPECT_GE(neighbours.size(), 3u) << key;
        for (const Json::Value& neighbour : neighbours) {
            EXPECT_TRUE(neighbour.isString());
            EXPECT_NE(neighbour.asString(), std::string(1, key));
        }
    }
    std::vector<std::string> neighboursOfF;
    for (const Json::Value& neighbour : writer.neighborKeys["f"]) {
        neighboursOfF.push_back(neighbour.asString());
    }
    EXPECT_EQ(neighboursOfF, (std::vector<std::string>{"r", "t", "d", "g", "c", "v"}));
}

TEST(TypeWriter, CopyContinuesTheSameSequence) {
    TypeWriter writer = built(50, "copy me", 12, 0.5, 0.5);
    TypeWriter copy = writer;
    for (double t : {0.0, 3.0, 17.5, 51.0}) {
        EXPECT_EQ(copy.getMessageAtFrameTime(t), writer.getMessageAtFrameTime(t));
    }
    EXPECT_EQ(copy.generator.generate(), writer.generator.generate());
}

} // namespace

namespace {

// Speeds far outside 0 to 1 (and not numbers) type the message within the frames: the table
// never grows far past the frame count.
TEST(TypeWriter, SpeedOutsideZeroToOneKeepsTheTableWithinTheFrames) {
    const std::string message = "one two  three four";
    for (double speed :
         {-1e9, -1.0, 2.0, 1e9, std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(speed);
        const TypeWriter writer = built(200, message, 7, speed, 0.5);
        EXPECT_LE(writer.typewriterTable.size(), 202u);
        EXPECT_EQ(finalText(writer), message);
    }
}

} // namespace
