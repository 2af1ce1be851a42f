#pragma once

// A plug-in bundle in a temporary folder for tests that start the helper program: a copy of the
// built plug-in and its resources, the stand-in helper as parvelin_qt_helper (unless left out)
// and a config.json written by the test. The stand-in records what it gets in a folder of its
// own and follows a script the test writes (tests/helper_standin/standin.cpp).

#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class StandinBundle {
public:
    // A configuration whose "all" host object sets the exec mode and the output-as-linear
    // default.
    static Json::Value config(bool execMode, bool outputAsLinear = false) {
        Json::Value all(Json::objectValue);
        all["execQtAppWin32"] = execMode;
        all["defaultOutputAsLinear"] = outputAsLinear;
        Json::Value root(Json::objectValue);
        root["hosts"]["all"] = all;
        return root;
    }

    explicit StandinBundle(const Json::Value& configuration, bool withHelper = true) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "parvelin-launch-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        bundle_ = folder_ + "/parvelin.ofx.bundle";
        const fs::path built(PARVELIN_BUNDLE);
        fs::create_directories(binaryFolder());
        fs::copy_file(built / "Contents/Linux-x86-64/parvelin.ofx",
                      binaryFolder() + "/parvelin.ofx");
        fs::copy(built / "Contents/Resources", bundle_ + "/Contents/Resources",
                 fs::copy_options::recursive);
        std::ofstream(bundle_ + "/Contents/Resources/json/config.json", std::ios::trunc)
            << Json::StyledWriter().write(configuration);
        if (withHelper)
            installHelper();
        fs::create_directories(recordFolder());
        setenv("PARVELIN_STANDIN_DIR", recordFolder().c_str(), 1);
        setenv("PARVELIN_STANDIN_SCRIPT", (folder_ + "/script.txt").c_str(), 1);
    }

    ~StandinBundle() {
        unsetenv("PARVELIN_STANDIN_DIR");
        unsetenv("PARVELIN_STANDIN_SCRIPT");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    StandinBundle(const StandinBundle&) = delete;
    StandinBundle& operator=(const StandinBundle&) = delete;

    const std::string& path() const { return bundle_; }
    std::string binaryFolder() const { return bundle_ + "/Contents/Linux-x86-64"; }
    std::string recordFolder() const { return folder_ + "/standin"; }
    // A file in the record folder, for scripts that wait for or create marker files.
    std::string marker(const std::string& name) const { return recordFolder() + "/" + name; }

    void installHelper() {
        namespace fs = std::filesystem;
        fs::copy_file(PARVELIN_HELPER_STANDIN, binaryFolder() + "/parvelin_qt_helper",
                      fs::copy_options::overwrite_existing);
    }

    void setScript(const std::vector<std::string>& lines) {
        std::ofstream script(folder_ + "/script.txt", std::ios::trunc);
        for (const std::string& line : lines)
            script << line << "\n";
    }

    void createMarker(const std::string& name) const { std::ofstream(marker(name)) << "\n"; }
    bool hasMarker(const std::string& name) const { return std::ifstream(marker(name)).good(); }

    // Everything the stand-in read from its standard input, over all its starts.
    std::string received() const { return readFile(recordFolder() + "/input.txt"); }

    // The command-line arguments of every start of the stand-in, in order.
    std::vector<std::vector<std::string>> starts() const {
        std::vector<std::vector<std::string>> result;
        std::istringstream in(readFile(recordFolder() + "/args.txt"));
        for (std::string line; std::getline(in, line);) {
            if (line == "--")
                result.emplace_back();
            else if (!result.empty())
                result.back().push_back(line);
        }
        return result;
    }

private:
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string folder_;
    std::string bundle_;
};
