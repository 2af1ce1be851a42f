#include "ChildOutputLineBuffer.h"

std::vector<std::string> ChildOutputLineBuffer::appendAndTakeLines(const std::string& chunk) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < chunk.size()) {
        const std::string::size_type end = chunk.find('\n', start);
        const std::string::size_type pieceEnd = end == std::string::npos ? chunk.size() : end;
        if (!skipping) {
            if (pieceEnd - start > maxLineBytes - pending.size()) {
                pending = std::string();
                skipping = true;
                ++droppedLines;
            } else {
                pending.append(chunk, start, pieceEnd - start);
            }
        }
        if (end == std::string::npos) {
            break;
        }
        if (!skipping) {
            lines.push_back(std::move(pending));
        }
        pending.clear();
        skipping = false;
        start = end + 1;
    }
    return lines;
}
