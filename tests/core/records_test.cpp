#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"

#include <gtest/gtest.h>

TEST(TextParamsBundle, DefaultLeavesStringsEmptyAndNoPreColorPass) {
    TextParamsBundle text;
    EXPECT_TRUE(text.textMessage.empty());
    EXPECT_TRUE(text.attrList.empty());
    EXPECT_TRUE(text.fontFace.empty());
    EXPECT_TRUE(text.mistakeCharset.empty());
    EXPECT_TRUE(text.emojiFont.empty());
    EXPECT_FALSE(text.preColorPass);
}

TEST(BubbleParamsBundle, CopiesShareTailDeltaCells) {
    BubbleParamsBundle bubble{};
    createTailDeltaCells(bubble);
    BubbleParamsBundle copy = bubble;
    *copy.tailDeltaLeft = 7;
    *copy.tailDeltaTop = 3;
    EXPECT_EQ(*bubble.tailDeltaLeft, 7);
    EXPECT_EQ(*bubble.tailDeltaTop, 3);
    EXPECT_EQ(*bubble.tailDeltaRight, 0);
}
