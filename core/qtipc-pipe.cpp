#include "qtipc-pipe.h"

#include "qtipc.h"

#include <QProcess>

#include <string>

const char* const bubbleRecordEndMarker = "__END__BUBBLE_JSON__";
const char* const textRecordEndMarker = "__END__TEXT_JSON__";

namespace {

constexpr int childWriteWaitMs = 30000;

bool childAcceptsInput(QProcess* process) {
    return process && process->state() == QProcess::Running && process->isWritable();
}

void writeToChild(QProcess* process, const char* text) {
    if (childAcceptsInput(process))
        process->write(text);
}

void waitForChildToRead(QProcess* process) {
    if (childAcceptsInput(process))
        process->waitForBytesWritten(childWriteWaitMs);
}

} // namespace

void writeBubbleBundleToChild(QProcess* process, BubbleParamsBundle bubble) {
    const std::string line = getBubbleParamsJSONStr(bubble);
    writeToChild(process, line.c_str());
    waitForChildToRead(process);
    writeToChild(process, "\n");
    writeToChild(process, bubbleRecordEndMarker);
    writeToChild(process, "\n");
    waitForChildToRead(process);
}

void writeTextBundleToChild(QProcess* process, TextParamsBundle text) {
    const std::string line = getTextParamsJSONStr(text);
    writeToChild(process, line.c_str());
    writeToChild(process, "\n");
    waitForChildToRead(process);
    writeToChild(process, textRecordEndMarker);
    writeToChild(process, "\n");
    waitForChildToRead(process);
}

void writeBundlesToChild(QProcess* process, BubbleParamsBundle bubble, TextParamsBundle text) {
    writeBubbleBundleToChild(process, bubble);
    writeTextBundleToChild(process, text);
}
