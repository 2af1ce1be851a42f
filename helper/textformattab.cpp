#include "textformattab.h"

#include "draw-layout.h"
#include "misc.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QHBoxLayout* addRow(QVBoxLayout* group, const char* label, int labelWidth) {
    QHBoxLayout* row = new QHBoxLayout();
    row->setAlignment(Qt::AlignLeft);
    if (label) {
        QLabel* text = new QLabel(label);
        text->setFixedWidth(labelWidth);
        row->addWidget(text);
    }
    group->addLayout(row);
    return row;
}

constexpr int kFontLabelWidth = 60;
constexpr int kOtherLabelWidth = 90;

QComboBox* newComboBox(const QStringList& items) {
    QComboBox* combo = new QComboBox();
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    combo->addItems(items);
    return combo;
}

int truncatedPoints(int pangoUnits) {
    return pangoUnits / PANGO_SCALE;
}

} // namespace

void cursorPosToPangoIndex(QTextEdit* textEdit, std::uint32_t& start, std::uint32_t& end) {
    const QString text = textEdit->toPlainText();
    const QTextCursor cursor = textEdit->textCursor();
    start = static_cast<std::uint32_t>(text.left(cursor.selectionStart()).toUtf8().size());
    end = static_cast<std::uint32_t>(text.left(cursor.selectionEnd()).toUtf8().size());
}

gboolean _attrFilter(PangoAttribute* attribute, gpointer data) {
    return attribute != static_cast<PangoAttribute*>(data);
}

gboolean _indexFilter(PangoAttribute* attribute, gpointer data) {
    const std::uint32_t index = *static_cast<const std::uint32_t*>(data);
    return index < attribute->start_index || index > attribute->end_index;
}

TextFormatTab::TextFormatTab(TextParamsBundle bundle, std::string images, PangoAttrList** attrList,
                             QTextEdit* editor)
    : QWidget(nullptr), textBundle(bundle), imagesPath(images), sharedAttrList(attrList),
      textEdit(editor) {
    cursorConnection = QObject::connect(textEdit, &QTextEdit::cursorPositionChanged, this,
                                        [this]() { cursorPosChanged(); });

    QHBoxLayout* pageLayout = new QHBoxLayout(this);
    auto newGroup = [this](const char* title) {
        QGroupBox* group = new QGroupBox(title, this);
        group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return group;
    };

    QGroupBox* fontGroup = newGroup("Font");
    QVBoxLayout* fontLayout = new QVBoxLayout(fontGroup);
    setupFontFamilyComboBox(fontLayout);
    setupFontFaceComboBox(fontLayout);
    setupFontStretchComboBox(fontLayout);
    setupFontSize(fontLayout);
    setupFontGravityComboBox(fontLayout);
    refreshFontFaces(false);
    pageLayout->addWidget(fontGroup);

    QGroupBox* styleGroup = newGroup("Style and Lines");
    QVBoxLayout* styleLayout = new QVBoxLayout(styleGroup);
    setupWeightComboBox(styleLayout);
    setupItalicsComboBox(styleLayout);
    setupUnderlineComboBox(styleLayout);
    setupStrikethoughCheckbox(styleLayout);
    setupOverlineCheckbox(styleLayout);
    pageLayout->addWidget(styleGroup);

    QGroupBox* shiftGroup = newGroup("Colors and Shifts");
    QVBoxLayout* shiftLayout = new QVBoxLayout(shiftGroup);
    setupFGColorButton(shiftLayout);
    setupBGColorButton(shiftLayout);
    setupLetterSpacing(shiftLayout);
    setupLineHeight(shiftLayout);
    setupBaselineShift(shiftLayout);
    setupScriptAndClearButtons(shiftLayout);
    pageLayout->addWidget(shiftGroup);
}

TextFormatTab::~TextFormatTab() {
    if (cursorConnection)
        QObject::disconnect(cursorConnection);
}

void TextFormatTab::emitTextChanged() {
    emit textEdit->textChanged();
}

// Construction.

void TextFormatTab::setupFontFamilyComboBox(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Family", kFontLabelWidth);
    QStringList names;
    for (int i = 0; textBundle.fontFamilies && i < textBundle.fontFamilyCount; ++i) {
        const char* name = pango_font_family_get_name(textBundle.fontFamilies[i]);
        names << QString::fromUtf8(name ? name : "");
    }
    fontFamilyComboBox = newComboBox(names);
    fontFamilyComboBox->setEditable(true);
    // Typed names never become entries past the family list.
    fontFamilyComboBox->setInsertPolicy(QComboBox::NoInsert);
    QCompleter* completer = new QCompleter(names, fontFamilyComboBox);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionPrefix("");
    completer->setFilterMode(Qt::MatchContains);
    fontFamilyComboBox->setCompleter(completer);
    fontFamilyComboBox->setFocus(Qt::OtherFocusReason);
    fontFamilyComboBox->setCurrentIndex(textBundle.fontFamily);
    QObject::connect(fontFamilyComboBox, &QComboBox::currentIndexChanged, this,
                     [this](int) { fontFamilySelected(); });
    row->addWidget(fontFamilyComboBox);
}

