#pragma once

#include "TextParamsBundle.h"

#include <QWidget>
#include <json/json.h>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QTextEdit;

// The emoji picker's "Settings" page: chooses the family in which the message's emoji are drawn.
class EmojiFontTab : public QWidget {
public:
    EmojiFontTab(TextParamsBundle* textBundle, QTextEdit* textEdit, Json::Value emojiFonts);
    ~EmojiFontTab() override;

    void setKnownEmojiFiles(Json::Value emojiFonts);
    void populateComboBox();
    void fontSelected();

    // For tests.
    QComboBox* fontComboBox() const { return emojiFontComboBox; }
    QCheckBox* filterBox() const { return filterCheckBox; }

private:
    TextParamsBundle* textBundle;
    QTextEdit* textEdit;
    QComboBox* emojiFontComboBox;
    QCheckBox* filterCheckBox;
    std::vector<std::string> knownEmojiFonts;
};
