#include "emoji-tab.h"

#include "flowlayout.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kFirstSearchRows = 25;
constexpr std::size_t kMaxSearchResults = 500;

} // namespace

EmojiTab::EmojiTab(const char* groupName, QTextEdit* textEdit, EmojiHelper* emojiHelper,
                   QWidget* parent)
    : QWidget(parent), groupName(groupName), textEdit(textEdit), emojiHelper(emojiHelper),
      searchLineEdit(nullptr), searchResultsWidget(nullptr), searchResultsLayout(nullptr) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

EmojiTab::~EmojiTab() = default;

void EmojiTab::loadEmojis() {
    if (layout())
        return;
    if (std::strcmp(groupName, "Search") == 0) {
        loadSearchLayout();
        return;
    }
    QVBoxLayout* pageLayout = new QVBoxLayout();
    QScrollArea* scrollArea = new QScrollArea();
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* content = new QWidget();
    FlowLayout* flow = new FlowLayout(-1, -1, -1);
    const std::vector<EmojiRow> rows = emojiHelper->getFilteredEmojiList(groupName);
    for (std::size_t i = 0; i < rows.size(); ++i)
        flow->addWidget(createEmojiButton(rows, static_cast<int>(i)));
    content->setLayout(flow);
    scrollArea->setWidget(content);
    pageLayout->addWidget(scrollArea);
    setLayout(pageLayout);
}

void EmojiTab::loadSearchLayout() {
    QVBoxLayout* pageLayout = new QVBoxLayout();
    pageLayout->setSizeConstraint(QLayout::SetNoConstraint);
    QScrollArea* scrollArea = new QScrollArea();
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    searchLineEdit = new QLineEdit();
    searchLineEdit->setPlaceholderText("Search for Emojis...");
    QFont font = searchLineEdit->font();
    font.setPointSize(14);
    searchLineEdit->setFont(font);
    searchLineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    QObject::connect(searchLineEdit, &QLineEdit::textChanged, this,
                     [this](const QString&) { setSearchResults(); });
    pageLayout->addWidget(searchLineEdit);

    searchResultsWidget = new QWidget();
    searchResultsWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    searchResultsLayout = new FlowLayout(-1, -1, -1);
    const std::vector<EmojiRow>& rows = emojiHelper->getEmojiList();
    for (std::size_t i = 0; i < std::min(kFirstSearchRows, rows.size()); ++i)
        searchResultsLayout->addWidget(createEmojiButton(rows, static_cast<int>(i)));
    searchResultsWidget->setLayout(searchResultsLayout);
    scrollArea->setWidget(searchResultsWidget);
    pageLayout->addWidget(scrollArea);
    setLayout(pageLayout);
}

void EmojiTab::setSearchResults() {
    const QString text = searchLineEdit->text();
    if (searchResultsLayout) {
        clearLayout(searchResultsLayout);
        delete searchResultsLayout;
        searchResultsLayout = nullptr;
    }
    const QByteArray localText = text.toLocal8Bit();
    const std::vector<EmojiRow> results = emojiHelper->searchEmojiList(localText.constData());
    searchResultsLayout = new FlowLayout(-1, -1, -1);
    for (std::size_t i = 0; i < std::min(kMaxSearchResults, results.size()); ++i)
        searchResultsLayout->addWidget(createEmojiButton(results, static_cast<int>(i)));
    searchResultsWidget->setLayout(searchResultsLayout);
}

QPushButton* EmojiTab::createEmojiButton(const std::vector<EmojiRow>& rows, int index) {
    const EmojiRow& row = rows.at(static_cast<std::size_t>(index));
    const QString emoji = QString::fromUtf8(std::get<1>(row));
    QPushButton* button = new QPushButton(emoji);
    button->setMaximumWidth(QFontMetrics(button->font()).boundingRect(emoji).width() + 20);
    button->setMaximumHeight(30);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    button->setFlat(true);
    button->setStyleSheet("QPushButton { background-color: rgba(255, 255, 255, 0); padding-left: "
                          "0; padding-right: 0; } "
                          "QToolTip {background-color: black; color: white;  border: black solid "
                          "1px }");
    button->setToolTip(QString::fromUtf8(std::get<2>(row)));
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPointSize(16);
    font.setFamily(QString::fromStdString(emojiHelper->getQTEmojiFont()));
    button->setFont(font);
    QTextEdit* target = textEdit;
    QObject::connect(button, &QPushButton::clicked, button, [target, emoji]() {
        target->insertPlainText(emoji);
        target->setFocus(Qt::ActiveWindowFocusReason);
    });
    return button;
}

void EmojiTab::clearLayout(QLayout* layout) {
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            clearLayout(nested);
            delete nested;
            continue;
        }
        if (QWidget* widget = item->widget())
            delete widget;
        delete item;
    }
}