void TextFormatTab::setupFontFaceComboBox(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Face", kFontLabelWidth);
    fontFaceComboBox = newComboBox({});
    fontFaceComboBox->setEditable(true);
    QCompleter* completer = new QCompleter(fontFaceComboBox);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionPrefix("");
    completer->setFilterMode(Qt::MatchContains);
    fontFaceComboBox->setCompleter(completer);
    QObject::connect(fontFaceComboBox, &QComboBox::currentIndexChanged, this,
                     [this](int) { fontFaceSelected(); });
    row->addWidget(fontFaceComboBox);
}

void TextFormatTab::setupFontStretchComboBox(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Stretch", kFontLabelWidth);
    fontStretchComboBox =
        newComboBox({"Ultra Condensed", "Extra Condensed", "Condensed", "Semi Condensed", "Normal",
                     "Semi Expanded", "Expanded", "Extra Expanded", "Ultra Expanded"});
    fontStretchComboBox->setCurrentIndex(textBundle.stretch);
    QObject::connect(fontStretchComboBox, &QComboBox::currentIndexChanged, this,
                     [this](int) { fontStretchSelected(); });
    row->addWidget(fontStretchComboBox);
}

void TextFormatTab::setupFontSize(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Size", kFontLabelWidth);
    fontSizeSlider = new QSlider(Qt::Horizontal);
    fontSizeSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    fontSizeSlider->setRange(1, 200);
    const double size = std::trunc(textBundle.fontSize);
    fontSizeSlider->setValue(static_cast<int>(std::clamp(size, 1.0, 200.0)));
    fontSizeBox = new QDoubleSpinBox();
    fontSizeBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    fontSizeBox->setFixedWidth(70);
    fontSizeBox->setRange(1.0, std::numeric_limits<double>::max());
    fontSizeBox->setValue(fontSizeSlider->value());
    QObject::connect(fontSizeSlider, &QSlider::valueChanged, this,
                     [this](int) { fontSizeSliderChanged(); });
    QObject::connect(fontSizeBox, &QDoubleSpinBox::valueChanged, this,
                     [this](double) { fontSizeChanged(); });
    row->addWidget(fontSizeSlider);
    row->addWidget(fontSizeBox);
}

void TextFormatTab::setupFontGravityComboBox(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Gravity", kFontLabelWidth);
    fontGravityComboBox = newComboBox({"South", "East", "North", "West"});
    fontGravityComboBox->setCurrentIndex(0);
    QObject::connect(fontGravityComboBox, &QComboBox::currentIndexChanged, this,
                     [this](int) { fontGravitySelected(); });
    row->addWidget(fontGravityComboBox);
}

void TextFormatTab::setupWeightComboBox(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Style (Bold)", kOtherLabelWidth);
    weightComboBox =
        newComboBox({"Thin (Hairline)", "Ultralight (Extra Light)", "Light", "Semilight", "Book",
                     "Normal (Regular)", "Medium", "Semibold (Demi Bold)", "Bold",
                     "Ultrabold (Extra Bold)", "Heavy (Black)", "Ultraheavy (Extra Black)"});
    QObject::connect(weightComboBox, &QComboBox::currentIndexChanged, this,
                     [this](int) { boldSelected(); });
    weightComboBox->setCurrentIndex(textBundle.weight);
    row->addWidget(weightComboBox);
}

void TextFormatTab::setupItalicsComboBox(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Italics", kOtherLabelWidth);
    italicsComboBox = newComboBox({"None", "Italic", "Oblique"});
    QObject::connect(italicsComboBox, &QComboBox::currentIndexChanged, this,
                     [this](int) { italicsSelected(); });
    row->addWidget(italicsComboBox);
}

QPushButton* TextFormatTab::colorWheelButton() {
    QPushButton* button = new QPushButton();
    button->setIcon(QIcon(QPixmap(QString::fromStdString(imagesPath + "colorwheel.png"))));
    return button;
}

