#include "emoji-font-tab.h"
#include "emoji-tab.h"
#include "flowlayout.h"
#include "helper_test_support.h"
#include "smswindow.h"
#include "textformattab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace {

const char* const kBubbleJson =
    R"({"bubbleBGColorR":0.2,"bubbleBGColorG":0.4,"bubbleBGColorB":0.8,"bubbleBGColorA":1.0,)"
    R"("bubbleShape":0,"bubbleSizing":0,"bubbleExpansion":10,"cornerRadius":12,"borderWidth":0,)"
    R"("projectSizeX":1920,"projectSizeY":1080})";
const char* const kTextJson =
    R"({"textMessage":"hello world","attrList":"0 5 weight bold","fontSize":32.0,"weight":5,)"
    R"("stretch":4,"textColorR":1.0,"textColorG":1.0,"textColorB":1.0,"textColorA":1.0,)"
    R"("emojiFont":"Noto Color Emoji"})";

std::vector<Json::Value> resultLines(const std::string& output) {
    std::vector<Json::Value> lines;
    std::istringstream stream(output);
    std::string line;
    while (std::getline(stream, line)) {
        Json::Value value;
        EXPECT_TRUE(Json::Reader().parse(line, value)) << line;
        lines.push_back(value);
    }
    return lines;
}

class SmsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApplication();
        makeWindow("0 5 weight bold");
    }

    void makeWindow(const char* attrList) {
        BubbleParamsBundle bubble;
        deserializeBubbleParamsBundle(bubble, kBubbleJson, false);
        TextParamsBundle text = textRecordFromJson(kTextJson);
        text.fontFamily = std::max(0, familyIndex(text, "DejaVu Sans"));
        text.attrList = attrList;
        window = std::make_unique<SmsWindow>();
        window->createTextMessageWindow(text, bubble, PARVELIN_BUNDLE, "some.host");
    }

    std::string attrText() const {
        char* s = pango_attr_list_to_string(window->attrList());
        std::string result = s;
        g_free(s);
        return result;
    }

    // Runs the event loop until the preview asked for has been drawn.
    void settlePreview() {
        for (int i = 0; i < 100 && window->previewPending(); ++i)
            QCoreApplication::processEvents();
        ASSERT_FALSE(window->previewPending());
    }

    std::unique_ptr<SmsWindow> window;
};

TEST_F(SmsWindowTest, BuildsTheEditorWithAPreview) {
    EXPECT_EQ(window->windowTitle(), "Edit Text");
    EXPECT_EQ(window->messageBox()->toPlainText(), "hello world");
    EXPECT_EQ(attrText(), "0 5 weight bold");
    ASSERT_NE(window->previewArea(), nullptr);
    settlePreview();
    EXPECT_FALSE(window->previewArea()->pixmap().isNull());
    EXPECT_LE(window->previewArea()->pixmap().width(), window->previewArea()->width());
    ASSERT_EQ(window->emojiTabWidget()->count(), 11);
    EXPECT_EQ(window->emojiTabWidget()->tabText(10), "Settings");
    EXPECT_NE(window->emojiTabWidget()->widget(0)->layout(), nullptr) << "search page loads";
    EXPECT_EQ(window->emojiTabWidget()->widget(9)->layout(), nullptr) << "flags page waits";
}

TEST_F(SmsWindowTest, PreviewIsDrawnOncePerChange) {
    settlePreview();
    EXPECT_EQ(window->previewBuildCount(), 1) << "start-up";
    const struct {
        const char* change;
        std::function<void(SmsWindow&)> make;
    } changes[] = {
        {"typing one character", [](SmsWindow& w) { w.messageBox()->insertPlainText("x"); }},
        {"a live bundle pair",
         [](SmsWindow& w) {
             w.setBubbleBundleFromJSON(R"({"bubbleBGColorA":0.5})");
             w.setTextBundleFromJSON(R"({"fontSize":20.0})", PARVELIN_BUNDLE);
         }},
        {"a new label size", [](SmsWindow& w) { w.resize(w.width() + 40, w.height() + 30); }},
    };
    CoutCapture capture;
    for (const auto& c : changes) {
        const int before = window->previewBuildCount();
        c.make(*window);
        settlePreview();
        EXPECT_EQ(window->previewBuildCount(), before + 1) << c.change;
    }
}

