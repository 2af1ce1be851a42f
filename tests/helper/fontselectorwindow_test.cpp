#include "fontselectorwindow.h"
#include "helper_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

namespace {

class FontSelectorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApplication();
        text = textRecordFromJson(R"({"fontFace":"Bold","weight":5,"italics":0,"stretch":4})");
        dejaVu = familyIndex(text, "DejaVu Sans");
        ASSERT_GE(dejaVu, 0);
        text.fontFamily = dejaVu;
    }

    // The JSON result written by Save and Exit (typed as Ctrl+S), or null when nothing was
    // written.
    Json::Value saveAndExit(FontSelectorWindow& window) {
        CoutCapture capture;
        EXPECT_TRUE(typeCtrlSAndWaitForClose(window));
        const std::string output = capture.text();
        if (output.empty())
            return Json::Value();
        EXPECT_EQ(output.back(), '\n');
        Json::Value result;
        EXPECT_TRUE(Json::Reader().parse(output, result)) << output;
        return result;
    }

    TextParamsBundle text;
    int dejaVu = -1;
};

TEST_F(FontSelectorWindowTest, OpensOnTheRecordsFamilyAndFace) {
    FontSelectorWindow window;
    window.createFontSelectorWindow(text);
    EXPECT_EQ(window.windowTitle(), "Select Font and Font Face");
    EXPECT_EQ(window.familyComboBox()->currentIndex(), dejaVu);
    EXPECT_EQ(window.faceComboBox()->currentText(), "Bold");
    EXPECT_FALSE(window.previewArea()->pixmap().isNull());

    const Json::Value result = saveAndExit(window);
    EXPECT_EQ(result["fontFamily"].asInt(), dejaVu);
    EXPECT_EQ(result["fontFace"].asString(), "Bold");
    EXPECT_EQ(result["weight"].asInt(), 8);
    EXPECT_EQ(result["italics"].asInt(), 0);
    EXPECT_EQ(result["stretch"].asInt(), 4);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(FontSelectorWindowTest, UnknownFaceOpensWithNoFaceSelected) {
    for (const char* face : {"", "bold", "No Such Face"}) {
        text.fontFace = face;
        FontSelectorWindow window;
        window.createFontSelectorWindow(text);
        EXPECT_EQ(window.faceComboBox()->currentIndex(), -1) << face;
        EXPECT_FALSE(window.previewArea()->pixmap().isNull());
        window.close();
    }
}

TEST_F(FontSelectorWindowTest, AnotherFamilyStartsWithoutFace) {
    FontSelectorWindow window;
    window.createFontSelectorWindow(text);
    const int other = dejaVu == 0 ? 1 : 0;
    ASSERT_LT(other, text.fontFamilyCount);
    window.familyComboBox()->setCurrentIndex(other);
    EXPECT_EQ(window.faceComboBox()->currentIndex(), -1);
    EXPECT_GT(window.faceComboBox()->count(), 0);
    EXPECT_EQ(window.faceComboBox()->currentText(), "");

    const Json::Value result = saveAndExit(window);
    EXPECT_EQ(result["fontFamily"].asInt(), other);
    EXPECT_EQ(result["fontFace"].asString(), "");
    EXPECT_EQ(result["weight"].asInt(), 5);
    EXPECT_EQ(result["italics"].asInt(), 0);
    EXPECT_EQ(result["stretch"].asInt(), 4);
}

TEST_F(FontSelectorWindowTest, TypedFaceIsWrittenAsTyped) {
    FontSelectorWindow window;
    window.createFontSelectorWindow(text);
    window.faceComboBox()->setEditText("bold oblique");
    const Json::Value result = saveAndExit(window);
    EXPECT_EQ(result["fontFace"].asString(), "bold oblique");
    EXPECT_EQ(result["weight"].asInt(), 5);
}

TEST_F(FontSelectorWindowTest, NoFamilySelectedWritesNothing) {
    text.fontFamily = text.fontFamilyCount + 3;
    FontSelectorWindow window;
    window.createFontSelectorWindow(text);
    EXPECT_EQ(window.familyComboBox()->currentIndex(), -1);
    EXPECT_EQ(window.faceComboBox()->count(), 0);
    EXPECT_EQ(window.previewArea()->text(), "Preview of font will be displayed here");
    EXPECT_TRUE(saveAndExit(window).isNull());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(FontSelectorWindowTest, TypedFamilyNeverBecomesAnEntry) {
    FontSelectorWindow window;
    window.createFontSelectorWindow(text);
    const int count = window.familyComboBox()->count();
    window.familyComboBox()->setEditText("No Such Family");
    emit window.familyComboBox()->lineEdit()->returnPressed();
    EXPECT_EQ(window.familyComboBox()->count(), count);
    EXPECT_LT(window.familyComboBox()->currentIndex(), text.fontFamilyCount);
}

} // namespace

namespace {

TEST_F(FontSelectorWindowTest, ResizingRedrawsThePreviewAtTheLabelSize) {
    FontSelectorWindow window;
    window.createFontSelectorWindow(text);
    window.resize(900, 500);
    QCoreApplication::processEvents();
    const QLabel* label = window.previewArea();
    EXPECT_EQ(label->pixmap().size(), label->size());
    window.close();
}

} // namespace