void TextFormatTab::setupUnderlineComboBox(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Underline", kOtherLabelWidth);
    underlineComboBox = newComboBox({"None", "Single", "Double", "Low", "Error", "Single (Line)",
                                     "Double (Line)", "Error (Line)"});
    QObject::connect(underlineComboBox, &QComboBox::currentIndexChanged, this,
                     [this](int) { underlineSelected(); });
    QPushButton* colour = colorWheelButton();
    QObject::connect(colour, &QPushButton::clicked, this, [this]() { underlineColorPressed(); });
    row->addWidget(underlineComboBox);
    row->addWidget(colour);
}

void TextFormatTab::setupStrikethoughCheckbox(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Strikethrough", kOtherLabelWidth);
    strikethroughCheckbox = new QCheckBox();
    QObject::connect(strikethroughCheckbox, &QCheckBox::stateChanged, this,
                     [this](int) { strikethroughSelected(); });
    QPushButton* colour = colorWheelButton();
    QObject::connect(colour, &QPushButton::clicked, this, [this]() { strikethoughColorPressed(); });
    row->addWidget(strikethroughCheckbox);
    row->addWidget(colour);
}

void TextFormatTab::setupOverlineCheckbox(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Overline", kOtherLabelWidth);
    overlineCheckbox = new QCheckBox();
    QObject::connect(overlineCheckbox, &QCheckBox::stateChanged, this,
                     [this](int) { overlineSelected(); });
    QPushButton* colour = colorWheelButton();
    QObject::connect(colour, &QPushButton::clicked, this, [this]() { overlineColorPressed(); });
    row->addWidget(overlineCheckbox);
    row->addWidget(colour);
}

void TextFormatTab::setupFGColorButton(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, nullptr, 0);
    QPushButton* button = new QPushButton("Text Color");
    QObject::connect(button, &QPushButton::clicked, this, [this]() { selectFGColorPressed(); });
    row->addWidget(button);
}

void TextFormatTab::setupBGColorButton(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, nullptr, 0);
    QPushButton* button = new QPushButton("Background Color");
    QObject::connect(button, &QPushButton::clicked, this, [this]() { selectBGColorPressed(); });
    row->addWidget(button);
}

namespace {

// A slider row: slider and box start at 0 within their ranges.
void buildShiftRow(QHBoxLayout* row, QSlider*& slider, QDoubleSpinBox*& box, int sliderMin,
                   int sliderMax, double boxMin, double boxMax) {
    slider = new QSlider(Qt::Horizontal);
    slider->setValue(0);
    slider->setRange(sliderMin, sliderMax);
    box = new QDoubleSpinBox();
    box->setFixedWidth(70);
    box->setValue(slider->value());
    box->setMinimum(boxMin);
    if (boxMax > 0)
        box->setMaximum(boxMax);
    row->addWidget(slider);
    row->addWidget(box);
}

} // namespace

void TextFormatTab::setupLetterSpacing(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Letter Spacing", kOtherLabelWidth);
    // The box keeps the toolkit's default maximum.
    buildShiftRow(row, letterSpacingSlider, letterSpacingBox, -100, 100, -100.0, 0);
    QObject::connect(letterSpacingSlider, &QSlider::valueChanged, this,
                     [this](int) { letterSpacingSliderChanged(); });
    QObject::connect(letterSpacingBox, &QDoubleSpinBox::valueChanged, this,
                     [this](double) { letterSpacingBoxChanged(); });
}

void TextFormatTab::setupLineHeight(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Line Height", kOtherLabelWidth);
    buildShiftRow(row, lineHeightSlider, lineHeightBox, -500, 500, -500.0, 500.0);
    QObject::connect(lineHeightSlider, &QSlider::valueChanged, this,
                     [this](int) { lineHeightSliderChanged(); });
    QObject::connect(lineHeightBox, &QDoubleSpinBox::valueChanged, this,
                     [this](double) { lineHeightBoxChanged(); });
}

void TextFormatTab::setupBaselineShift(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, "Baseline Shift", kOtherLabelWidth);
    buildShiftRow(row, baselineSlider, baselineBox, -100, 100, -1000.0, 1000.0);
    QObject::connect(baselineSlider, &QSlider::valueChanged, this,
                     [this](int) { baselineSliderChanged(); });
    QObject::connect(baselineBox, &QDoubleSpinBox::valueChanged, this,
                     [this](double) { baselineBoxChanged(); });
}

