#include "misc-presets.h"

#include "misc-bundle.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

bool hasJsonExtension(const std::filesystem::path& fileName) {
    std::string extension = fileName.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension == ".json";
}

bool isPlainPresetName(const std::string& name) {
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           name.find("..") == std::string::npos;
}

bool readWholeFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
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

std::string getPresetJSON(std::string bundleRoot, std::string presetName) {
    if (!isPlainPresetName(presetName)) {
        return {};
    }
    const std::filesystem::path folder = bundleRoot + kPresetsFolderSuffix;
    std::string text;
    if (readWholeFile(folder / (presetName + ".json"), text)) {
        return text;
    }
    // A file listed under another letter case of its extension.
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path fileName = it->path().filename();
        if (fileName.stem() == presetName && hasJsonExtension(fileName) &&
            readWholeFile(it->path(), text)) {
            return text;
        }
    }
    return {};
}
