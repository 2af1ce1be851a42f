#pragma once

#include "TextParamsBundle.h"

#include <QColor>
#include <QMetaObject>
#include <QWidget>
#include <pango/pango.h>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSlider;
class QTextEdit;
class QVBoxLayout;

// The selection of the text box as a UTF-8 byte range of its plain text (start inclusive, end
// exclusive); without a selection both are the cursor's byte offset.
void cursorPosToPangoIndex(QTextEdit* textEdit, std::uint32_t& start, std::uint32_t& end);

// Filters for pango_attr_list_filter; true moves the attribute into the new list.
gboolean _attrFilter(PangoAttribute* attribute, gpointer data);
gboolean _indexFilter(PangoAttribute* attribute, gpointer data);

// The "Advanced Text Formatting" page: edits the attributes of the selected range in the
// editor's Pango attribute list, reached through the address of the window's list pointer.
// Every change is reported by emitting the text box's textChanged.
class TextFormatTab : public QWidget {
public:
    TextFormatTab(TextParamsBundle textBundle, std::string imagesPath, PangoAttrList** attrList,
                  QTextEdit* textEdit);
    ~TextFormatTab() override;

    // The attributes of the type under the selection, borrowed from the list; coversSelection
    // tells whether the last qualifying one holds the whole selection.
    std::vector<PangoAttribute*> getAttrsBetweenCursor(PangoAttrType type, bool& coversSelection);

    void cursorPosChanged();
    void refreshFontFaces(bool apply);
    void fontFamilySelected();

    // Editing.
    void updateAttributes(PangoAttribute* attribute);
    void removeAttribute(PangoAttribute* attribute);
    void fontFaceSelected();
    void fontSizeChanged();
    void fontStretchSelected();
    void fontGravitySelected();
    void boldSelected();
    void italicsSelected();
    void underlineSelected();
    void strikethroughSelected();
    void overlineSelected();
    void letterSpacingBoxChanged();
    void lineHeightBoxChanged();
    void baselineBoxChanged();
    void superScriptButtonClicked();
    void subscriptButtonClicked();
    void clearSelectedButtonClicked();
    void clearAllButtonClicked();

    // Colours.
    void setQColorFromAttrList(PangoAttrType type, QColor& colour, bool& found);
    void setAttrListFromQColor(QColor colour, PangoAttrType type);
    void ulColorChanged(QColor colour);
    void stColorChanged(QColor colour);
    void overlineColorChanged(QColor colour);
    void fgColorChanged(QColor colour);
    void bgColorChanged(QColor colour);
    void underlineColorPressed();
    void strikethoughColorPressed();
    void overlineColorPressed();
    void selectFGColorPressed();
    void selectBGColorPressed();

    // For tests.
    QComboBox* familyComboBox() const { return fontFamilyComboBox; }
    QComboBox* faceComboBox() const { return fontFaceComboBox; }
    QComboBox* stretchComboBox() const { return fontStretchComboBox; }
    QComboBox* gravityComboBox() const { return fontGravityComboBox; }
    QComboBox* weightBox() const { return weightComboBox; }
    QComboBox* italicsBox() const { return italicsComboBox; }
    QComboBox* underlineBox() const { return underlineComboBox; }
    QCheckBox* strikethroughBox() const { return strikethroughCheckbox; }
    QCheckBox* overlineBox() const { return overlineCheckbox; }
    QSlider* sizeSlider() const { return fontSizeSlider; }
    QDoubleSpinBox* sizeBox() const { return fontSizeBox; }
    QDoubleSpinBox* letterSpacingSpinBox() const { return letterSpacingBox; }
    QDoubleSpinBox* lineHeightSpinBox() const { return lineHeightBox; }
    QDoubleSpinBox* baselineSpinBox() const { return baselineBox; }

private:
    void setupFontFamilyComboBox(QVBoxLayout* layout);
    void setupFontFaceComboBox(QVBoxLayout* layout);
    void setupFontStretchComboBox(QVBoxLayout* layout);
    void setupFontSize(QVBoxLayout* layout);
    void setupFontGravityComboBox(QVBoxLayout* layout);
    void setupWeightComboBox(QVBoxLayout* layout);
    void setupItalicsComboBox(QVBoxLayout* layout);
    void setupUnderlineComboBox(QVBoxLayout* layout);
    void setupStrikethoughCheckbox(QVBoxLayout* layout);
    void setupOverlineCheckbox(QVBoxLayout* layout);
    void setupFGColorButton(QVBoxLayout* layout);
    void setupBGColorButton(QVBoxLayout* layout);
    void setupLetterSpacing(QVBoxLayout* layout);
    void setupLineHeight(QVBoxLayout* layout);
    void setupBaselineShift(QVBoxLayout* layout);
    void setupScriptAndClearButtons(QVBoxLayout* layout);

    void setCursorFontAttrs();
    void setCursorStretchAttr();
    void setCursorFontWeightAttr();
    void setCursorFontStyleAttr();
    void setCursorGravityAttr();
    void setCursorUnderlineAttr();
    void setCursorStrikethroughAttr();
    void setCursorBaselineShiftAttr();
    void setCursorLetterSpacingAttr();
    void setCursorLineHeightAttr();

    void fontSizeSliderChanged();
    void letterSpacingSliderChanged();
    void lineHeightSliderChanged();
    void baselineSliderChanged();

    // The Family combo's index when it names an entry of the family list, else -1.
    int selectedFamilyIndex() const;
    // A new description of the chosen family and face with the Size box's absolute size.
    PangoFontDescription* chosenFontDescription() const;
    void removeAttrsOfType(PangoAttrType type);
    void toggleScript(PangoBaselineShift shift, PangoFontScale scale);
    void lineColorDialog(PangoAttrType type);
    void textColorDialog(PangoAttrType colourType, PangoAttrType alphaType);
    QPushButton* colorWheelButton();
    void emitTextChanged();

    TextParamsBundle textBundle;
    std::string imagesPath;
    PangoAttrList** sharedAttrList;
    QTextEdit* textEdit;
    QMetaObject::Connection cursorConnection;
    QComboBox* fontFamilyComboBox = nullptr;
    QComboBox* fontFaceComboBox = nullptr;
    QComboBox* fontStretchComboBox = nullptr;
    QSlider* fontSizeSlider = nullptr;
    QDoubleSpinBox* fontSizeBox = nullptr;
    QComboBox* fontGravityComboBox = nullptr;
    QComboBox* weightComboBox = nullptr;
    QComboBox* italicsComboBox = nullptr;
    QComboBox* underlineComboBox = nullptr;
    QCheckBox* strikethroughCheckbox = nullptr;
    QCheckBox* overlineCheckbox = nullptr;
    QSlider* letterSpacingSlider = nullptr;
    QDoubleSpinBox* letterSpacingBox = nullptr;
    QSlider* lineHeightSlider = nullptr;
    QDoubleSpinBox* lineHeightBox = nullptr;
    QSlider* baselineSlider = nullptr;
    QDoubleSpinBox* baselineBox = nullptr;
};