void TextFormatTab::setupScriptAndClearButtons(QVBoxLayout* layout) {
    QHBoxLayout* row = addRow(layout, nullptr, 0);
    QPushButton* superscript = new QPushButton("x²");
    superscript->setFixedWidth(30);
    superscript->setToolTip("Superscript (eg, dates like Dec31st)");
    QPushButton* subscript = new QPushButton("x₂");
    subscript->setFixedWidth(30);
    subscript->setToolTip("Subscript (eg, chemical or math formulas)");
    QPushButton* clearSelected = new QPushButton("✗ Clear Selected");
    clearSelected->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    clearSelected->setToolTip("Clears formatting under cursor selection");
    QPushButton* clearAll = new QPushButton("Clear All ❌");
    clearAll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    QObject::connect(superscript, &QPushButton::clicked, this,
                     [this]() { superScriptButtonClicked(); });
    QObject::connect(subscript, &QPushButton::clicked, this,
                     [this]() { subscriptButtonClicked(); });
    QObject::connect(clearSelected, &QPushButton::clicked, this,
                     [this]() { clearSelectedButtonClicked(); });
    QObject::connect(clearAll, &QPushButton::clicked, this, [this]() { clearAllButtonClicked(); });
    row->addWidget(superscript);
    row->addWidget(subscript);
    row->addWidget(clearSelected);
    row->addWidget(clearAll);
}

// Lookup and read-back.

std::vector<PangoAttribute*> TextFormatTab::getAttrsBetweenCursor(PangoAttrType type,
                                                                  bool& coversSelection) {
    std::vector<PangoAttribute*> found;
    std::uint32_t s = 0;
    std::uint32_t e = 0;
    cursorPosToPangoIndex(textEdit, s, e);
    PangoAttrIterator* iterator = pango_attr_list_get_iterator(*sharedAttrList);
    bool first = true;
    do {
        PangoAttribute* attribute = pango_attr_iterator_get(iterator, type);
        if (!attribute)
            continue;
        if (first) {
            first = false;
            if (s == e)
                s = e - 1;
        }
        const std::uint32_t start = attribute->start_index;
        const std::uint32_t end = attribute->end_index;
        const bool holdsStart = start <= s && s < end;
        if (holdsStart || (start < e && e <= end)) {
            found.push_back(attribute);
            coversSelection = holdsStart && e <= end;
        }
    } while (pango_attr_iterator_next(iterator));
    pango_attr_iterator_destroy(iterator);
    return found;
}

void TextFormatTab::cursorPosChanged() {
    setCursorFontAttrs();
    setCursorStretchAttr();
    setCursorFontWeightAttr();
    setCursorFontStyleAttr();
    setCursorGravityAttr();
    setCursorUnderlineAttr();
    setCursorStrikethroughAttr();
    setCursorBaselineShiftAttr();
    setCursorLetterSpacingAttr();
    setCursorLineHeightAttr();
}

namespace {

// The integer value of the first attribute when one covers the selection.
bool coveringIntValue(const std::vector<PangoAttribute*>& found, bool covers, int& value) {
    if (found.empty() || !covers)
        return false;
    value = reinterpret_cast<PangoAttrInt*>(found.front())->value;
    return true;
}

} // namespace

void TextFormatTab::setCursorFontAttrs() {
    bool covers = false;
    const std::vector<PangoAttribute*> found = getAttrsBetweenCursor(PANGO_ATTR_FONT_DESC, covers);
    const QSignalBlocker blockFamily(fontFamilyComboBox);
    const QSignalBlocker blockFace(fontFaceComboBox);
    const QSignalBlocker blockSlider(fontSizeSlider);
    const QSignalBlocker blockBox(fontSizeBox);
    const PangoFontDescription* description =
        found.empty() ? nullptr : reinterpret_cast<PangoAttrFontDesc*>(found.front())->desc;
    // A description without a family reads back like one that does not cover the selection.
    const char* familyName = description ? pango_font_description_get_family(description) : nullptr;
    if (found.empty()) {
        fontFamilyComboBox->setCurrentIndex(textBundle.fontFamily);
        refreshFontFaces(false);
        const int family = selectedFamilyIndex();
        fontFaceComboBox->setCurrentIndex(
            !textBundle.fontFace.empty() && family >= 0
                ? fontFaceToIndex(textBundle.fontFamilies[family], textBundle.fontFace.c_str())
                : -1);
        fontSizeBox->setValue(textBundle.fontSize);
    } else if (covers && familyName) {
        const int family =
            fontFamilyNameToIndex(textBundle.fontFamilies, textBundle.fontFamilyCount, familyName);
        const int face = family >= 0 && family < textBundle.fontFamilyCount
                             ? fontDescToFaceIndex(textBundle.fontFamilies[family], description)
                             : -1;
        const int size = truncatedPoints(pango_font_description_get_size(description));
        fontFamilyComboBox->setCurrentIndex(family);
        refreshFontFaces(false);
        fontFaceComboBox->setCurrentIndex(face);
        fontSizeSlider->setValue(size);
        fontSizeBox->setValue(size);
    } else {
        fontFamilyComboBox->setCurrentIndex(-1);
        fontFaceComboBox->clear();
        fontFaceComboBox->setCurrentIndex(-1);
        fontSizeSlider->setValue(static_cast<int>(textBundle.fontSize));
        fontSizeBox->setValue(textBundle.fontSize);
    }
}

