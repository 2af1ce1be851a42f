#include "emoji-font-tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

EmojiFontTab::EmojiFontTab(TextParamsBundle* textBundle, QTextEdit* textEdit,
                           Json::Value emojiFonts)
    : textBundle(textBundle), textEdit(textEdit), emojiFontComboBox(nullptr),
      filterCheckBox(nullptr) {
    QVBoxLayout* pageLayout = new QVBoxLayout();
    setKnownEmojiFiles(emojiFonts);

    emojiFontComboBox = new QComboBox();
    emojiFontComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    emojiFontComboBox->setMaximumHeight(30);
    QHBoxLayout* fontRow = new QHBoxLayout();
    fontRow->addWidget(new QLabel("Emoji Font"));
    fontRow->addWidget(emojiFontComboBox);
    fontRow->addStretch();

    filterCheckBox = new QCheckBox();
    filterCheckBox->setChecked(true);
    QHBoxLayout* filterRow = new QHBoxLayout();
    filterRow->addWidget(new QLabel("Filter fonts to known Emoji fonts"));
    filterRow->addWidget(filterCheckBox);
    filterRow->addStretch();

    QObject::connect(emojiFontComboBox, &QComboBox::currentIndexChanged, this,
                     [this](int) { fontSelected(); });
    QObject::connect(filterCheckBox, &QCheckBox::stateChanged, this,
                     [this](int) { populateComboBox(); });
    populateComboBox();

    pageLayout->addLayout(fontRow);
    pageLayout->addLayout(filterRow);
    pageLayout->addStretch();
    setLayout(pageLayout);
}

EmojiFontTab::~EmojiFontTab() = default;

void EmojiFontTab::setKnownEmojiFiles(Json::Value emojiFonts) {
    // Only an array is a list of names; elements that are not strings are skipped.
    if (emojiFonts.isNull() || emojiFonts.empty() || !emojiFonts.isArray())
        return;
    for (Json::ArrayIndex i = 0; i < emojiFonts.size(); ++i)
        if (emojiFonts[i].isString())
            knownEmojiFonts.push_back(emojiFonts[i].asString());
}

void EmojiFontTab::populateComboBox() {
    const bool filter = filterCheckBox->isChecked();
    emojiFontComboBox->clear();
    emojiFontComboBox->setCurrentIndex(-1);
    emojiFontComboBox->blockSignals(true);
    for (int i = 0; textBundle->fontFamilies && i < textBundle->fontFamilyCount; ++i) {
        const char* name = pango_font_family_get_name(textBundle->fontFamilies[i]);
        const std::string familyName = name ? name : "";
        const bool listed = !filter || std::find(knownEmojiFonts.begin(), knownEmojiFonts.end(),
                                                 familyName) != knownEmojiFonts.end();
        if (!listed)
            continue;
        emojiFontComboBox->addItem(QString::fromStdString(familyName));
        if (familyName == textBundle->emojiFont)
            emojiFontComboBox->setCurrentIndex(emojiFontComboBox->count() - 1);
    }
    emojiFontComboBox->blockSignals(false);
}

void EmojiFontTab::fontSelected() {
    const QString text = emojiFontComboBox->currentText();
    if (text.isEmpty())
        return;
    textBundle->emojiFont = text.toStdString();
    emit textEdit->textChanged();
}
