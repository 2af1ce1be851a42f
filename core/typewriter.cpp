#include "typewriter.h"

#include "TextReveal.h"
#include "grapheme-clusters.h"
#include "json-text.h"
#include "saturating-int.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

const char* const TypeWriter::backspaceToken = "___(BACKSPACE)___";

namespace {

bool hasLineBreak(const std::string& grapheme) {
    return grapheme.find_first_of("\n\r") != std::string::npos;
}

// Tokens as std::getline(stream, token, ' ') reads them until it fails.
std::vector<std::string> splitAtSpaces(const std::string& message) {
    std::vector<std::string> tokens;
    std::istringstream stream(message);
    std::string token;
    while (std::getline(stream, token, ' ')) {
        tokens.push_back(token);
    }
    return tokens;
}

// Removes the last grapheme cluster of a UTF-8 text; the bytes in front of it are kept as they
// are whenever the text's tail is valid UTF-8.
void removeLastGrapheme(std::string& text) {
    if (text.empty()) {
        return;
    }
    const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const qsizetype start = lastGraphemeClusterStart(utf16);
    const std::string last = utf16.mid(start).toStdString();
    if (text.size() >= last.size() &&
        text.compare(text.size() - last.size(), last.size(), last) == 0) {
        text.resize(text.size() - last.size());
    } else {
        text = utf16.left(start).toStdString();
    }
}

// The array element as a string; numbers read as their decimal text, containers as "".
std::string elementAsString(const Json::Value& element) {
    if (element.isArray() || element.isObject()) {
        return {};
    }
    return element.asString();
}

} // namespace

TypeWriter::TypeWriter()
    : generator(1),
      defaultMistakeCharset("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ,./;-=[]'") {}

TypeWriter::~TypeWriter() = default;

void TypeWriter::setupTypewriterTable(int frames, std::string message, int seed, double typingSpeed,
                                      double accuracy, std::string mistakeCharset) {
    this->message = std::move(message);
    this->mistakeCharset = std::move(mistakeCharset);
    frameCount = frames;
    if (frames < 2) {
        typewriterTable.assign(1, this->message);
        return;
    }
    generator = QRandomGenerator(static_cast<quint32>(seed));
    initFrameMap(frames);

    const int graphemeTotal = getUTFLength(this->message);
    const std::vector<std::string> tokens = splitAtSpaces(this->message);
    const int spaces = static_cast<int>(tokens.size()) - 1;

    // Speeds outside 0 to 1 would give budgets beyond the frames (or below zero).
    const double speed = std::clamp(typingSpeed, 0.0, 1.0);
    int pauseBudget = saturatingInt((1.0 - speed) * frames);
    if (pauseBudget == 0 && spaces <= frames) {
        pauseBudget = spaces;
    }
    const int perSpace = spaces > 0 ? pauseBudget / spaces : 0;
    if (tokens.empty()) {
        return;
    }

    std::vector<int> tokenGraphemes;
    tokenGraphemes.reserve(tokens.size());
    for (const std::string& token : tokens) {
        tokenGraphemes.push_back(getUTFLength(token));
    }
    // A space can join a following combining mark into one grapheme, so G - S may drop to 0 or
    // below. The typing frames are then shared by the graphemes the tokens hold themselves.
    int typedGraphemes = graphemeTotal - spaces;
    if (typedGraphemes < 1) {
        typedGraphemes = 0;
        for (int count : tokenGraphemes) {
            typedGraphemes += count;
        }
        typedGraphemes = std::max(typedGraphemes, 1);
    }
    const double perChar =
        static_cast<double>(frames - pauseBudget) * (1.0 / static_cast<double>(typedGraphemes));

    long long frame = 1;
    for (std::size_t j = 0; j < tokens.size(); ++j) {
        if (j > 0) {
            assignSpaceFrame(static_cast<int>(std::min<long long>(frame, INT_MAX)), perSpace);
            frame += perSpace;
        }
        const int budget = saturatingInt(tokenGraphemes[j] * perChar);
        assignRevealFrames(tokens[j], static_cast<int>(std::min<long long>(frame, INT_MAX)), budget,
                           accuracy);
        frame += budget;
    }
}

std::string TypeWriter::getMessageAtFrameTime(double frameTime) const {
    if (frameCount < 2) {
        return message;
    }
    if (!(frameTime > 0)) {
        return {};
    }
    std::string text;
    for (std::size_t n = 0; n < typewriterTable.size() && static_cast<double>(n) < frameTime; ++n) {
        const std::string& entry = typewriterTable[n];
        if (entry.empty()) {
            continue;
        }
        if (entry == backspaceToken) {
            removeLastGrapheme(text);
        } else {
            text += entry;
        }
    }
    return text;
}

void TypeWriter::clearTypewriterTable() {
    typewriterTable.clear();
}

void TypeWriter::parseNeighborJSONFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    Json::Value root;
    if (parseJsonText(text, root)) {
        neighborKeys = root;
    } else {
        neighborKeys = Json::Value();
    }
}

void TypeWriter::initFrameMap(int frames) {
    frameCount = frames;
    typewriterTable.assign(frames > 0 ? frames : 0, std::string());
}