void TextFormatTab::setCursorStretchAttr() {
    bool covers = false;
    int value = 0;
    const auto found = getAttrsBetweenCursor(PANGO_ATTR_STRETCH, covers);
    const QSignalBlocker block(fontStretchComboBox);
    fontStretchComboBox->setCurrentIndex(coveringIntValue(found, covers, value)
                                             ? pangoStretchToIndex(static_cast<PangoStretch>(value))
                                             : textBundle.stretch);
}

void TextFormatTab::setCursorFontWeightAttr() {
    bool covers = false;
    int value = 0;
    const auto found = getAttrsBetweenCursor(PANGO_ATTR_WEIGHT, covers);
    const QSignalBlocker block(weightComboBox);
    weightComboBox->setCurrentIndex(coveringIntValue(found, covers, value)
                                        ? pangoWeightToIndex(static_cast<PangoWeight>(value))
                                        : textBundle.weight);
}

void TextFormatTab::setCursorFontStyleAttr() {
    bool covers = false;
    int value = 0;
    const auto found = getAttrsBetweenCursor(PANGO_ATTR_STYLE, covers);
    const QSignalBlocker block(italicsComboBox);
    italicsComboBox->setCurrentIndex(coveringIntValue(found, covers, value)
                                         ? pangoSlantToIndex(static_cast<PangoStyle>(value))
                                         : textBundle.italics);
}

void TextFormatTab::setCursorGravityAttr() {
    bool covers = false;
    int value = 0;
    const auto found = getAttrsBetweenCursor(PANGO_ATTR_GRAVITY, covers);
    const QSignalBlocker block(fontGravityComboBox);
    fontGravityComboBox->setCurrentIndex(coveringIntValue(found, covers, value) ? value : 0);
}

void TextFormatTab::setCursorUnderlineAttr() {
    bool covers = false;
    int value = 0;
    const auto found = getAttrsBetweenCursor(PANGO_ATTR_UNDERLINE, covers);
    const QSignalBlocker block(underlineComboBox);
    underlineComboBox->setCurrentIndex(
        coveringIntValue(found, covers, value) ? value : textBundle.underline);
}

void TextFormatTab::setCursorStrikethroughAttr() {
    bool covers = false;
    int value = 0;
    const auto found = getAttrsBetweenCursor(PANGO_ATTR_STRIKETHROUGH, covers);
    const QSignalBlocker block(strikethroughCheckbox);
    strikethroughCheckbox->setChecked(coveringIntValue(found, covers, value) && value != 0);
}

void TextFormatTab::setCursorBaselineShiftAttr() {
    bool covers = false;
    int value = 0;
    const auto found = getAttrsBetweenCursor(PANGO_ATTR_RISE, covers);
    const QSignalBlocker blockBox(baselineBox);
    const QSignalBlocker blockSlider(baselineSlider);
    if (coveringIntValue(found, covers, value)) {
        baselineBox->setValue(truncatedPoints(value));
        baselineSlider->setValue(truncatedPoints(value));
    } else {
        baselineBox->setValue(0);
    }
}

void TextFormatTab::setCursorLetterSpacingAttr() {
    bool covers = false;
    int value = 0;
    const auto found = getAttrsBetweenCursor(PANGO_ATTR_LETTER_SPACING, covers);
    const QSignalBlocker block(letterSpacingBox);
    if (coveringIntValue(found, covers, value)) {
        letterSpacingBox->setValue(truncatedPoints(value));
        letterSpacingSlider->setValue(truncatedPoints(value));
    } else {
        letterSpacingBox->setValue(0);
    }
}

void TextFormatTab::setCursorLineHeightAttr() {
    bool covers = false;
    int value = 0;
    const auto found = getAttrsBetweenCursor(PANGO_ATTR_ABSOLUTE_LINE_HEIGHT, covers);
    const QSignalBlocker block(lineHeightBox);
    if (coveringIntValue(found, covers, value)) {
        lineHeightBox->setValue(truncatedPoints(value));
        lineHeightSlider->setValue(truncatedPoints(value));
    } else {
        lineHeightBox->setValue(0);
    }
}

int TextFormatTab::selectedFamilyIndex() const {
    const int index = fontFamilyComboBox ? fontFamilyComboBox->currentIndex() : -1;
    if (!textBundle.fontFamilies || index < 0 || index >= textBundle.fontFamilyCount)
        return -1;
    return index;
}

