#pragma once

#include "TextParamsBundle.h"

#include <QWidget>

#include <string>

class QComboBox;
class QLabel;
class QResizeEvent;
class QVBoxLayout;

// The font chooser: a family and a face of the record's family list with a sample preview;
// Save and Exit writes the choice as one result line and closes.
class FontSelectorWindow : public QWidget {
public:
    FontSelectorWindow();
    ~FontSelectorWindow() override;

    void createFontSelectorWindow(TextParamsBundle text);

    void setupFontFamilyComboBox(QVBoxLayout* layout);
    void setupFontFaceComboBox(QVBoxLayout* layout);
    void setupPreviewWindow(QVBoxLayout* layout);
    void setupSaveAndExit(QVBoxLayout* layout);

    void refreshFontFaces(bool first);
    void refreshPreview();
    void saveAndExitPressed();

    // For tests: the record as it is now.
    const TextParamsBundle& currentTextBundle() const { return textBundle; }
    QComboBox* familyComboBox() const { return fontFamilyComboBox; }
    QComboBox* faceComboBox() const { return fontFaceComboBox; }
    QLabel* previewArea() const { return previewLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The family combo's index when it names an entry of the record's family list, else -1.
    int selectedFamilyIndex() const;

    TextParamsBundle textBundle;
    QComboBox* fontFamilyComboBox;
    QComboBox* fontFaceComboBox;
    QLabel* previewLabel;
    std::string previewText;
};
