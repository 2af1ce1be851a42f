#include "misc-presets.h"

#include "misc-bundle.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

bool hasJsonExtension(const std::filesystem::path& fileName) {
    std::string extension = fileName.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension == ".json";
}

// A name without separators or NUL stays one file name inside the preset folder.
bool isPlainPresetName(const std::string& name) {
#ifdef _WIN32
    const std::string refused("/\\\0", 3);
#else
    const std::string refused("/\0", 2);
#endif
    return name.find_first_of(refused) == std::string::npos;
}

// "." and ".." are never joined to the folder; files listed under them are found by the scan.
bool isDotName(const std::string& name) {
    return name == "." || name == "..";
}

// Only a regular file (or a link to one) is opened: opening a FIFO or a device can block. A file
// larger than kLargestPresetFileBytes is not read (nor one that grows beyond while it is read);
// its path goes to tooLarge.
bool readWholeFile(const std::filesystem::path& path, std::string& text, std::string* tooLarge) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    const auto refuseTooLarge = [&path, tooLarge] {
        if (tooLarge) {
            *tooLarge = path.string();
        }
        return false;
    };
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kLargestPresetFileBytes) {
        return refuseTooLarge();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::string content;
    char chunk[16384];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        content.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (content.size() > kLargestPresetFileBytes) {
            return refuseTooLarge();
        }
    }
    if (file.bad()) {
        return false;
    }
    text = std::move(content);
    return true;
}

} // namespace

std::vector<std::string> getPresetFiles(std::string bundleRoot) {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(bundleRoot + kPresetsFolderSuffix)) {
        const std::filesystem::path fileName = entry.path().filename();
        if (hasJsonExtension(fileName)) {
            names.push_back(fileName.stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string getPresetJSON(std::string bundleRoot, std::string presetName, std::string* tooLarge) {
    if (tooLarge) {
        tooLarge->clear();
    }
    if (!isPlainPresetName(presetName)) {
        return {};
    }
    const std::filesystem::path folder = bundleRoot + kPresetsFolderSuffix;
    std::string text;
    if (!isDotName(presetName) && readWholeFile(folder / (presetName + ".json"), text, tooLarge)) {
        return text;
    }
    // A file listed under another letter case of its extension, or under a dot name.
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path fileName = it->path().filename();
        if (fileName.stem() == presetName && hasJsonExtension(fileName) &&
            readWholeFile(it->path(), text, tooLarge)) {
            return text;
        }
    }
    return {};
}
