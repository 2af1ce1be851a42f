#pragma once

// A throw-away copy of the built bundle for plug-in tests that need their own resources: the
// plug-in binary is linked in, the resources are copied, and tests change files as they need.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class PluginTestBundle {
public:
    PluginTestBundle() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "parvelin-plugin-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        base_ = pattern;
        root_ = base_ / "parvelin.ofx.bundle";
        const fs::path built(PARVELIN_BUNDLE);
        fs::create_directories(root_ / "Contents/Linux-x86-64");
        fs::create_symlink(built / "Contents/Linux-x86-64/parvelin.ofx",
                           root_ / "Contents/Linux-x86-64/parvelin.ofx");
        fs::copy(built / "Contents/Resources", root_ / "Contents/Resources",
                 fs::copy_options::recursive);
    }
    ~PluginTestBundle() {
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
    }
    PluginTestBundle(const PluginTestBundle&) = delete;
    PluginTestBundle& operator=(const PluginTestBundle&) = delete;

    std::string path() const { return root_.string(); }
    std::filesystem::path resource(const std::string& relative) const {
        return root_ / "Contents/Resources" / relative;
    }

    void write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = resource(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void remove(const std::string& relative) const {
        std::filesystem::remove_all(resource(relative));
    }

private:
    std::filesystem::path base_;
    std::filesystem::path root_;
};
