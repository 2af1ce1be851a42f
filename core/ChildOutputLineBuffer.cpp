#include "ChildOutputLineBuffer.h"

std::vector<std::string> ChildOutputLineBuffer::appendAndTakeLines(const std::string& chunk) {
    pending += chunk;
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
        lines.push_back(pending.substr(start, end - start));
        start = end + 1;
    }
    pending.erase(0, start);
    return lines;
}
