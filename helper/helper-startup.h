#pragma once

#include <QPalette>
#include <QString>
#include <QtGlobal>
#include <json/json.h>

#include <istream>
#include <string>

class SmsWindow;

// Qt message handler that discards every message, so standard output carries only results.
void outputSuppresor(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The program's dark Fusion palette.
QPalette getQTColorPalette();

// The scale factor for QT_SCALE_FACTOR: the configuration's "qtScaleFactor" when it is a finite
// number from kMinScaleFactor to kMaxScaleFactor, else 1.0.
double configuredScaleFactor(const Json::Value& config);
inline constexpr double kMinScaleFactor = 0.25;
inline constexpr double kMaxScaleFactor = 8.0;

// The scale factor as written to QT_SCALE_FACTOR: six decimals.
std::string qtScaleFactorText(double scaleFactor);

// The first bubble and text texts on the input: lines before the bubble marker go to the bubble
// text, lines after it to the text text, until both markers have arrived. False when the input
// ends before that; a marker that ends the input without its line feed counts. The flags, when
// given, tell which markers arrived.
bool readFirstBundlePair(std::istream& input, std::string& bubbleText, std::string& textText,
                         bool* bubbleEnded = nullptr, bool* textEnded = nullptr);

// The text record's lines up to the text marker. False when the input ends before it.
bool readTextBundle(std::istream& input, std::string& textText);

// Reads further bubble and text texts and queues each to the window's event loop, until the
// input ends or fails.
void stdinListener(SmsWindow* window, std::string bundleRoot);

// The whole program: start-up, mode dispatch and event loop; returns the exit code.
int runParvelinHelper(int argc, char** argv);