void TextFormatTab::refreshFontFaces(bool apply) {
    const int index = selectedFamilyIndex();
    fontFaceComboBox->clear();
    PangoFontFace** faces = nullptr;
    int faceCount = 0;
    if (index >= 0)
        pango_font_family_list_faces(textBundle.fontFamilies[index], &faces, &faceCount);
    QStringList names;
    int remembered = 0;
    for (int i = 0; i < faceCount; ++i) {
        const char* name = pango_font_face_get_face_name(faces[i]);
        names << QString::fromUtf8(name);
        if (name && textBundle.fontFace == name)
            remembered = i;
    }
    fontFaceComboBox->addItems(names);
    fontFaceComboBox->setCurrentIndex(remembered);
    QCompleter* completer = fontFaceComboBox->completer();
    completer->setModel(new QStringListModel(names, completer));
    if (apply)
        fontFaceSelected();
    g_free(faces);
}

void TextFormatTab::fontFamilySelected() {
    refreshFontFaces(true);
}

void TextFormatTab::fontSizeSliderChanged() {
    fontSizeBox->setValue(fontSizeSlider->value());
}

void TextFormatTab::letterSpacingSliderChanged() {
    letterSpacingBox->setValue(letterSpacingSlider->value());
}

void TextFormatTab::lineHeightSliderChanged() {
    lineHeightBox->setValue(lineHeightSlider->value());
}

void TextFormatTab::baselineSliderChanged() {
    baselineBox->setValue(baselineSlider->value());
}

// Editing.

void TextFormatTab::updateAttributes(PangoAttribute* attribute) {
    if (!attribute) {
        emitTextChanged();
        return;
    }
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    cursorPosToPangoIndex(textEdit, start, end);
    attribute->start_index = start;
    attribute->end_index = end;
    pango_attr_list_change(*sharedAttrList, attribute);
    emitTextChanged();
}

void TextFormatTab::removeAttribute(PangoAttribute* attribute) {
    PangoAttrList* old = *sharedAttrList;
    PangoAttrList* kept = pango_attr_list_filter(old, _attrFilter, attribute);
    *sharedAttrList = kept ? kept : pango_attr_list_new();
    pango_attr_list_unref(old);
}

void TextFormatTab::removeAttrsOfType(PangoAttrType type) {
    bool covers = false;
    for (PangoAttribute* attribute : getAttrsBetweenCursor(type, covers))
        removeAttribute(attribute);
}

PangoFontDescription* TextFormatTab::chosenFontDescription() const {
    PangoFontDescription* description =
        getFontFamilyWithFace(textBundle.fontFamilies, textBundle.fontFamilyCount,
                              selectedFamilyIndex(), fontFaceComboBox->currentText().toStdString());
    pango_font_description_set_absolute_size(description, fontSizeBox->value() * PANGO_SCALE);
    return description;
}

void TextFormatTab::fontFaceSelected() {
    // No font attribute for a family that is not in the list.
    if (selectedFamilyIndex() < 0) {
        emitTextChanged();
        return;
    }
    PangoFontDescription* description = chosenFontDescription();
    updateAttributes(pango_attr_font_desc_new(description));
    pango_font_description_free(description);
}

void TextFormatTab::fontSizeChanged() {
    {
        const QSignalBlocker block(fontSizeSlider);
        fontSizeSlider->setValue(static_cast<int>(fontSizeBox->value()));
    }
    bool covers = false;
    const auto found = getAttrsBetweenCursor(PANGO_ATTR_FONT_DESC, covers);
    PangoFontDescription* description = nullptr;
    if (!found.empty())
        description =
            pango_font_description_copy(reinterpret_cast<PangoAttrFontDesc*>(found.front())->desc);
    else if (selectedFamilyIndex() >= 0)
        description = chosenFontDescription();
    if (!description) {
        emitTextChanged();
        return;
    }
    pango_font_description_set_absolute_size(description, fontSizeBox->value() * PANGO_SCALE);
    updateAttributes(pango_attr_font_desc_new(description));
    pango_font_description_free(description);
}

void TextFormatTab::fontStretchSelected() {
    updateAttributes(
        pango_attr_stretch_new(strechIndexToPangoStretch(fontStretchComboBox->currentIndex())));
}

void TextFormatTab::fontGravitySelected() {
    updateAttributes(
        pango_attr_gravity_new(gravityIndexToPangoGravity(fontGravityComboBox->currentIndex())));
}

void TextFormatTab::boldSelected() {
    updateAttributes(
        pango_attr_weight_new(weightIndexToPangoWeight(weightComboBox->currentIndex())));
}

