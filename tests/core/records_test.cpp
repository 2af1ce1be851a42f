#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TextParamsBundle, DefaultLeavesStringsEmptyAndNoPreColorPass) {
    TextParamsBundle text;
    EXPECT_TRUE(text.textMessage.empty());
    EXPECT_TRUE(text.attrList.empty());
    EXPECT_TRUE(text.fontFace.empty());
    EXPECT_TRUE(text.mistakeCharset.empty());
    EXPECT_TRUE(text.emojiFont.empty());
    EXPECT_FALSE(text.preColorPass);
    EXPECT_EQ(text.fontFamilies, nullptr);
    EXPECT_EQ(text.fontFamilyCount, 0);
    EXPECT_EQ(text.humanizeDuration, 0);
    EXPECT_EQ(text.time, 0.0);
    EXPECT_TRUE(text.typeWriter.generator == QRandomGenerator(1));
    EXPECT_EQ(text.typeWriter.frameCount, 0);
    EXPECT_TRUE(text.typeWriter.typewriterTable.empty());
    EXPECT_EQ(text.typeWriter.defaultMistakeCharset.size(), 61u);
    EXPECT_TRUE(text.typeWriter.neighborKeys.isNull());
}

// A record as the plug-in builds it: strings set, a typing table built and a shared family list.
class FilledTextRecord : public ::testing::Test {
protected:
    void SetUp() override {
        record.textMessage = "Typed out slowly\nover two lines";
        record.attrList = "0 5 weight bold";
        record.fontFace = "Bold";
        record.mistakeCharset = "abc";
        record.emojiFont = "Noto Color Emoji";
        record.fontFamilies = families;
        record.fontFamilyCount = 3;
        record.fontFamily = 2;
        record.typeWriter.neighborKeys["a"].append("s");
        record.typeWriter.setupTypewriterTable(80, record.textMessage, 42, 0.6, 0.4,
                                               record.mistakeCharset);
    }

    void expectSameTypedText(const TextParamsBundle& a, const TextParamsBundle& b) {
        for (double t = -1.0; t <= 90.0; t += 0.5) {
            ASSERT_EQ(a.typeWriter.getMessageAtFrameTime(t), b.typeWriter.getMessageAtFrameTime(t))
                << "at " << t;
        }
    }

    // Stand-ins for family pointers: the records only carry them.
    PangoFontFamily* families[3] = {nullptr, nullptr, nullptr};
    TextParamsBundle record;
};

TEST_F(FilledTextRecord, CopyTypesTheSameTextAndSharesTheFamilyList) {
    TextParamsBundle copy = record;
    expectSameTypedText(copy, record);
    EXPECT_TRUE(copy.typeWriter.generator == record.typeWriter.generator);
    EXPECT_EQ(copy.typeWriter.neighborKeys, record.typeWriter.neighborKeys);
    EXPECT_EQ(copy.fontFamilies, families);
    EXPECT_EQ(copy.fontFamilyCount, 3);
    EXPECT_EQ(copy.fontFamily, 2);
    EXPECT_EQ(copy.attrList, record.attrList);
}

TEST_F(FilledTextRecord, CopyIsIndependentAndItsDestructionLeavesTheRecordIntact) {
    const std::string typedAtForty = record.typeWriter.getMessageAtFrameTime(40.0);
    {
        auto copy = std::make_unique<TextParamsBundle>(record);
        copy->textMessage += " changed";
        copy->emojiFont.clear();
        copy->typeWriter.clearTypewriterTable();
        copy->typeWriter.generator.generate();
    }
    EXPECT_EQ(record.textMessage, "Typed out slowly\nover two lines");
    EXPECT_EQ(record.emojiFont, "Noto Color Emoji");
    EXPECT_EQ(record.typeWriter.getMessageAtFrameTime(40.0), typedAtForty);
    EXPECT_EQ(record.typeWriter.getMessageAtFrameTime(1000.0), record.textMessage);
}

