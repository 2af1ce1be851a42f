#include "ChildOutputLineBuffer.h"
#include "qtipc-pipe.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(HelperResultWriters, EditorResultIsOneLineWithTheThreeKeys) {
    TextParamsBundle text;
    text.textMessage = "Hello\nthere \xF0\x9F\x98\x80";
    text.attrList = "0 5 weight bold";
    text.emojiFont = "Noto Color Emoji";
    testing::internal::CaptureStdout();
    qtTextEditOutputForParent(text);
    const std::string out = testing::internal::GetCapturedStdout();

    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.find('\n'), out.size() - 1);
    Json::Value result;
    ASSERT_TRUE(Json::Reader().parse(out, result));
    EXPECT_EQ(result.getMemberNames(), (std::vector<std::string>{"attrList", "emojiFont", "msg"}));
    EXPECT_EQ(result["msg"].asString(), text.textMessage);
    EXPECT_EQ(result["attrList"].asString(), text.attrList);
    EXPECT_EQ(result["emojiFont"].asString(), text.emojiFont);
}

TEST(HelperResultWriters, FontResultHasIntegersAndIsFollowedByAnEmptyLine) {
    TextParamsBundle text;
    text.fontFace = "Bold Oblique";
    text.fontFamily = 7;
    text.italics = 2;
    text.stretch = 4;
    text.weight = 9;
    testing::internal::CaptureStdout();
    qtFontSelectorOutputForParent(text);
    const std::string out = testing::internal::GetCapturedStdout();

    const std::vector<std::string> lines = splitLines(out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
    Json::Value result;
    ASSERT_TRUE(Json::Reader().parse(lines[0], result));
    EXPECT_EQ(result.getMemberNames(),
              (std::vector<std::string>{"fontFace", "fontFamily", "italics", "stretch", "weight"}));
    EXPECT_TRUE(result["fontFamily"].isInt());
    EXPECT_EQ(result["fontFamily"].asInt(), 7);
    EXPECT_EQ(result["italics"].asInt(), 2);
    EXPECT_EQ(result["stretch"].asInt(), 4);
    EXPECT_EQ(result["weight"].asInt(), 9);
    EXPECT_EQ(result["fontFace"].asString(), "Bold Oblique");
}

TEST(ChildOutputLineBuffer, CompleteLinesComeOutInOrderAndPartialLinesWait) {
    ChildOutputLineBuffer buffer;
    EXPECT_EQ(buffer.appendAndTakeLines("{\"a\":1}\n{\"b\":2}\n"),
              (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}"}));
    EXPECT_TRUE(buffer.appendAndTakeLines("{\"c\":").empty());
    EXPECT_EQ(buffer.pendingText(), "{\"c\":");
    EXPECT_EQ(buffer.appendAndTakeLines("3}\n\n{\"d\""),
              (std::vector<std::string>{"{\"c\":3}", ""}));
    EXPECT_EQ(buffer.pendingText(), "{\"d\"");
    EXPECT_TRUE(buffer.appendAndTakeLines("").empty());
}

TEST(ChildOutputLineBuffer, LinesLongerThanTheLimitAreDroppedWhole) {
    ChildOutputLineBuffer buffer(4);
    EXPECT_EQ(buffer.appendAndTakeLines("abcd\nabcde\nok\n"),
              (std::vector<std::string>{"abcd", "ok"}));
    EXPECT_EQ(buffer.droppedLineCount(), 1u);
    // Dropped as soon as it passes the limit; the rest of it up to its line break is skipped.
    EXPECT_TRUE(buffer.appendAndTakeLines("ab").empty());
    EXPECT_TRUE(buffer.appendAndTakeLines("cde").empty());
    EXPECT_EQ(buffer.droppedLineCount(), 2u);
    EXPECT_EQ(buffer.pendingText(), "");
    EXPECT_TRUE(buffer.appendAndTakeLines("fgh").empty());
    EXPECT_EQ(buffer.appendAndTakeLines("ij\nxy\n"), (std::vector<std::string>{"xy"}));
    EXPECT_EQ(buffer.droppedLineCount(), 2u);
    EXPECT_EQ(ChildOutputLineBuffer().appendAndTakeLines(std::string(16 << 20, 'x') + "\n"),
              (std::vector<std::string>{std::string(16 << 20, 'x')}));
}
