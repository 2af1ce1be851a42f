#include "helper_test_support.h"
#include "preview-generator.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// A fixed-size opaque grey bubble without text.
BubbleParamsBundle greyBubble(int width, int height, double grey) {
    BubbleParamsBundle bubble;
    createTailDeltaCells(bubble);
    bubble.bubbleSizing = 1;
    bubble.bubbleSizeX = width;
    bubble.bubbleSizeY = height;
    bubble.bubbleBGColorR = bubble.bubbleBGColorG = bubble.bubbleBGColorB = grey;
    bubble.bubbleBGColorA = 1.0;
    return bubble;
}

TextParamsBundle hiddenText() {
    TextParamsBundle text = textRecordFromJson(R"({"textMessage":"hi","fontSize":20.0})");
    text.disableText = true;
    return text;
}

TEST(PreviewGenerator, FitsTheLabelWithoutEnlarging) {
    testApplication();
    const struct {
        int w, h;
        QSize expected;
    } cases[] = {
        {800, 200, QSize(400, 100)}, {300, 200, QSize(300, 200)}, {400, 600, QSize(200, 300)}};
    for (const auto& c : cases) {
        const QPixmap pixmap = PreviewGenerator().generateTextPreview(
            hiddenText(), greyBubble(c.w, c.h, 0.5), "hi", 400, 300, 0);
        EXPECT_EQ(pixmap.size(), c.expected) << c.w << "x" << c.h;
    }
}

TEST(PreviewGenerator, NothingToDrawGivesANullPixmap) {
    testApplication();
    BubbleParamsBundle bubble = greyBubble(100, 50, 0.5);
    bubble.disableBubble = true;
    EXPECT_TRUE(
        PreviewGenerator().generateTextPreview(hiddenText(), bubble, "hi", 400, 300, 0).isNull());
}

TEST(PreviewGenerator, SrgbIndexEncodesTheLinearValues) {
    testApplication();
    auto centreRed = [](int colourSpace) {
        const QImage image = PreviewGenerator()
                                 .generateTextPreview(hiddenText(), greyBubble(100, 60, 0.2), "hi",
                                                      400, 300, colourSpace)
                                 .toImage();
        return image.pixelColor(50, 30).red();
    };
    EXPECT_NEAR(centreRed(0), 51, 2);  // 0.2 shown as it is
    EXPECT_NEAR(centreRed(1), 124, 3); // 0.2 linear is 0.484 in sRGB
}

TEST(PreviewGenerator, FontSampleIsAlways32PixelsOnWhite) {
    testApplication();
    auto sample = [](double size) {
        PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans");
        pango_font_description_set_size(description, static_cast<int>(size * PANGO_SCALE));
        const QImage image =
            PreviewGenerator()
                .generateFontPreview(description, "Lorem ipsum dolor sit amet", 300, 120)
                .toImage();
        EXPECT_EQ(pango_font_description_get_size(description), 32 * PANGO_SCALE);
        EXPECT_TRUE(pango_font_description_get_size_is_absolute(description));
        pango_font_description_free(description);
        return image;
    };
    const QImage small = sample(8);
    const QImage large = sample(72);
    ASSERT_EQ(small.size(), QSize(300, 120));
    EXPECT_EQ(small.convertToFormat(QImage::Format_ARGB32),
              large.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(small.pixelColor(0, 0), QColor(Qt::white));
    bool anyDark = false;
    for (int y = 10; y < 60 && !anyDark; ++y)
        for (int x = 10; x < 300 && !anyDark; ++x)
            anyDark = small.pixelColor(x, y).red() < 64;
    EXPECT_TRUE(anyDark);
    // The text wraps at the surface width: the second line has ink too.
    bool secondLine = false;
    for (int y = 60; y < 110 && !secondLine; ++y)
        for (int x = 10; x < 300 && !secondLine; ++x)
            secondLine = small.pixelColor(x, y).red() < 64;
    EXPECT_TRUE(secondLine);
}

} // namespace

namespace {

TEST(PreviewGenerator, TextLayerAloneAndOverTheBubble) {
    testApplication();
    TextParamsBundle text = textRecordFromJson(
        R"({"textMessage":"HH","fontSize":40.0,"weight":5,"stretch":4,"textColorR":1.0,)"
        R"("textColorG":1.0,"textColorB":1.0,"textColorA":1.0})");
    text.fontFamily = std::max(0, familyIndex(text, "DejaVu Sans"));
    auto countInk = [](const QImage& image, bool wantTransparentRest) {
        int ink = 0, transparent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                ink += c.alpha() > 200 && c.red() > 200;
                transparent += c.alpha() == 0;
            }
        return wantTransparentRest ? transparent : ink;
    };

    BubbleParamsBundle bubble = greyBubble(200, 100, 0.1);
    bubble.disableBubble = true;
    const QImage alone =
        PreviewGenerator().generateTextPreview(text, bubble, "HH", 400, 300, 0).toImage();
    ASSERT_EQ(alone.size(), QSize(200, 100));
    EXPECT_GT(countInk(alone, false), 50);
    EXPECT_GT(countInk(alone, true), 200 * 100 / 2) << "transparent around the text";

    bubble.disableBubble = false;
    const QImage both =
        PreviewGenerator().generateTextPreview(text, bubble, "HH", 400, 300, 0).toImage();
    EXPECT_GT(countInk(both, false), 50);
    EXPECT_EQ(countInk(both, true), 0) << "the opaque bubble is under everything";
}

} // namespace

namespace {

TEST(PreviewGenerator, BottomTailIsDrawnAtTheBottomOfThePreview) {
    testApplication();
    TextParamsBundle text = hiddenText();
    text.fontFamily = std::max(0, familyIndex(text, "DejaVu Sans"));
    BubbleParamsBundle bubble = greyBubble(0, 0, 0.5);
    bubble.bubbleSizing = 0;
    bubble.leftExpansion = bubble.rightExpansion = 40;
    bubble.topExpansion = bubble.bottomExpansion = 20;
    bubble.enableTail = true;
    bubble.tailStyle = 0;
    bubble.tailSide = 0;
    bubble.tailXScale = bubble.tailYScale = 1.0;
    const QImage image =
        PreviewGenerator().generateTextPreview(text, bubble, "hi", 400, 300, 0).toImage();
    ASSERT_GT(image.height(), 20);
    // Columns with ink in a row of the image, top row first.
    auto inkColumns = [&image](int y) {
        int first = image.width(), last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
        return std::make_pair(first, last);
    };
    // The rectangle spans the top row; only the tail's tip reaches the bottom row, at the left.
    const auto top = inkColumns(1);
    const auto bottom = inkColumns(image.height() - 2);
    EXPECT_LT(top.first, image.width() / 4);
    EXPECT_GT(top.second, image.width() * 3 / 4);
    ASSERT_GE(bottom.second, 0);
    EXPECT_LT(bottom.second, image.width() / 4);
}

} // namespace
