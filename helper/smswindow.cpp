#include "smswindow.h"

#include "draw-layout.h"
#include "draw-text-engine.h"
#include "emoji-font-tab.h"
#include "emoji-helper.h"
#include "emoji-tab.h"
#include "misc.h"
#include "preview-generator.h"
#include "qtipc-pipe.h"
#include "qtipc.h"
#include "textformattab.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

namespace {

// UTF-8 length of count UTF-16 units of text from position on.
guint utf8Length(const QString& text, int position, int count) {
    if (count <= 0)
        return 0;
    return static_cast<guint>(text.mid(position, count).toUtf8().size());
}

struct EmojiPage {
    const char* tabText;
    const char* group;
};

const EmojiPage kEmojiPages[] = {
    {"🔎", "Search"},           {"😀", "Smileys & Emotion"},
    {"🤷", "People & Body"}, {"🐱", "Animals & Nature"},
    {"🍗", "Food & Drink"},     {"🌍", "Travel & Places"},
    {"🎃", "Activities"},       {"👓", "Objects"},
    {"☢", "Symbols"},          {"🏁", "Flags"},
};

} // namespace

SmsWindow::SmsWindow()
    : previewColorspace(0), previewEnabled(true), pangoAttrList(nullptr), emojiHelper(nullptr),
      previewLabel(nullptr), textEdit(nullptr), emojiTabs(nullptr),
      previewColorspaceComboBox(nullptr), initialized(false), previewTimer(new QTimer(this)),
      previewBuilds(0) {
    previewTimer->setSingleShot(true);
    previewTimer->setInterval(0);
    QObject::connect(previewTimer, &QTimer::timeout, this, [this]() { buildPreview(); });
}

SmsWindow::~SmsWindow() {
    if (pangoAttrList)
        pango_attr_list_unref(pangoAttrList);
    delete emojiHelper;
}

void SmsWindow::createTextMessageWindow(TextParamsBundle text, BubbleParamsBundle bubble,
                                        std::string root, std::string hostName) {
    bundleRoot = root;
    fontsConfText = fcFileAsStr(bundleRoot);
    config = getConfigJson(bundleRoot);
    previewColorspace = getSRGBPreviewColorspace(config, hostName) ? 1 : 0;
    previewEnabled = getEnabledAdvancedTextPreview(config, hostName);
    textBundle = text;
    bubbleBundle = bubble;
    if (!bubbleBundle.tailDeltaCells)
        createTailDeltaCells(bubbleBundle);
    emojiHelper = new EmojiHelper();

    setMinimumWidth(300);
    if (previewEnabled) {
        setMinimumHeight(350);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        resize(screen.width() / 2, screen.height() / 2 + 50);
    } else {
        setMinimumHeight(50);
    }

    if (!text.attrList.empty())
        pangoAttrList = attrListFromString(text.attrList.c_str());
    if (!pangoAttrList)
        pangoAttrList = pango_attr_list_new();

    QVBoxLayout* layout = new QVBoxLayout(this);
    if (previewEnabled)
        setupPreviewWindow(layout);
    setupTextMessageBox(layout);
    setupMainTabs(layout, bundleRoot, config);
    setupSaveButton(layout);
    setupWarningLabel(layout);

    refreshPreview(false);
    show();
    initialized = true;
}

void SmsWindow::setupPreviewWindow(QVBoxLayout* layout) {
    previewLabel = new QLabel("Preview", this);
    previewLabel->setAlignment(Qt::AlignCenter);
    previewLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    previewLabel->setStyleSheet("QLabel { background-color : black; }");
    layout->addWidget(previewLabel);
}

void SmsWindow::setupTextMessageBox(QVBoxLayout* layout) {
    setWindowTitle("Edit Text");
    setWindowFlags(Qt::WindowStaysOnTopHint);
    textEdit = new QTextEdit();
    textEdit->setAcceptRichText(false);
    textEdit->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    textEdit->setFixedHeight(150);
    textEdit->setPlainText(QString::fromStdString(textBundle.textMessage));
    textEdit->setFocus(Qt::OtherFocusReason);
    lastText = textEdit->toPlainText();
    QObject::connect(textEdit, &QTextEdit::textChanged, this, [this]() { textChangedCallback(); });
    QObject::connect(textEdit->document(), &QTextDocument::contentsChange, this,
                     [this](int position, int removed, int added) {
                         onContentsChange(position, removed, added);
                     });
    layout->addWidget(textEdit);
}

