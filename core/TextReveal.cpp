#include "TextReveal.h"

#include "grapheme-clusters.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool isWordSeparator(unsigned char c) {
    return c == '\t' || c == '\n' || c == ' ';
}

bool isLineSeparator(unsigned char c) {
    return c == '\n' || c == '\r';
}

bool hasLineBreak(const QString& grapheme) {
    return grapheme.contains(QLatin1Char('\n')) || grapheme.contains(QLatin1Char('\r'));
}

// total * fraction rounded to the nearest integer, halves away from zero, clamped to int.
int revealTarget(int total, double fraction) {
    const double n = std::round(static_cast<double>(total) * fraction);
    if (n >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (n <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(n);
}

template <typename IsSeparator> int countRuns(const char* text, IsSeparator isSeparator) {
    if (text == nullptr) {
        return 0;
    }
    int runs = 0;
    bool inRun = false;
    for (const char* p = text; *p != '\0'; ++p) {
        const bool separator = isSeparator(static_cast<unsigned char>(*p));
        if (!separator && !inRun) {
            ++runs;
        }
        inRun = !separator;
    }
    return runs;
}

// Copies the message up to the n-th separator byte; the whole message when there are fewer
// (also for n below 0, which the count never reaches).
template <typename IsSeparator>
std::string copyUntilSeparator(const std::string& message, int n, IsSeparator isSeparator) {
    int separators = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (isSeparator(static_cast<unsigned char>(message[i]))) {
            ++separators;
        }
        if (separators == n) {
            return message.substr(0, i);
        }
    }
    return message;
}

std::string revealCharacters(const std::string& message, double fraction) {
    std::string withoutBreaks;
    withoutBreaks.reserve(message.size());
    for (char c : message) {
        if (!isLineSeparator(static_cast<unsigned char>(c))) {
            withoutBreaks += c;
        }
    }
    const int n = revealTarget(getUTFLength(withoutBreaks), fraction);
    if (n < 1) {
        return {};
    }
    const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    std::string result;
    int counted = 0;
    qsizetype start = 0;
    for (qsizetype end : graphemeClusterEnds(text)) {
        const QString grapheme = text.mid(start, end - start);
        result += grapheme.toStdString();
        start = end;
        if (!hasLineBreak(grapheme) && ++counted == n) {
            return result;
        }
    }
    // Fewer counted graphemes than n: the whole message, re-encoded like every other result of
    // this mode.
    return result;
}

} // namespace

std::string revealText(std::string message, int revealType, double fraction) {
    if (revealType != RevealCharacter && revealType != RevealWord && revealType != RevealLine) {
        return message;
    }
    // Callers treat a NaN fraction as "no reveal".
    if (std::isnan(fraction)) {
        return message;
    }
    if (message.empty()) {
        return {};
    }
    switch (revealType) {
    case RevealCharacter:
        return revealCharacters(message, fraction);
    case RevealWord:
        return copyUntilSeparator(message, revealTarget(countWords(message.c_str()), fraction),
                                  isWordSeparator);
    default:
        return copyUntilSeparator(message, revealTarget(countLines(message.c_str()), fraction),
                                  isLineSeparator);
    }
}

int getUTFLength(const std::string& text) {
    const std::size_t count =
        graphemeClusterEnds(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
            .size();
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX));
}

std::string getVisualSubstring(const std::string& text, int count) {
    if (count <= 0) {
        return {};
    }
    const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const std::vector<qsizetype> ends = graphemeClusterEnds(utf16);
    if (ends.empty()) {
        return {};
    }
    const std::size_t taken = std::min(static_cast<std::size_t>(count), ends.size());
    return utf16.left(ends[taken - 1]).toStdString();
}

std::vector<std::string> getGraphemes(const std::string& text) {
    const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::vector<std::string> graphemes;
    qsizetype start = 0;
    for (qsizetype end : graphemeClusterEnds(utf16)) {
        graphemes.push_back(utf16.mid(start, end - start).toStdString());
        start = end;
    }
    return graphemes;
}

int countWords(const char* text) {
    return countRuns(text, isWordSeparator);
}

int countLines(const char* text) {
    return countRuns(text, isLineSeparator);
}