void TextFormatTab::italicsSelected() {
    const int index = italicsComboBox->currentIndex();
    if (index == 1 || index == 2) {
        updateAttributes(pango_attr_style_new(slantIndexToAttr(index)));
        return;
    }
    removeAttrsOfType(PANGO_ATTR_STYLE);
    emitTextChanged();
}

void TextFormatTab::underlineSelected() {
    updateAttributes(underlineIndexToAttr(underlineComboBox->currentIndex()));
}

void TextFormatTab::strikethroughSelected() {
    if (strikethroughCheckbox->isChecked()) {
        updateAttributes(pango_attr_strikethrough_new(TRUE));
        return;
    }
    removeAttrsOfType(PANGO_ATTR_STRIKETHROUGH);
    emitTextChanged();
}

void TextFormatTab::overlineSelected() {
    if (overlineCheckbox->isChecked()) {
        updateAttributes(pango_attr_overline_new(PANGO_OVERLINE_SINGLE));
        return;
    }
    removeAttrsOfType(PANGO_ATTR_OVERLINE);
    emitTextChanged();
}

void TextFormatTab::letterSpacingBoxChanged() {
    const double value = letterSpacingBox->value();
    {
        const QSignalBlocker block(letterSpacingSlider);
        letterSpacingSlider->setValue(static_cast<int>(value));
    }
    updateAttributes(pango_attr_letter_spacing_new(static_cast<int>(value * 1024.0)));
}

void TextFormatTab::lineHeightBoxChanged() {
    const double value = lineHeightBox->value();
    {
        const QSignalBlocker block(lineHeightSlider);
        lineHeightSlider->setValue(static_cast<int>(value));
    }
    updateAttributes(pango_attr_line_height_new_absolute(static_cast<int>(value * 1024.0)));
}

void TextFormatTab::baselineBoxChanged() {
    const double value = baselineBox->value();
    updateAttributes(pango_attr_rise_new(static_cast<int>(value) * PANGO_SCALE));
    const QSignalBlocker block(baselineSlider);
    baselineSlider->setValue(static_cast<int>(value));
}

void TextFormatTab::toggleScript(PangoBaselineShift shift, PangoFontScale scale) {
    bool covers = false;
    const auto shifts = getAttrsBetweenCursor(PANGO_ATTR_BASELINE_SHIFT, covers);
    if (shifts.empty()) {
        updateAttributes(pango_attr_baseline_shift_new(shift));
        updateAttributes(pango_attr_font_scale_new(scale));
        return;
    }
    for (PangoAttribute* attribute : shifts)
        removeAttribute(attribute);
    removeAttrsOfType(PANGO_ATTR_FONT_SCALE);
    emitTextChanged();
}

void TextFormatTab::superScriptButtonClicked() {
    toggleScript(PANGO_BASELINE_SHIFT_SUPERSCRIPT, PANGO_FONT_SCALE_SUPERSCRIPT);
}

void TextFormatTab::subscriptButtonClicked() {
    toggleScript(PANGO_BASELINE_SHIFT_SUBSCRIPT, PANGO_FONT_SCALE_SUBSCRIPT);
}

void TextFormatTab::clearSelectedButtonClicked() {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    cursorPosToPangoIndex(textEdit, start, end);
    PangoAttrList* old = *sharedAttrList;
    PangoAttrList* kept = pango_attr_list_filter(old, _indexFilter, &start);
    *sharedAttrList = kept ? kept : pango_attr_list_new();
    pango_attr_list_unref(old);
    emitTextChanged();
}

void TextFormatTab::clearAllButtonClicked() {
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, "Clear formatting?", "Are you sure you want to clear all formatting??",
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    PangoAttrList* old = *sharedAttrList;
    *sharedAttrList = pango_attr_list_new();
    emitTextChanged();
    pango_attr_list_unref(old);
}

// Colours.

void TextFormatTab::setQColorFromAttrList(PangoAttrType type, QColor& colour, bool& found) {
    found = false;
    bool covers = false;
    const auto attributes = getAttrsBetweenCursor(type, covers);
    if (attributes.empty() || !covers)
        return;
    found = true;
    if (type == PANGO_ATTR_FOREGROUND_ALPHA || type == PANGO_ATTR_BACKGROUND_ALPHA) {
        const int value = reinterpret_cast<PangoAttrInt*>(attributes.front())->value;
        colour.setAlpha(std::min(static_cast<int>(value * 0.00392156862745098), 255));
        return;
    }
    colour = pangoColorToQColor(reinterpret_cast<PangoAttrColor*>(attributes.front())->color);
}

