#pragma once

#include <string>
#include <vector>

// Collects what a child process prints, in whatever pieces it arrives, and hands back every
// complete line in order (without its line break). A line that has not ended yet is kept until
// its rest arrives.
class ChildOutputLineBuffer {
public:
    std::vector<std::string> appendAndTakeLines(const std::string& chunk);
    const std::string& pendingText() const { return pending; }

private:
    std::string pending;
};