void SmsWindow::setupMainTabs(QVBoxLayout* layout, std::string root, Json::Value configuration) {
    const std::string imagesPath = root + kImagesFolderSuffix;
    QTabWidget* tabs = new QTabWidget(this);
    tabs->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    tabs->setTabPosition(QTabWidget::North);
    tabs->setFixedHeight(250);
    const Json::Value emojiFonts = configuration.isObject() && configuration.isMember("emojiFonts")
                                       ? configuration["emojiFonts"]
                                       : Json::Value();

    tabs->addTab(new TextFormatTab(textBundle, imagesPath, &pangoAttrList, textEdit),
                 tr("Advanced Text Formatting"));

    emojiTabs = new QTabWidget(this);
    emojiTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    emojiTabs->setTabPosition(QTabWidget::South);
    for (const EmojiPage& page : kEmojiPages)
        emojiTabs->addTab(new EmojiTab(page.group, textEdit, emojiHelper), tr(page.tabText));
    emojiTabs->addTab(new EmojiFontTab(&textBundle, textEdit, emojiFonts), tr("Settings"));
    emojiTabs->setCurrentIndex(0);
    QObject::connect(emojiTabs, &QTabWidget::currentChanged, this,
                     [this](int index) { tabClicked(index); });
    tabs->addTab(emojiTabs, tr("Emojis"));
    static_cast<EmojiTab*>(emojiTabs->widget(0))->loadEmojis();

    QWidget* corner = new QWidget(tabs);
    QSizePolicy cornerPolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    cornerPolicy.setVerticalStretch(1);
    corner->setSizePolicy(cornerPolicy);
    QHBoxLayout* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 0, 0);
    QPushButton* refreshButton = new QPushButton("🔁");
    refreshButton->setToolTip("Force preview to refresh");
    refreshButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QObject::connect(refreshButton, &QPushButton::clicked, this,
                     [this]() { refreshPreview(false); });
    previewColorspaceComboBox = new QComboBox();
    previewColorspaceComboBox->addItem("Preview Colorspace: None");
    previewColorspaceComboBox->addItem("Preview Colorspace: sRGB");
    previewColorspaceComboBox->setCurrentIndex(previewColorspace);
    previewColorspaceComboBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QObject::connect(previewColorspaceComboBox, &QComboBox::currentIndexChanged, this,
                     [this](int) { refreshPreview(false); });
    cornerLayout->addWidget(refreshButton);
    cornerLayout->addWidget(previewColorspaceComboBox);
    tabs->setCornerWidget(corner, Qt::TopRightCorner);

    layout->addWidget(tabs);
}

void SmsWindow::setupSaveButton(QVBoxLayout* layout) {
    QPushButton* button = new QPushButton("Save and Exit (Ctrl/Cmd + S)", this);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    button->setMaximumHeight(30);
    button->setShortcut(QKeySequence("Ctrl+S"));
    QObject::connect(button, &QPushButton::clicked, this, [this]() { textSaveAndEditPressed(); });
    layout->addWidget(button);
}

void SmsWindow::setupWarningLabel(QVBoxLayout* layout) {
    QLabel* warning = new QLabel("Note: Issues with advanced formatting may occur when editing "
                                 "the text outside of this window",
                                 this);
    warning->setStyleSheet("QLabel { color : #d6bc56; }");
    warning->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    warning->setMaximumHeight(14);
    layout->addWidget(warning);
}

void SmsWindow::onContentsChange(int position, int charsRemoved, int charsAdded) {
    const guint bytePosition = utf8Length(lastText, 0, position);
    const guint removedBytes = utf8Length(lastText, position, charsRemoved);
    const guint addedBytes = utf8Length(textEdit->toPlainText(), position, charsAdded);
    pango_attr_list_update(pangoAttrList, static_cast<int>(bytePosition),
                           static_cast<int>(removedBytes), static_cast<int>(addedBytes));
    emit textEdit->textChanged();
}

void SmsWindow::textChangedCallback() {
    lastText = textEdit->toPlainText();
    refreshPreview(true);
}

void SmsWindow::refreshPreview(bool output) {
    if (!textEdit)
        return;
    textBundle.textMessage = textEdit->toPlainText().toStdString();
    char* attrText = pango_attr_list_to_string(pangoAttrList);
    textBundle.attrList = attrText ? attrText : "";
    g_free(attrText);

    if (previewEnabled && previewLabel && !previewTimer->isActive())
        previewTimer->start();
    if (output && initialized)
        qtTextEditOutputForParent(textBundle);
}

bool SmsWindow::previewPending() const {
    return previewTimer->isActive();
}

// Draws the preview from the records as they are now, at the label's current size.
void SmsWindow::buildPreview() {
    if (!previewEnabled || !previewLabel)
        return;
    ++previewBuilds;
    const int width = previewLabel->width();
    const int height = previewLabel->height();
    const int colourSpace =
        previewColorspaceComboBox ? previewColorspaceComboBox->currentIndex() : 0;
    const std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
    setFCSettings(bundleRoot, fontsConfText, textBundle.emojiFont, config);
    previewLabel->setPixmap(PreviewGenerator().generateTextPreview(
        textBundle, bubbleBundle, textBundle.textMessage, width, height, colourSpace));
}

void SmsWindow::setBubbleBundleFromJSON(std::string json) {
    deserializeBubbleParamsBundle(bubbleBundle, json, false);
    refreshPreview(false);
}

void SmsWindow::setTextBundleFromJSON(std::string json, std::string root) {
    deserializeTextParamsBundle(textBundle, json, root, false);
    refreshPreview(false);
}

void SmsWindow::textSaveAndEditPressed() {
    char* attrText = pango_attr_list_to_string(pangoAttrList);
    textBundle.attrList = attrText ? attrText : "";
    g_free(attrText);
    close();
}

void SmsWindow::tabClicked(int index) {
    if (EmojiTab* page = dynamic_cast<EmojiTab*>(emojiTabs->widget(index)))
        page->loadEmojis();
}

void SmsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshPreview(false);
}
