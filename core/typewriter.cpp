#include "typewriter.h"

const char* const TypeWriter::backspaceToken = "___(BACKSPACE)___";

TypeWriter::TypeWriter()
    : generator(1),
      defaultMistakeCharset("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ,./;-=[]'") {}

TypeWriter::~TypeWriter() = default;

void TypeWriter::setupTypewriterTable(int, std::string, int, double, double, std::string) {}
std::string TypeWriter::getMessageAtFrameTime(double) const { return message; }
void TypeWriter::clearTypewriterTable() { typewriterTable.clear(); }
void TypeWriter::parseNeighborJSONFile(const std::string&) {}
void TypeWriter::initFrameMap(int frames) {
    frameCount = frames;
    typewriterTable.assign(frames > 0 ? frames : 0, std::string());
}
void TypeWriter::assignSpaceFrame(int, int) {}
void TypeWriter::assignRevealFrames(const std::string&, int, int, double) {}
void TypeWriter::assignFramesForLowBudget(int, int, const std::string&, int) {}
std::string TypeWriter::generateMistakeCharacter(const std::string&) { return {}; }
bool TypeWriter::validateFrameRange(int frames) const { return frames == frameCount; }
