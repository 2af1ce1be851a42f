#include "helper_test_support.h"
#include "textformattab.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

void select(QTextEdit& edit, int start, int end) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

TEST(CursorPosToPangoIndex, SelectionAsUtf8ByteRange) {
    testApplication();
    struct Case {
        const char* text;
        int start, end;
        std::uint32_t byteStart, byteEnd;
    } cases[] = {
        {"ab\ncd", 1, 4, 1, 4},             // across a paragraph break
        {"\xC3\xA9x", 0, 1, 0, 2},          // é is two bytes
        {"x\xF0\x9F\x98\x80y", 3, 3, 5, 5}, // after a surrogate pair, no selection
        {"\xC3\xA9\xC3\xA9", 2, 0, 0, 4},   // backward selection
        {"hello", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        QTextEdit edit;
        edit.setPlainText(QString::fromUtf8(c.text));
        select(edit, c.start, c.end);
        std::uint32_t start = 99, end = 99;
        cursorPosToPangoIndex(&edit, start, end);
        EXPECT_EQ(start, c.byteStart) << c.text;
        EXPECT_EQ(end, c.byteEnd) << c.text;
    }
}

// A formatting tab over a message box and an attribute list, counting textChanged.
class TextFormatTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApplication();
        text = textRecordFromJson(
            R"({"textMessage":"hello world","fontSize":24.0,"weight":5,"stretch":4,"fontFace":""})");
        text.fontFamily = std::max(0, familyIndex(text, "DejaVu Sans"));
        edit = std::make_unique<QTextEdit>();
        edit->setPlainText("hello world");
        list = pango_attr_list_new();
        tab = std::make_unique<TextFormatTab>(text, "/nonexistent/", &list, edit.get());
        QObject::connect(edit.get(), &QTextEdit::textChanged, [this]() { ++emissions; });
    }
    void TearDown() override {
        tab.reset();
        edit.reset();
        pango_attr_list_unref(list);
    }

    std::string listText() const {
        char* s = pango_attr_list_to_string(list);
        std::string result = s;
        g_free(s);
        return result;
    }
    void setList(const char* description) {
        pango_attr_list_unref(list);
        list = pango_attr_list_from_string(description);
        ASSERT_NE(list, nullptr);
    }
    int countOfType(PangoAttrType type) const {
        int count = 0;
        GSList* attributes = pango_attr_list_get_attributes(list);
        for (GSList* l = attributes; l; l = l->next) {
            PangoAttribute* a = static_cast<PangoAttribute*>(l->data);
            count += a->klass->type == type;
            pango_attribute_destroy(a);
        }
        g_slist_free(attributes);
        return count;
    }

    TextParamsBundle text;
    std::unique_ptr<QTextEdit> edit;
    PangoAttrList* list = nullptr;
    std::unique_ptr<TextFormatTab> tab;
    int emissions = 0;
};

TEST_F(TextFormatTabTest, ShiftBoxesProduceTruncatedPangoUnits) {
    struct Case {
        QDoubleSpinBox* box;
        double value;
        const char* expected;
    } cases[] = {
        {tab->letterSpacingSpinBox(), 1.5, "0 5 letter-spacing 1536"},
        {tab->lineHeightSpinBox(), 2.25, "0 5 absolute-line-height 2304"},
        {tab->baselineSpinBox(), 1.9, "0 5 rise 1024"},
        {tab->baselineSpinBox(), -2.75, "0 5 rise -2048"},
    };
    for (const Case& c : cases) {
        setList("");
        select(*edit, 0, 5);
        emissions = 0;
        c.box->setValue(c.value);
        EXPECT_EQ(listText(), c.expected);
        EXPECT_EQ(emissions, 1);
    }
    setList("");
    select(*edit, 0, 5);
    tab->baselineSpinBox()->setValue(-0.5);
    EXPECT_EQ(listText(), "0 5 rise 0");
}

TEST_F(TextFormatTabTest, EmptySelectionAddsNothingButReports) {
    select(*edit, 3, 3);
    emissions = 0;
    tab->weightBox()->setCurrentIndex(8);
    EXPECT_EQ(listText(), "");
    EXPECT_EQ(emissions, 1);
}

TEST_F(TextFormatTabTest, ItalicsNoneRemovesTheWholeAttribute) {
    setList("0 5 style italic\n6 11 weight bold");
    select(*edit, 4, 5); // last letter of "hello"
    tab->italicsBox()->setCurrentIndex(1);
    setList("0 5 style italic\n6 11 weight bold");
    emissions = 0;
    {
        const QSignalBlocker block(tab->italicsBox());
        tab->italicsBox()->setCurrentIndex(0);
    }
    tab->italicsSelected();
    EXPECT_EQ(listText(), "6 11 weight bold");
    EXPECT_EQ(emissions, 1);
}

