#include "helper-startup.h"

#include "fontselectorwindow.h"
#include "json-text.h"
#include "misc.h"
#include "qtipc-pipe.h"
#include "qtipc.h"
#include "smswindow.h"

#include <QApplication>
#include <QColor>
#include <QMessageBox>
#include <QMetaObject>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <thread>
#include <vector>

void outputSuppresor(QtMsgType, const QMessageLogContext&, const QString&) {}

QPalette getQTColorPalette() {
    QPalette palette;
    const QColor dark(53, 53, 53);
    palette.setBrush(QPalette::All, QPalette::Window, dark);
    palette.setBrush(QPalette::All, QPalette::WindowText, QColor(Qt::white));
    palette.setBrush(QPalette::All, QPalette::Base, QColor(15, 15, 15));
    palette.setBrush(QPalette::All, QPalette::AlternateBase, dark);
    palette.setBrush(QPalette::All, QPalette::ToolTipBase, QColor(Qt::white));
    palette.setBrush(QPalette::All, QPalette::ToolTipText, QColor(Qt::black)); // on the white base
    palette.setBrush(QPalette::All, QPalette::Text, QColor(Qt::white));
    palette.setBrush(QPalette::All, QPalette::PlaceholderText, QColor(Qt::white));
    palette.setBrush(QPalette::All, QPalette::Button, dark);
    palette.setBrush(QPalette::All, QPalette::ButtonText, QColor(Qt::white));
    palette.setBrush(QPalette::All, QPalette::BrightText, QColor(Qt::red));
    palette.setBrush(QPalette::All, QPalette::Highlight, QColor(142, 45, 197).lighter(150));
    palette.setBrush(QPalette::All, QPalette::HighlightedText, QColor(Qt::black));
    return palette;
}

std::string qtScaleFactorText(double scaleFactor) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", scaleFactor);
    return text;
}

namespace {

// One line up to "\n" or the end of input; false when no line could be read (failure, a bad state
// or the end of input before any character), so a last line without its line feed still counts.
bool readLine(std::istream& input, std::string& line) {
    std::getline(input, line);
    return !input.fail();
}

} // namespace

bool readFirstBundlePair(std::istream& input, std::string& bubbleText, std::string& textText,
                         bool* bubbleEnded, bool* textEnded) {
    bool bubbleDone = false;
    bool textDone = false;
    std::string line;
    while (!(bubbleDone && textDone)) {
        if (!readLine(input, line)) {
            if (bubbleEnded)
                *bubbleEnded = bubbleDone;
            if (textEnded)
                *textEnded = textDone;
            return false;
        }
        if (line == bubbleRecordEndMarker)
            bubbleDone = true;
        else if (line == textRecordEndMarker)
            textDone = true;
        else if (bubbleDone)
            textText += line;
        else
            bubbleText += line;
    }
    if (bubbleEnded)
        *bubbleEnded = true;
    if (textEnded)
        *textEnded = true;
    return true;
}

bool readTextBundle(std::istream& input, std::string& textText) {
    std::string line;
    while (readLine(input, line)) {
        if (line == textRecordEndMarker)
            return true;
        textText += line;
    }
    return false;
}

void stdinListener(SmsWindow* window, std::string bundleRoot) {
    std::string accumulator;
    std::string line;
    while (readLine(std::cin, line)) {
        if (line == bubbleRecordEndMarker) {
            QMetaObject::invokeMethod(
                window, [window, text = accumulator]() { window->setBubbleBundleFromJSON(text); },
                Qt::QueuedConnection);
            accumulator.clear();
        } else if (line == textRecordEndMarker) {
            QMetaObject::invokeMethod(
                window,
                [window, text = accumulator, bundleRoot]() {
                    window->setTextBundleFromJSON(text, bundleRoot);
                },
                Qt::QueuedConnection);
            accumulator.clear();
        } else {
            accumulator += line;
        }
    }
}

