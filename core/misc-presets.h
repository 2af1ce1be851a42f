#pragma once

#include <string>
#include <vector>

// Names (file stems) of the ".json" files of the bundle's preset folder, extension compared
// without regard to case, in ascending byte order. Raises std::filesystem::filesystem_error when
// the folder is missing or cannot be read.
std::vector<std::string> getPresetFiles(std::string bundleRoot);

// The text of the named preset file, or the empty string when it is not a regular file (opening
// a FIFO or a device could block) or cannot be opened. Names that hold a path separator ("/", and
// the backslash on Windows) or NUL are refused (empty string); "." and ".." alone are looked up
// only among the folder's files. So nothing outside the preset folder is opened, and every listed
// regular file loads (one whose file extension is not lower case is found under its own one).
std::string getPresetJSON(std::string bundleRoot, std::string presetName);