TEST_F(TextFormatTabTest, SuperscriptTogglesBothAttributes) {
    select(*edit, 0, 5);
    emissions = 0;
    tab->superScriptButtonClicked();
    EXPECT_EQ(emissions, 2);
    EXPECT_EQ(countOfType(PANGO_ATTR_BASELINE_SHIFT), 1);
    EXPECT_EQ(countOfType(PANGO_ATTR_FONT_SCALE), 1);
    emissions = 0;
    tab->subscriptButtonClicked(); // any shift present: removes, adds nothing
    EXPECT_EQ(emissions, 1);
    EXPECT_EQ(listText(), "");
}

TEST_F(TextFormatTabTest, ClearSelectedTakesAttributesHoldingTheStart) {
    setList("0 5 weight bold\n5 11 style italic\n8 11 underline single");
    select(*edit, 5, 5);
    emissions = 0;
    tab->clearSelectedButtonClicked();
    EXPECT_EQ(listText(), "8 11 underline single");
    EXPECT_EQ(emissions, 1);

    setList("0 5 weight bold");
    select(*edit, 7, 9);
    tab->clearSelectedButtonClicked();
    EXPECT_EQ(listText(), "0 5 weight bold");
}

TEST_F(TextFormatTabTest, ReadBackUsesTheByteBeforeTheCursor) {
    setList("0 5 weight bold\n6 11 weight 450\n0 11 rise -3072\n0 11 letter-spacing 1536");
    select(*edit, 5, 5); // right after the bold word
    EXPECT_EQ(tab->weightBox()->currentText(), "Bold");
    EXPECT_EQ(tab->baselineSpinBox()->value(), -3);
    EXPECT_EQ(tab->letterSpacingSpinBox()->value(), 1);
    select(*edit, 8, 8);
    EXPECT_EQ(tab->weightBox()->currentText(), "Normal (Regular)");
    select(*edit, 3, 8); // half inside the bold attribute
    EXPECT_EQ(tab->weightBox()->currentIndex(), text.weight);
    select(*edit, 0, 0); // nothing qualifies at offset 0
    EXPECT_EQ(tab->weightBox()->currentIndex(), text.weight);
    EXPECT_EQ(tab->baselineSpinBox()->value(), 0);
}

TEST_F(TextFormatTabTest, ReadBackOfFontsAndGravity) {
    setList("0 11 gravity east");
    // A font attribute with an absolute size of 48.5 points.
    PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans Bold");
    pango_font_description_set_absolute_size(description, 48.5 * PANGO_SCALE);
    PangoAttribute* font = pango_attr_font_desc_new(description);
    pango_font_description_free(description);
    font->start_index = 0;
    font->end_index = 11;
    pango_attr_list_change(list, font);
    select(*edit, 2, 4);
    EXPECT_EQ(tab->sizeSlider()->value(), 48);
    EXPECT_EQ(tab->sizeBox()->value(), 48);
    EXPECT_EQ(tab->familyComboBox()->currentText(), "DejaVu Sans");
    EXPECT_EQ(tab->faceComboBox()->currentText(), "Bold");
    EXPECT_EQ(tab->gravityComboBox()->currentText(), "East");
    EXPECT_EQ(countOfType(PANGO_ATTR_FONT_DESC), 1) << "read-back changes nothing";
}

TEST_F(TextFormatTabTest, StrikethroughCheckAndUncheck) {
    select(*edit, 0, 5);
    tab->strikethroughBox()->setChecked(true);
    EXPECT_EQ(listText(), "0 5 strikethrough true");
    select(*edit, 5, 5);
    EXPECT_TRUE(tab->strikethroughBox()->isChecked());
    emissions = 0;
    tab->strikethroughBox()->setChecked(false);
    EXPECT_EQ(listText(), "");
    EXPECT_EQ(emissions, 1);
}

TEST_F(TextFormatTabTest, ColourAttributesWithAlpha) {
    select(*edit, 0, 5);
    emissions = 0;
    tab->fgColorChanged(QColor(255, 0, 0, 128));
    EXPECT_EQ(emissions, 2);
    EXPECT_EQ(listText(), "0 5 foreground #ffff00000000\n0 5 foreground-alpha 32896");
    QColor colour;
    bool found = false;
    tab->setQColorFromAttrList(PANGO_ATTR_FOREGROUND, colour, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(colour.red(), 255);
    tab->setQColorFromAttrList(PANGO_ATTR_FOREGROUND_ALPHA, colour, found);
    EXPECT_EQ(colour.alpha(), 129);
    emissions = 0;
    tab->ulColorChanged(QColor(0, 0, 255));
    EXPECT_EQ(emissions, 2);
    EXPECT_EQ(countOfType(PANGO_ATTR_UNDERLINE_COLOR), 1);
}

TEST_F(TextFormatTabTest, FaceChoiceAppliesTheFamilyAndSize) {
    select(*edit, 0, 5);
    tab->sizeBox()->setValue(30);
    const std::string result = listText();
    EXPECT_NE(result.find("0 5 font-desc \"DejaVu Sans"), std::string::npos) << result;
    EXPECT_NE(result.find("30px"), std::string::npos) << result;
}

} // namespace

