#pragma once

#include "emoji-helper.h"

#include <QWidget>

#include <vector>

class FlowLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QTextEdit;

// One page of the emoji picker: a scrollable flow of buttons for one group, or the search page.
// Built on the first loadEmojis call.
class EmojiTab : public QWidget {
public:
    EmojiTab(const char* groupName, QTextEdit* textEdit, EmojiHelper* emojiHelper,
             QWidget* parent = nullptr);
    ~EmojiTab() override;

    void loadEmojis();
    void loadSearchLayout();
    void setSearchResults();
    // A new parentless button that inserts the row's emoji into the text box.
    QPushButton* createEmojiButton(const std::vector<EmojiRow>& rows, int index);
    static void clearLayout(QLayout* layout);

    // For tests.
    QLineEdit* searchField() const { return searchLineEdit; }
    FlowLayout* searchResults() const { return searchResultsLayout; }

private:
    const char* groupName;
    QTextEdit* textEdit;
    EmojiHelper* emojiHelper;
    QLineEdit* searchLineEdit;
    QWidget* searchResultsWidget;
    FlowLayout* searchResultsLayout;
};