void TypeWriter::assignSpaceFrame(int frame, int range) {
    if (range < 1) {
        appendToEntry(frame, " ");
        return;
    }
    const quint32 r = generator.generate();
    const quint32 index = static_cast<quint32>(frame) + r % static_cast<quint32>(range);
    if (index < typewriterTable.size()) {
        typewriterTable[index] += ' ';
    } else if (!typewriterTable.empty()) {
        typewriterTable.back() += ' ';
    } else {
        appendToEntry(frame, " ");
    }
}

void TypeWriter::assignRevealFrames(const std::string& word, int startFrame, int budget,
                                    double accuracy) {
    const std::vector<std::string> graphemes = getGraphemes(word);
    const int graphemeCount = static_cast<int>(graphemes.size());
    if (budget < 2) {
        appendToEntry(startFrame, word);
        return;
    }
    if (graphemeCount > budget) {
        assignFramesForLowBudget(graphemeCount, budget, word, startFrame);
        return;
    }

    // Keystroke slots: distinct frame offsets inside the budget; each mistake adds two slots,
    // one for the wrong key and one for its backspace.
    int maxMistakes = std::min((budget - graphemeCount) / 2, graphemeCount);
    std::size_t target = static_cast<std::size_t>(graphemeCount);
    std::vector<int> keySlots;
    std::vector<bool> taken(static_cast<std::size_t>(budget), false);
    std::vector<bool> isMistake(static_cast<std::size_t>(budget), false);
    while (keySlots.size() < target) {
        const int slot = static_cast<int>(generator.generate() % static_cast<quint32>(budget));
        if (taken[static_cast<std::size_t>(slot)]) {
            continue;
        }
        taken[static_cast<std::size_t>(slot)] = true;
        keySlots.push_back(slot);
        const float draw = static_cast<float>(generator.generateDouble());
        if (static_cast<double>(draw) > accuracy && maxMistakes > 0) {
            isMistake[keySlots.size() - 1] = true;
            target += 2;
            --maxMistakes;
        }
    }
    std::sort(keySlots.begin(), keySlots.end());

    std::size_t cursor = 0;
    std::string carry;
    // Frame in which a pending line break was reached; it is typed there when no later keystroke
    // of the word takes it along.
    int carryFrame = startFrame;
    const auto graphemeAt = [&](std::size_t index) {
        return index < graphemes.size() ? graphemes[index] : std::string();
    };
    std::size_t i = 0;
    while (i < keySlots.size()) {
        const int frame = startFrame + keySlots[i];
        if (isMistake[i]) {
            appendToEntry(frame, generateMistakeCharacter(graphemeAt(cursor)));
            if (i + 1 == keySlots.size()) {
                break;
            }
            appendToEntry(startFrame + keySlots[i + 1], backspaceToken);
            i += 2;
            continue;
        }
        const std::string grapheme = graphemeAt(cursor);
        if (cursor < graphemes.size()) {
            ++cursor;
        }
        if (hasLineBreak(grapheme)) {
            if (carry.empty()) {
                carryFrame = frame;
            }
            carry += grapheme;
        } else {
            appendToEntry(frame, carry + grapheme);
            carry.clear();
        }
        ++i;
    }
    if (!carry.empty()) {
        appendToEntry(carryFrame, carry);
    }
}

void TypeWriter::assignFramesForLowBudget(int graphemeCount, int budget, const std::string& word,
                                          int startFrame) {
    if (budget < 1) {
        appendToEntry(startFrame, word);
        return;
    }
    const int perFrame = graphemeCount / budget;
    const int last = startFrame + budget - 1;
    int frame = startFrame;
    int counter = 0;
    std::string carry;
    for (const std::string& grapheme : getGraphemes(word)) {
        ++counter;
        if (hasLineBreak(grapheme)) {
            carry += grapheme;
            continue;
        }
        appendToEntry(frame, carry + grapheme);
        carry.clear();
        if (counter >= perFrame && frame < last) {
            ++frame;
            counter = 0;
        }
    }
    // A line break that ends the word is typed in the frame it was reached in.
    if (!carry.empty()) {
        appendToEntry(frame, carry);
    }
}

std::string TypeWriter::generateMistakeCharacter(const std::string& grapheme) {
    if (!mistakeCharset.empty() && neighborKeys.isObject() &&
        mistakeCharset.find(grapheme) != std::string::npos) {
        const Json::Value* neighbors =
            neighborKeys.find(grapheme.data(), grapheme.data() + grapheme.size());
        if (neighbors != nullptr && neighbors->isArray() && !neighbors->empty()) {
            const quint32 r = generator.generate();
            return elementAsString(
                (*neighbors)[static_cast<Json::ArrayIndex>(r % neighbors->size())]);
        }
    }
    const std::vector<std::string> characters =
        getGraphemes(mistakeCharset.empty() ? defaultMistakeCharset : mistakeCharset);
    const quint32 r = generator.generate();
    if (characters.empty()) {
        return {};
    }
    return characters[r % static_cast<quint32>(characters.size())];
}

bool TypeWriter::validateFrameRange(int frames) const {
    return frames == frameCount;
}

void TypeWriter::appendToEntry(int frame, const std::string& text) {
    // Frames before the table cannot occur with typing speeds from 0 to 1; they go to entry 0.
    const std::size_t index = frame > 0 ? static_cast<std::size_t>(frame) : 0;
    if (index >= typewriterTable.size()) {
        typewriterTable.resize(index + 1);
    }
    typewriterTable[index] += text;
}