void TextFormatTab::setAttrListFromQColor(QColor colour, PangoAttrType type) {
    const PangoColorRGBA c = QColorToPangoColor(colour);
    PangoAttribute* colourAttribute = nullptr;
    PangoAttribute* alphaAttribute = nullptr;
    switch (type) {
    case PANGO_ATTR_FOREGROUND:
        colourAttribute = pango_attr_foreground_new(c.red, c.green, c.blue);
        alphaAttribute = pango_attr_foreground_alpha_new(c.alpha);
        break;
    case PANGO_ATTR_BACKGROUND:
        colourAttribute = pango_attr_background_new(c.red, c.green, c.blue);
        alphaAttribute = pango_attr_background_alpha_new(c.alpha);
        break;
    case PANGO_ATTR_UNDERLINE_COLOR:
        colourAttribute = pango_attr_underline_color_new(c.red, c.green, c.blue);
        break;
    case PANGO_ATTR_STRIKETHROUGH_COLOR:
        colourAttribute = pango_attr_strikethrough_color_new(c.red, c.green, c.blue);
        break;
    case PANGO_ATTR_OVERLINE_COLOR:
        colourAttribute = pango_attr_overline_color_new(c.red, c.green, c.blue);
        break;
    default:
        break;
    }
    updateAttributes(colourAttribute);
    updateAttributes(alphaAttribute);
}

void TextFormatTab::ulColorChanged(QColor colour) {
    setAttrListFromQColor(colour, PANGO_ATTR_UNDERLINE_COLOR);
}

void TextFormatTab::stColorChanged(QColor colour) {
    setAttrListFromQColor(colour, PANGO_ATTR_STRIKETHROUGH_COLOR);
}

void TextFormatTab::overlineColorChanged(QColor colour) {
    setAttrListFromQColor(colour, PANGO_ATTR_OVERLINE_COLOR);
}

void TextFormatTab::fgColorChanged(QColor colour) {
    setAttrListFromQColor(colour, PANGO_ATTR_FOREGROUND);
}

void TextFormatTab::bgColorChanged(QColor colour) {
    setAttrListFromQColor(colour, PANGO_ATTR_BACKGROUND);
}

void TextFormatTab::lineColorDialog(PangoAttrType type) {
    QColor colour;
    bool found = false;
    setQColorFromAttrList(type, colour, found);
    QColorDialog* dialog = new QColorDialog(this);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    dialog->setOption(QColorDialog::DontUseNativeDialog, true);
    dialog->setCurrentColor(colour);
    QObject::connect(dialog, &QColorDialog::currentColorChanged, this,
                     [this, type](const QColor& current) { setAttrListFromQColor(current, type); });
    if (dialog->exec() != QDialog::Accepted)
        setAttrListFromQColor(colour, type);
}

void TextFormatTab::textColorDialog(PangoAttrType colourType, PangoAttrType alphaType) {
    QColor colour;
    bool found = false;
    setQColorFromAttrList(colourType, colour, found);
    setQColorFromAttrList(alphaType, colour, found);
    QColorDialog* dialog = new QColorDialog(this);
    dialog->setOption(QColorDialog::ShowAlphaChannel, true);
    dialog->setOption(QColorDialog::DontUseNativeDialog, true);
    dialog->setCurrentColor(colour);
    QObject::connect(
        dialog, &QColorDialog::currentColorChanged, this,
        [this, colourType](const QColor& current) { setAttrListFromQColor(current, colourType); });
    if (dialog->exec() == QDialog::Accepted)
        return;
    if (found) {
        setAttrListFromQColor(colour, colourType);
        return;
    }
    bool covers = false;
    const auto colours = getAttrsBetweenCursor(colourType, covers);
    const auto alphas = getAttrsBetweenCursor(alphaType, covers);
    for (PangoAttribute* attribute : colours)
        removeAttribute(attribute);
    for (PangoAttribute* attribute : alphas)
        removeAttribute(attribute);
    emitTextChanged();
}

void TextFormatTab::underlineColorPressed() {
    lineColorDialog(PANGO_ATTR_UNDERLINE_COLOR);
}

void TextFormatTab::strikethoughColorPressed() {
    lineColorDialog(PANGO_ATTR_STRIKETHROUGH_COLOR);
}

void TextFormatTab::overlineColorPressed() {
    lineColorDialog(PANGO_ATTR_OVERLINE_COLOR);
}

void TextFormatTab::selectFGColorPressed() {
    textColorDialog(PANGO_ATTR_FOREGROUND, PANGO_ATTR_FOREGROUND_ALPHA);
}

void TextFormatTab::selectBGColorPressed() {
    textColorDialog(PANGO_ATTR_BACKGROUND, PANGO_ATTR_BACKGROUND_ALPHA);
}
