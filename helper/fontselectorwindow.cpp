#include "fontselectorwindow.h"

#include "misc.h"
#include "preview-generator.h"
#include "qtipc-pipe.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

const char* const kPreviewPlaceholder = "Preview of font will be displayed here";

} // namespace

FontSelectorWindow::FontSelectorWindow()
    : fontFamilyComboBox(nullptr), fontFaceComboBox(nullptr), previewLabel(nullptr),
      previewText("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                  "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis "
                  "nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat") {}

FontSelectorWindow::~FontSelectorWindow() = default;

void FontSelectorWindow::createFontSelectorWindow(TextParamsBundle text) {
    textBundle = text;
    setWindowTitle("Select Font and Font Face");
    setWindowFlags(Qt::WindowStaysOnTopHint);
    resize(600, 300);
    setMinimumWidth(600);

    QVBoxLayout* layout = new QVBoxLayout(this);
    setupFontFamilyComboBox(layout);
    setupFontFaceComboBox(layout);
    setupPreviewWindow(layout);
    setupSaveAndExit(layout);
    refreshFontFaces(true);
    setLayout(layout);
    show();
}

void FontSelectorWindow::setupFontFamilyComboBox(QVBoxLayout* layout) {
    QHBoxLayout* row = new QHBoxLayout();
    row->setAlignment(Qt::AlignLeft);
    QLabel* label = new QLabel("Font Family", this);
    label->setFixedWidth(100);
    fontFamilyComboBox = new QComboBox(this);
    fontFamilyComboBox->setEditable(true);
    // A typed name that is not a family must not become an entry past the family list.
    fontFamilyComboBox->setInsertPolicy(QComboBox::NoInsert);
    fontFamilyComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    QStringList names;
    for (int i = 0; i < textBundle.fontFamilyCount; ++i) {
        const char* name = textBundle.fontFamilies
                               ? pango_font_family_get_name(textBundle.fontFamilies[i])
                               : nullptr;
        names << QString::fromUtf8(name ? name : "");
    }
    fontFamilyComboBox->insertItems(fontFamilyComboBox->count(), names);
    fontFamilyComboBox->setCurrentIndex(
        textBundle.fontFamily >= 0 && textBundle.fontFamily < names.size() ? textBundle.fontFamily
                                                                           : -1);

    QCompleter* completer = new QCompleter(names, fontFamilyComboBox);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionPrefix("");
    completer->setFilterMode(Qt::MatchContains);
    fontFamilyComboBox->setCompleter(completer);

    fontFamilyComboBox->setFocus(Qt::OtherFocusReason);
    row->addWidget(label);
    row->addWidget(fontFamilyComboBox);
    layout->addLayout(row);
    QObject::connect(fontFamilyComboBox, &QComboBox::currentIndexChanged, this,
                     [this](int) { refreshFontFaces(false); });
}

void FontSelectorWindow::setupFontFaceComboBox(QVBoxLayout* layout) {
    QHBoxLayout* row = new QHBoxLayout();
    row->setAlignment(Qt::AlignLeft);
    QLabel* label = new QLabel("Font Face", this);
    label->setFixedWidth(100);
    fontFaceComboBox = new QComboBox(this);
    fontFaceComboBox->setEditable(true);
    fontFaceComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    QCompleter* completer = new QCompleter(fontFaceComboBox);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionPrefix("");
    completer->setFilterMode(Qt::MatchContains);
    fontFaceComboBox->setCompleter(completer);
    QObject::connect(fontFaceComboBox, &QComboBox::currentIndexChanged, this,
                     [this](int) { refreshPreview(); });
    row->addWidget(label);
    row->addWidget(fontFaceComboBox);
    layout->addLayout(row);
}

void FontSelectorWindow::setupPreviewWindow(QVBoxLayout* layout) {
    previewLabel = new QLabel(kPreviewPlaceholder, this);
    previewLabel->setAlignment(Qt::AlignCenter);
    previewLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(previewLabel);
}

void FontSelectorWindow::setupSaveAndExit(QVBoxLayout* layout) {
    QPushButton* button = new QPushButton("Save and Exit (Ctrl/Cmd + S)");
    button->resize(150, 25);
    button->setShortcut(QKeySequence("Ctrl+S"));
    QObject::connect(button, &QAbstractButton::clicked, this, [this]() { saveAndExitPressed(); });
    layout->addWidget(button);
}

int FontSelectorWindow::selectedFamilyIndex() const {
    if (!fontFamilyComboBox || !textBundle.fontFamilies)
        return -1;
    const int index = fontFamilyComboBox->currentIndex();
    return index >= 0 && index < textBundle.fontFamilyCount ? index : -1;
}

void FontSelectorWindow::refreshFontFaces(bool first) {
    const int index = selectedFamilyIndex();
    fontFaceComboBox->clear();
    PangoFontFace** faces = nullptr;
    if (index != -1) {
        PangoFontFamily* family = textBundle.fontFamilies[index];
        int faceCount = 0;
        pango_font_family_list_faces(family, &faces, &faceCount);
        QStringList names;
        for (int i = 0; i < faceCount; ++i)
            names << QString::fromUtf8(pango_font_face_get_face_name(faces[i]));
        fontFaceComboBox->insertItems(fontFaceComboBox->count(), names);
        if (first) {
            const int recordFamily =
                clampFontFamilyIndex(textBundle.fontFamilyCount, textBundle.fontFamily);
            fontFaceComboBox->setCurrentIndex(fontFaceToIndex(textBundle.fontFamilies[recordFamily],
                                                              textBundle.fontFace.c_str()));
        } else {
            fontFaceComboBox->setCurrentIndex(-1);
        }
        QCompleter* completer = fontFaceComboBox->completer();
        completer->setModel(new QStringListModel(names, completer));
    }
    refreshPreview();
    g_free(faces);
}

void FontSelectorWindow::refreshPreview() {
    if (!fontFamilyComboBox || !fontFaceComboBox || !previewLabel)
        return;
    const int index = selectedFamilyIndex();
    if (index == -1) {
        previewLabel->setText(kPreviewPlaceholder);
        return;
    }
    const std::string face = fontFaceComboBox->currentText().toStdString();
    PangoFontDescription* description =
        getFontFamilyWithFace(textBundle.fontFamilies, textBundle.fontFamilyCount, index, face);
    previewLabel->setPixmap(PreviewGenerator().generateFontPreview(
        description, previewText, previewLabel->width(), previewLabel->height()));
    pango_font_description_free(description);
}

void FontSelectorWindow::saveAndExitPressed() {
    const int index = selectedFamilyIndex();
    if (index >= 0) {
        textBundle.fontFamily = index;
        const std::string face = fontFaceComboBox->currentText().toStdString();
        PangoFontDescription* description =
            getFontFamilyWithFace(textBundle.fontFamilies, textBundle.fontFamilyCount, index, face);
        textBundle.weight = pangoWeightToIndex(pango_font_description_get_weight(description));
        textBundle.italics = pangoSlantToIndex(pango_font_description_get_style(description));
        textBundle.stretch = pangoStretchToIndex(pango_font_description_get_stretch(description));
        pango_font_description_free(description);
        textBundle.fontFace = face;
        qtFontSelectorOutputForParent(textBundle);
    }
    close();
}

void FontSelectorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshPreview();
}
