#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Collects what a child process prints, in whatever pieces it arrives, and hands back every
// complete line in order (without its line break). A line that has not ended yet is kept until
// its rest arrives. A line longer than the limit is dropped as soon as it passes the limit: what
// came of it is freed and its rest, up to its line break, is skipped.
class ChildOutputLineBuffer {
public:
    static constexpr std::size_t kDefaultMaxLineBytes = 16 * 1024 * 1024;

    explicit ChildOutputLineBuffer(std::size_t maxLineBytes = kDefaultMaxLineBytes)
        : maxLineBytes(maxLineBytes) {}

    std::vector<std::string> appendAndTakeLines(const std::string& chunk);
    const std::string& pendingText() const { return pending; }
    // Lines dropped for their length so far, the one being skipped included.
    std::size_t droppedLineCount() const { return droppedLines; }

private:
    std::size_t maxLineBytes;
    std::string pending;
    bool skipping = false; // in a dropped line, until its line break
    std::size_t droppedLines = 0;
};