TEST_F(FilledTextRecord, AssignmentReplacesEverythingOfTheTarget) {
    TextParamsBundle target;
    target.textMessage = "old";
    target.typeWriter.setupTypewriterTable(10, "old", 1, 0.5, 1.0, "");
    target = record;
    expectSameTypedText(target, record);
    EXPECT_EQ(target.textMessage, record.textMessage);
    EXPECT_EQ(target.fontFamilies, families);
    target = target; // self-assignment keeps the record
    expectSameTypedText(target, record);
}

TEST(BubbleParamsBundle, CopiesShareTailDeltaCells) {
    BubbleParamsBundle bubble;
    createTailDeltaCells(bubble);
    EXPECT_EQ(*bubble.tailDeltaLeft, 0);
    EXPECT_EQ(*bubble.tailDeltaRight, 0);
    EXPECT_EQ(*bubble.tailDeltaBottom, 0);
    EXPECT_EQ(*bubble.tailDeltaTop, 0);
    BubbleParamsBundle copy = bubble;
    BubbleParamsBundle copyOfCopy = copy;
    BubbleParamsBundle assigned;
    assigned = copyOfCopy;
    *copy.tailDeltaLeft = 7;
    *copyOfCopy.tailDeltaTop = 3;
    *assigned.tailDeltaBottom = 5;
    EXPECT_EQ(*bubble.tailDeltaLeft, 7);
    EXPECT_EQ(*bubble.tailDeltaTop, 3);
    EXPECT_EQ(*bubble.tailDeltaBottom, 5);
    EXPECT_EQ(*bubble.tailDeltaRight, 0);
}

TEST(BubbleParamsBundle, CellsLiveAsLongAsAnyCopy) {
    BubbleParamsBundle survivor;
    {
        BubbleParamsBundle original;
        createTailDeltaCells(original);
        *original.tailDeltaRight = 11;
        survivor = original;
    }
    EXPECT_EQ(*survivor.tailDeltaRight, 11);
    *survivor.tailDeltaRight = 12;
    EXPECT_EQ(*survivor.tailDeltaRight, 12);
}

TEST(BubbleParamsBundle, CopiesPerFrameDoNotAccumulateCells) {
    BubbleParamsBundle bubble;
    createTailDeltaCells(bubble);
    for (int frame = 0; frame < 100; ++frame) {
        BubbleParamsBundle perFrame = bubble;
        *perFrame.tailDeltaBottom = frame;
    }
    EXPECT_EQ(bubble.tailDeltaCells.use_count(), 1);
    EXPECT_EQ(*bubble.tailDeltaBottom, 99);
}

TEST(BubbleParamsBundle, EachFilledRecordHasItsOwnCells) {
    BubbleParamsBundle first;
    BubbleParamsBundle second;
    EXPECT_EQ(first.tailDeltaLeft, nullptr) << "no cells before they are created";
    createTailDeltaCells(first);
    createTailDeltaCells(second);
    *first.tailDeltaLeft = 4;
    EXPECT_EQ(*second.tailDeltaLeft, 0);
    EXPECT_NE(first.tailDeltaLeft, second.tailDeltaLeft);
    EXPECT_NE(first.tailDeltaLeft, first.tailDeltaRight);
}

TEST(BubbleParamsBundle, CopyCopiesEveryValue) {
    BubbleParamsBundle bubble;
    bubble.positionX = 120;
    bubble.bubbleBGColorA = 0.5;
    bubble.individualRounding = true;
    bubble.tailXScale = 1.25;
    bubble.projectSizeY = 1080;
    const BubbleParamsBundle copy = bubble;
    EXPECT_EQ(copy.positionX, 120);
    EXPECT_EQ(copy.bubbleBGColorA, 0.5);
    EXPECT_TRUE(copy.individualRounding);
    EXPECT_EQ(copy.tailXScale, 1.25);
    EXPECT_EQ(copy.projectSizeY, 1080);
    EXPECT_EQ(copy.cornerRadius, 0);
}

} // namespace