TEST_F(SmsWindowTest, TypingWritesTwoIdenticalLinesAndMovesFormatting) {
    makeWindow("6 11 weight bold");
    CoutCapture capture;
    QTextCursor cursor = window->messageBox()->textCursor();
    cursor.setPosition(0);
    cursor.insertText(QString::fromUtf8("\xC3\xA9"));
    const std::vector<Json::Value> lines = resultLines(capture.text());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0]["msg"].asString(), "\xC3\xA9hello world");
    EXPECT_EQ(lines[0]["attrList"].asString(), "8 13 weight bold");
    EXPECT_EQ(lines[0]["emojiFont"].asString(), "Noto Color Emoji");
}

TEST_F(SmsWindowTest, DeletingShrinksOrRemovesRanges) {
    CoutCapture capture;
    QTextCursor cursor = window->messageBox()->textCursor();
    cursor.setPosition(3);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_EQ(attrText(), "0 3 weight bold");
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Pango keeps the attribute with an empty range, which formats nothing.
    const std::string rest = attrText();
    EXPECT_TRUE(rest.empty() || rest == "0 0 weight bold") << rest;
}

TEST_F(SmsWindowTest, LiveBundlesNeverReplaceTheEditedText) {
    CoutCapture capture;
    window->setTextBundleFromJSON(R"({"textMessage":"other","attrList":"","fontSize":20.0,)"
                                  R"("emojiFont":"DejaVu Sans"})",
                                  PARVELIN_BUNDLE);
    window->setBubbleBundleFromJSON("not json");
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(window->messageBox()->toPlainText(), "hello world");
    EXPECT_EQ(window->currentTextBundle().textMessage, "hello world");
    EXPECT_EQ(window->currentTextBundle().attrList, "0 5 weight bold");
    EXPECT_EQ(window->currentTextBundle().emojiFont, "DejaVu Sans");
    EXPECT_DOUBLE_EQ(window->currentTextBundle().fontSize, 20.0);
    EXPECT_DOUBLE_EQ(window->currentBubbleBundle().bubbleBGColorB, 0.8);

    window->messageBox()->insertPlainText("!");
    const std::vector<Json::Value> lines = resultLines(capture.text());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["msg"].asString(), "!hello world");
}

TEST_F(SmsWindowTest, PreviewControlsRedrawThePreviewAndCtrlSClosesWritingNothing) {
    CoutCapture capture;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QLabel* preview = window->previewArea();
    QPushButton* refresh = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == QString::fromUtf8("\xF0\x9F\x94\x81"))
            refresh = button;
    }
    ASSERT_NE(refresh, nullptr);
    // The bubble's colour: the most common one in the preview, the text being thin.
    auto bubblePixel = [](const QLabel& label) {
        const QImage image = label.pixmap().toImage();
        std::map<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; });
        return QColor::fromRgba(most->first);
    };
    const QColor linearBubble = bubblePixel(*preview);
    EXPECT_EQ(linearBubble, QColor(51, 102, 204)) << "linear 0.2, 0.4, 0.8 shown as they are";
    const QSize smallSize = preview->pixmap().size();

    const struct {
        const char* name;
        std::function<void()> action;
        std::function<void()> check;
    } controls[] = {
        {"colour space", [&] { window->colorspaceComboBox()->setCurrentIndex(1); },
         [&] {
             const QColor c = bubblePixel(*preview);
             EXPECT_NEAR(c.red(), 124, 2);
             EXPECT_NEAR(c.green(), 170, 2);
             EXPECT_NEAR(c.blue(), 231, 2);
         }},
        {"refresh button", [&] { refresh->click(); }, [] {}},
        {"resize", [&] { window->resize(window->width() + 300, window->height() + 200); },
         [&] { EXPECT_GT(preview->pixmap().width(), smallSize.width()); }},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        preview->clear();
        control.action();
        for (int i = 0; i < 20 && preview->pixmap().isNull(); ++i)
            QCoreApplication::processEvents();
        ASSERT_FALSE(preview->pixmap().isNull()) << "the preview is drawn again";
        control.check();
    }

    EXPECT_TRUE(typeCtrlSAndWaitForClose(*window));
    EXPECT_EQ(capture.text(), "");
}

