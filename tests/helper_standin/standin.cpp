// Stand-in for parvelin_qt_helper in process tests. It reads its standard input the way the
// helper does (lines joined until an end marker) and records what it received, then follows a
// script that prints result lines, waits or reads more input.
//
// Environment:
//   PARVELIN_STANDIN_DIR     folder for "args.txt" (per start a line "--", then one argument per
//                            line) and "input.txt" (every byte read from standard input, appended
//                            as it arrives)
//   PARVELIN_STANDIN_SCRIPT  script file, one command per line (optional):
//     print TEXT       write TEXT and a line break to standard output, in one write
//     write TEXT       write TEXT without a line break
//     fill N           write N bytes "x" without a line break
//   In TEXT, "<NL>" stands for a line break.
//     sleep MS         pause
//     wait-file PATH   wait until PATH exists (at most 30 s)
//     touch PATH       create PATH
//     read-records N   read until N more text records have ended
//     read-eof         read until standard input ends
//     exit CODE        end with CODE
//   Without a script the program ends with code 0 after its first reading.
//   PARVELIN_STANDIN_EXIT_AT_ONCE  when set, the program ends with code 3 before reading anything.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

const std::string bubbleMarker = "__END__BUBBLE_JSON__";
const std::string textMarker = "__END__TEXT_JSON__";

std::string folder() {
    const char* dir = std::getenv("PARVELIN_STANDIN_DIR");
    return dir ? dir : "";
}

std::string withLineBreaks(std::string text) {
    const std::string token = "<NL>";
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at))
        text.replace(at, token.size(), "\n");
    return text;
}

bool fileExists(const std::string& path) {
    return std::ifstream(path).good();
}

// Reads one line from standard input and appends its exact bytes to input.txt. Returns false at
// the end of the input.
bool readRecordedLine(std::string& line) {
    if (!std::getline(std::cin, line))
        return false;
    const bool hadLineBreak = !std::cin.eof();
    if (!folder().empty()) {
        std::ofstream input(folder() + "/input.txt", std::ios::binary | std::ios::app);
        input << line << (hadLineBreak ? "\n" : "");
    }
    return true;
}

// Reads until `count` text records have ended (or the input ends).
void readTextRecords(int count) {
    std::string line;
    while (count > 0 && readRecordedLine(line)) {
        if (line == textMarker)
            --count;
    }
}

void readFirstRecords(const std::string& mode) {
    std::string line;
    if (mode == "advancedTextEdit") {
        bool bubbleDone = false, textDone = false;
        while (!(bubbleDone && textDone) && readRecordedLine(line)) {
            if (line == bubbleMarker)
                bubbleDone = true;
            else if (line == textMarker)
                textDone = true;
        }
    } else if (mode == "fontSelectorButton") {
        readTextRecords(1);
    }
}

int runScript(const std::string& path) {
    std::ifstream script(path);
    std::string line;
    while (std::getline(script, line)) {
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        if (command == "print") {
            std::cout << withLineBreaks(argument + "<NL>") << std::flush;
        } else if (command == "write") {
            std::cout << withLineBreaks(argument) << std::flush;
        } else if (command == "fill") {
            const std::string block(64 * 1024, 'x');
            for (long long left = std::atoll(argument.c_str()); left > 0;
                 left -= static_cast<long long>(block.size()))
                std::cout.write(block.data(), static_cast<std::streamsize>(std::min<long long>(
                                                  left, static_cast<long long>(block.size()))));
            std::cout << std::flush;
        } else if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argument.c_str())));
        } else if (command == "wait-file") {
            for (int i = 0; i < 3000 && !fileExists(argument); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (command == "touch") {
            std::ofstream(argument).put('\n');
        } else if (command == "read-records") {
            readTextRecords(std::atoi(argument.c_str()));
        } else if (command == "read-eof") {
            std::string ignored;
            while (readRecordedLine(ignored)) {
            }
        } else if (command == "exit") {
            return std::atoi(argument.c_str());
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!folder().empty()) {
        std::ofstream args(folder() + "/args.txt", std::ios::binary | std::ios::app);
        args << "--\n";
        for (int i = 1; i < argc; ++i)
            args << argv[i] << "\n";
    }
    if (std::getenv("PARVELIN_STANDIN_EXIT_AT_ONCE"))
        return 3;
    readFirstRecords(argc > 1 ? argv[1] : "");
    const char* script = std::getenv("PARVELIN_STANDIN_SCRIPT");
    return script ? runScript(script) : 0;
}
