#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A bundle folder under the system's temporary folder, removed with the object.
class TempBundle {
public:
    TempBundle() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "parvelin-bundle-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
    }
    ~TempBundle() {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    TempBundle(const TempBundle&) = delete;
    TempBundle& operator=(const TempBundle&) = delete;

    const std::string& root() const { return root_; }

    // Writes a file at root + suffix, creating its folders.
    void write(const std::string& suffix, const std::string& content) const {
        const std::filesystem::path path = root_ + suffix;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    void makeFolder(const std::string& suffix) const {
        std::filesystem::create_directories(root_ + suffix);
    }

private:
    std::string root_;
};