TEST_F(SmsWindowTest, EmojiPagesLoadOnceAndInsertAtTheCursor) {
    QTabWidget* tabs = window->emojiTabWidget();
    tabs->setCurrentIndex(9);
    EmojiTab* flags = static_cast<EmojiTab*>(tabs->widget(9));
    ASSERT_NE(flags->layout(), nullptr);
    const QList<QPushButton*> buttons = flags->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 275);
    EXPECT_EQ(buttons.front()->toolTip(), "chequered flag");
    EXPECT_EQ(buttons.back()->toolTip(), "flag: Wales");
    QLayout* built = flags->layout();
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(9);
    EXPECT_EQ(flags->layout(), built);
    EXPECT_EQ(flags->findChildren<QPushButton*>().size(), 275);

    CoutCapture capture;
    QTextCursor cursor = window->messageBox()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    window->messageBox()->setTextCursor(cursor);
    buttons.front()->click();
    EXPECT_EQ(window->messageBox()->toPlainText(),
              QString::fromUtf8("\xF0\x9F\x8F\x81 world")); // chequered flag replaces "hello"
    EXPECT_FALSE(resultLines(capture.text()).empty());
}

TEST_F(SmsWindowTest, SearchPageFiltersByName) {
    EmojiTab* search = static_cast<EmojiTab*>(window->emojiTabWidget()->widget(0));
    ASSERT_NE(search->searchField(), nullptr);
    EXPECT_EQ(search->searchResults()->count(), 25);
    const struct {
        const char* text;
        int buttons;
    } cases[] = {{"a", 500},      {"face", 153}, {"Japanese", 25},
                 {"japanese", 0}, {"zzzq", 0},   {"", 500}};
    for (const auto& c : cases) {
        search->searchField()->setText(c.text);
        EXPECT_EQ(search->searchResults()->count(), c.buttons) << c.text;
    }
    search->searchField()->setText("cat face");
    ASSERT_GT(search->searchResults()->count(), 0);
    EXPECT_EQ(search->searchResults()->count(), search->findChildren<QPushButton*>().size());
}

TEST_F(SmsWindowTest, EmojiFontSettingsPage) {
    EmojiFontTab* settings = static_cast<EmojiFontTab*>(window->emojiTabWidget()->widget(10));
    EXPECT_TRUE(settings->filterBox()->isChecked());
    EXPECT_EQ(settings->fontComboBox()->currentText(), "Noto Color Emoji");
    const int filtered = settings->fontComboBox()->count();

    CoutCapture capture;
    settings->filterBox()->setChecked(false);
    EXPECT_GT(settings->fontComboBox()->count(), filtered);
    EXPECT_EQ(settings->fontComboBox()->currentText(), "Noto Color Emoji");
    settings->filterBox()->setChecked(true);
    EXPECT_EQ(settings->fontComboBox()->count(), filtered);
    EXPECT_EQ(capture.text(), "");

    settings->filterBox()->setChecked(false);
    const int dejaVu = settings->fontComboBox()->findText("DejaVu Sans");
    ASSERT_GE(dejaVu, 0);
    settings->fontComboBox()->setCurrentIndex(dejaVu);
    EXPECT_EQ(window->currentTextBundle().emojiFont, "DejaVu Sans");
    const std::vector<Json::Value> lines = resultLines(capture.text());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["emojiFont"].asString(), "DejaVu Sans");
}

TEST(EmojiFontTab, ConfigurationListsThatAreNotStringArrays) {
    testApplication();
    TextParamsBundle text = textRecordFromJson(R"({"emojiFont":"Nothing Here"})");
    QTextEdit edit;
    Json::Value odd(Json::objectValue);
    odd["a"] = "Noto Color Emoji";
    EmojiFontTab fromObject(&text, &edit, odd);
    EXPECT_EQ(fromObject.fontComboBox()->count(), 0);

    Json::Value mixed(Json::arrayValue);
    mixed.append(Json::Value(Json::arrayValue));
    mixed.append("Noto Color Emoji");
    EmojiFontTab fromMixed(&text, &edit, mixed);
    EXPECT_EQ(fromMixed.fontComboBox()->count(), 1);
    EXPECT_EQ(text.emojiFont, "Nothing Here");

    EmojiFontTab fromNull(&text, &edit, Json::Value());
    EXPECT_EQ(fromNull.fontComboBox()->count(), 0);
}

} // namespace

