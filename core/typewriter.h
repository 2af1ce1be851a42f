#pragma once

#include <QRandomGenerator>
#include <json/json.h>

#include <string>
#include <vector>

// Simulates a person typing a message over a number of frames. The simulation is built once
// into a per-frame keystroke table; reading the text at a frame time only walks that table.
class TypeWriter {
public:
    TypeWriter();
    ~TypeWriter();
    TypeWriter(const TypeWriter&) = default;
    TypeWriter& operator=(const TypeWriter&) = default;

    void setupTypewriterTable(int frames, std::string message, int seed, double typingSpeed,
                              double accuracy, std::string mistakeCharset);
    std::string getMessageAtFrameTime(double frameTime) const;
    void clearTypewriterTable();
    void parseNeighborJSONFile(const std::string& path);
    void initFrameMap(int frames);
    void assignSpaceFrame(int frame, int range);
    void assignRevealFrames(const std::string& word, int startFrame, int budget, double accuracy);
    void assignFramesForLowBudget(int graphemeCount, int budget, const std::string& word,
                                  int startFrame);
    std::string generateMistakeCharacter(const std::string& grapheme);
    bool validateFrameRange(int frames) const;

    static const char* const backspaceToken;

    QRandomGenerator generator;
    int frameCount = 0;
    std::string message;
    std::vector<std::string> typewriterTable;
    std::string mistakeCharset;
    std::string defaultMistakeCharset;
    Json::Value neighborKeys;

private:
    // Appends to a table entry, first extending the table up to that entry when needed.
    void appendToEntry(int frame, const std::string& text);
};
