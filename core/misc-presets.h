#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Names (file stems) of the ".json" files of the bundle's preset folder, extension compared
// without regard to case, in ascending byte order. Raises std::filesystem::filesystem_error when
// the folder is missing or cannot be read.
std::vector<std::string> getPresetFiles(std::string bundleRoot);

// Preset files larger than this are not read. A preset is a JSON object of about a hundred style
// keys (the shipped ones hold 3 KB); 1 MiB leaves room for a long "attrList" while a file of
// gigabytes is never read into memory.
constexpr std::uintmax_t kLargestPresetFileBytes = 1024 * 1024;

// The text of the named preset file, or the empty string when it is not a regular file (opening
// a FIFO or a device could block), cannot be opened or is larger than kLargestPresetFileBytes;
// tooLarge, when given, holds the path of a file refused for its size, else the empty string.
// Names that hold a path separator ("/", and the backslash on Windows) or NUL are refused (empty
// string); "." and ".." alone are looked up only among the folder's files. So nothing outside the
// preset folder is opened, and every listed regular file loads (one whose file extension is not
// lower case is found under its own one).
std::string getPresetJSON(std::string bundleRoot, std::string presetName,
                          std::string* tooLarge = nullptr);