namespace {

TEST_F(TextFormatTabTest, ComboSettersProduceTheirAttributes) {
    struct Case {
        QComboBox* combo;
        int index;
        void (TextFormatTab::*setter)();
        const char* expected;
    } cases[] = {
        {tab->weightBox(), 8, &TextFormatTab::boldSelected, "0 5 weight bold"},
        {tab->weightBox(), 0, &TextFormatTab::boldSelected, "0 5 weight thin"},
        {tab->stretchComboBox(), 2, &TextFormatTab::fontStretchSelected, "0 5 stretch condensed"},
        {tab->gravityComboBox(), 1, &TextFormatTab::fontGravitySelected, "0 5 gravity east"},
        {tab->underlineBox(), 2, &TextFormatTab::underlineSelected, "0 5 underline double"},
        {tab->underlineBox(), 0, &TextFormatTab::underlineSelected, "0 5 underline none"},
        {tab->italicsBox(), 2, &TextFormatTab::italicsSelected, "0 5 style oblique"},
    };
    for (const Case& c : cases) {
        setList("");
        select(*edit, 0, 5);
        {
            const QSignalBlocker block(c.combo);
            c.combo->setCurrentIndex(c.index);
        }
        emissions = 0;
        (tab.get()->*c.setter)();
        EXPECT_EQ(listText(), c.expected);
        EXPECT_EQ(emissions, 1);
    }
}

} // namespace

namespace {

// Runs the action on the modal dialog that the next call opens.
template <typename Dialog> void onNextDialog(std::function<void(Dialog*)> action) {
    QTimer* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        if (Dialog* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

TEST_F(TextFormatTabTest, ClearAllAsksFirst) {
    setList("0 5 weight bold");
    emissions = 0;
    onNextDialog<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->text(), "Are you sure you want to clear all formatting??");
        box->button(QMessageBox::No)->click();
    });
    tab->clearAllButtonClicked();
    EXPECT_EQ(listText(), "0 5 weight bold");
    EXPECT_EQ(emissions, 0);

    onNextDialog<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    tab->clearAllButtonClicked();
    EXPECT_EQ(listText(), "");
    EXPECT_EQ(emissions, 1);
}

TEST_F(TextFormatTabTest, CancelledTextColourDialogRemovesWhatItAdded) {
    select(*edit, 0, 5);
    onNextDialog<QColorDialog>([this](QColorDialog* dialog) {
        EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
        dialog->setCurrentColor(QColor(0, 255, 0, 200));
        EXPECT_EQ(countOfType(PANGO_ATTR_FOREGROUND), 1) << "the preview follows the dialog";
        dialog->reject();
    });
    emissions = 0;
    tab->selectFGColorPressed();
    EXPECT_EQ(listText(), "");
    // Two per colour the dialog reported, one for the removal.
    EXPECT_GE(emissions, 3);
    EXPECT_EQ(emissions % 2, 1);
}

TEST_F(TextFormatTabTest, AcceptedTextColourDialogKeepsTheLastColour) {
    select(*edit, 0, 5);
    onNextDialog<QColorDialog>([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(0, 255, 0, 255));
        dialog->accept();
    });
    tab->selectBGColorPressed();
    EXPECT_EQ(listText(), "0 5 background #0000ffff0000\n0 5 background-alpha 65535");
}

TEST_F(TextFormatTabTest, CancelledLineColourDialogLeavesBlack) {
    select(*edit, 0, 5);
    onNextDialog<QColorDialog>([](QColorDialog* dialog) {
        EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
        dialog->setCurrentColor(QColor(255, 0, 0));
        dialog->reject();
    });
    tab->strikethoughColorPressed();
    EXPECT_EQ(listText(), "0 5 strikethrough-color #000000000000");
}

} // namespace

namespace {

TEST_F(TextFormatTabTest, NewFamilyAppliesItsFirstFaceAndTheSize) {
    const int mono = familyIndex(text, "DejaVu Sans Mono");
    ASSERT_GE(mono, 0);
    select(*edit, 0, 5);
    tab->familyComboBox()->setCurrentIndex(mono);
    EXPECT_GT(tab->faceComboBox()->count(), 0);
    const std::string result = listText();
    EXPECT_EQ(result.rfind("0 5 font-desc \"DejaVu Sans Mono", 0), 0u) << result;
    EXPECT_NE(result.find("24px"), std::string::npos) << result;
    EXPECT_EQ(countOfType(PANGO_ATTR_FONT_DESC), 1);
}

TEST_F(TextFormatTabTest, NewSizeKeepsTheFirstFontUnderTheSelection) {
    setList("0 4 font-desc \"DejaVu Serif Bold 12px\"");
    select(*edit, 2, 10); // starts inside the serif run, which ends at byte 4
    tab->sizeBox()->setValue(50);
    const std::string result = listText();
    EXPECT_NE(result.find("2 10 font-desc \"DejaVu Serif Bold 50px\""), std::string::npos)
        << result;
    EXPECT_EQ(tab->sizeSlider()->value(), 50);
}

} // namespace
