#pragma once

#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"

#include <QString>
#include <QWidget>
#include <json/json.h>
#include <pango/pango.h>

#include <string>

class EmojiHelper;
class QComboBox;
class QLabel;
class QResizeEvent;
class QTabWidget;
class QTextEdit;
class QTimer;
class QVBoxLayout;

// The text editor: message box with per-range formatting, emoji picker and a live preview; every
// change of the text or its formatting writes a result line.
class SmsWindow : public QWidget {
public:
    SmsWindow();
    ~SmsWindow() override;

    void createTextMessageWindow(TextParamsBundle text, BubbleParamsBundle bubble,
                                 std::string bundleRoot, std::string hostName);
    void setBubbleBundleFromJSON(std::string json);
    void setTextBundleFromJSON(std::string json, std::string bundleRoot);
    void refreshPreview(bool output);
    void textChangedCallback();
    void textSaveAndEditPressed();
    void tabClicked(int index);

    void setupPreviewWindow(QVBoxLayout* layout);
    void setupTextMessageBox(QVBoxLayout* layout);
    void setupMainTabs(QVBoxLayout* layout, std::string bundleRoot, Json::Value config);
    void setupSaveButton(QVBoxLayout* layout);
    void setupWarningLabel(QVBoxLayout* layout);

    // For tests.
    QTextEdit* messageBox() const { return textEdit; }
    QLabel* previewArea() const { return previewLabel; }
    QTabWidget* emojiTabWidget() const { return emojiTabs; }
    QComboBox* colorspaceComboBox() const { return previewColorspaceComboBox; }
    PangoAttrList* attrList() const { return pangoAttrList; }
    const TextParamsBundle& currentTextBundle() const { return textBundle; }
    const BubbleParamsBundle& currentBubbleBundle() const { return bubbleBundle; }
    int previewBuildCount() const { return previewBuilds; }
    bool previewPending() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    void buildPreview();

    std::string bundleRoot;
    std::string fontsConfText;
    Json::Value config;
    int previewColorspace;
    bool previewEnabled;
    TextParamsBundle textBundle;
    BubbleParamsBundle bubbleBundle;
    PangoAttrList* pangoAttrList;
    EmojiHelper* emojiHelper;
    QLabel* previewLabel;
    QTextEdit* textEdit;
    QString lastText;
    QTabWidget* emojiTabs;
    QComboBox* previewColorspaceComboBox;
    bool initialized;
    // Refreshes asked for in one pass of the event loop share one preview build.
    QTimer* previewTimer;
    int previewBuilds;
};