namespace {

TEST(SmsWindowWithoutPreview, HostWithoutPreviewStillWritesResults) {
    testApplication();
    namespace fs = std::filesystem;
    const fs::path bundle = fs::path(::testing::TempDir()) / "helper_no_preview_bundle";
    fs::create_directories(bundle / "Contents/Resources/json");
    std::ofstream(bundle / "Contents/Resources/json/config.json")
        << R"({"hosts":{"all":{"enabledAdvancedTextPreviewWin32":true},)"
           R"("quiet.host":{"enabledAdvancedTextPreviewWin32":false}}})";
    BubbleParamsBundle bubble;
    deserializeBubbleParamsBundle(bubble, kBubbleJson, false);
    const TextParamsBundle text = textRecordFromJson(kTextJson);

    SmsWindow window;
    window.createTextMessageWindow(text, bubble, bundle.string(), "quiet.host");
    EXPECT_EQ(window.previewArea(), nullptr);
    EXPECT_EQ(window.minimumHeight(), 50);
    CoutCapture capture;
    window.messageBox()->insertPlainText("x");
    const std::vector<Json::Value> lines = resultLines(capture.text());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["msg"].asString(), "xhello world");

    SmsWindow withPreview;
    withPreview.createTextMessageWindow(text, bubble, bundle.string(), "other.host");
    EXPECT_NE(withPreview.previewArea(), nullptr);
    EXPECT_EQ(withPreview.minimumHeight(), 350);
    fs::remove_all(bundle);
}

} // namespace

namespace {

// The formatting tab: the first page of the tab widget that is not the emoji picker.
TextFormatTab* formatTab(const SmsWindow& window) {
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>())
        if (tabs != window.emojiTabWidget())
            return dynamic_cast<TextFormatTab*>(tabs->widget(0));
    return nullptr;
}

TEST_F(SmsWindowTest, FontWithoutFamilyReadsBackAsNotCovering) {
    makeWindow("0 5 font-desc \"Bold 30px\"");
    TextFormatTab* tab = formatTab(*window);
    ASSERT_NE(tab, nullptr);
    QTextCursor cursor = window->messageBox()->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    window->messageBox()->setTextCursor(cursor);
    EXPECT_EQ(tab->familyComboBox()->currentIndex(), -1);
    EXPECT_EQ(tab->faceComboBox()->count(), 0);
    EXPECT_EQ(tab->sizeBox()->value(), 32.0);
    EXPECT_EQ(attrText(), "0 5 font-desc \"Bold 30px\"");
}

TEST_F(SmsWindowTest, UnreadableAttributeListStartsEmpty) {
    makeWindow("this is no attribute list");
    ASSERT_NE(window->attrList(), nullptr);
    EXPECT_EQ(attrText(), "");
    CoutCapture capture;
    window->messageBox()->insertPlainText("x");
    EXPECT_FALSE(capture.text().empty());
}

// An overline of none means no overline: the editor leaves it out of its list, so neither its
// preview nor the lines it writes hand it to Pango.
TEST_F(SmsWindowTest, OverlineNoneIsLeftOutOfTheEditedList) {
    makeWindow("0 1 overline none\n0 5 weight bold\n6 11 overline none");
    EXPECT_EQ(attrText(), "0 5 weight bold");
    settlePreview();
    EXPECT_FALSE(window->previewArea()->pixmap().isNull());
    CoutCapture capture;
    QTextCursor cursor = window->messageBox()->textCursor();
    cursor.setPosition(3);
    cursor.insertText("x");
    settlePreview();
    const std::vector<Json::Value> lines = resultLines(capture.text());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["attrList"].asString(), "0 6 weight bold");
}

} // namespace