double configuredScaleFactor(const Json::Value& config) {
    if (!config.isObject() || !config.isMember("qtScaleFactor") ||
        !config["qtScaleFactor"].isNumeric())
        return 1.0;
    const double factor = config["qtScaleFactor"].asDouble();
    // Outside this range Qt either fails (0, negative) or runs out of memory: like no number.
    if (!std::isfinite(factor) || factor < kMinScaleFactor || factor > kMaxScaleFactor)
        return 1.0;
    return factor;
}

namespace {

int showInvalidModeMessage() {
    QMessageBox box(QMessageBox::Critical, QString(),
                    "Invalid argument passed to parvalin_qt_helper - Could not create correct "
                    "helper window");
    box.exec();
    return -1;
}

// Exit code when standard input ends before the first records are complete.
constexpr int kIncompleteInputExitCode = 1;

// One line on standard error about input that ended early: the end markers that never came, and
// that the bubble record did not parse when that is so. Written straight to the stream: the Qt
// message handler drops every message, and standard output carries only results.
int reportIncompleteInput(const std::vector<std::string>& missingMarkers, bool bubbleUnparsed) {
    std::string message = "parvelin_qt_helper: standard input ended before ";
    for (std::size_t i = 0; i < missingMarkers.size(); ++i)
        message += (i > 0 ? " and \"" : "\"") + missingMarkers[i] + "\"";
    message += " arrived";
    if (bubbleUnparsed)
        message += "; the bubble record before \"" + std::string(bubbleRecordEndMarker) +
                   "\" did not parse";
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    return kIncompleteInputExitCode;
}

} // namespace

int runParvelinHelper(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string bundleRoot = argc > 2 ? argv[2] : "";
    const std::string hostName = argc > 3 ? argv[3] : "";

    const Json::Value config = getConfigJson(bundleRoot);
    qputenv("QT_SCALE_FACTOR",
            QByteArray::fromStdString(qtScaleFactorText(configuredScaleFactor(config))));
    qInstallMessageHandler(outputSuppresor);

    static int qtArgc;
    qtArgc = argc;
    QApplication* application = new QApplication(qtArgc, nullptr);
    QApplication::setStyle("fusion");
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QApplication::setPalette(getQTColorPalette());

    if (argc < 4)
        return showInvalidModeMessage();

    if (mode == "advancedTextEdit") {
        SmsWindow* window = new SmsWindow();
        std::string bubbleText;
        std::string textText;
        bool bubbleEnded = false, textEnded = false;
        if (!readFirstBundlePair(std::cin, bubbleText, textText, &bubbleEnded, &textEnded)) {
            std::vector<std::string> missing;
            if (!bubbleEnded)
                missing.push_back(bubbleRecordEndMarker);
            if (!textEnded)
                missing.push_back(textRecordEndMarker);
            Json::Value bubble;
            const bool unparsed =
                bubbleEnded && !(parseJsonText(bubbleText, bubble) && bubble.isObject());
            return reportIncompleteInput(missing, unparsed);
        }
        BubbleParamsBundle bubble;
        deserializeBubbleParamsBundle(bubble, bubbleText, false);
        if (!bubble.tailDeltaCells)
            createTailDeltaCells(bubble);
        TextParamsBundle text;
        deserializeTextParamsBundle(text, textText, bundleRoot, false);
        std::thread(stdinListener, window, bundleRoot).detach();
        window->createTextMessageWindow(text, bubble, bundleRoot, hostName);
    } else if (mode == "fontSelectorButton") {
        FontSelectorWindow* window = new FontSelectorWindow();
        std::string textText;
        if (!readTextBundle(std::cin, textText))
            return reportIncompleteInput({textRecordEndMarker}, false);
        TextParamsBundle text;
        deserializeTextParamsBundle(text, textText, bundleRoot, false);
        window->createFontSelectorWindow(text);
    } else {
        return showInvalidModeMessage();
    }
    application->exec();
    return 0;
}
