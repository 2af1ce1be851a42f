#include "misc-bundle.h"

#include "json-text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string getFormattedOFXPath(std::string pluginPath) {
    if (pluginPath.empty()) {
#ifdef _WIN32
        const char* systemDrive = std::getenv("SystemDrive");
        const std::string drive = systemDrive ? systemDrive : "C:";
        return drive + "\\Program Files\\Common Files\\OFX\\Plugins\\parvelin.ofx.bundle";
#else
        return "/usr/OFX/Plugins/parvelin.ofx.bundle";
#endif
    }
    const std::string extension = ".ofx";
    if (pluginPath.size() < extension.size() ||
        pluginPath.compare(pluginPath.size() - extension.size(), extension.size(), extension) !=
            0) {
        return pluginPath;
    }
    // Library, then the architecture folder, then Contents.
    std::filesystem::path path = std::filesystem::u8path(pluginPath);
    for (int i = 0; i < 3; ++i) {
        path = path.parent_path();
    }
    return path.u8string();
}

std::string getQtHelperBinPath(std::string bundleRoot) {
    return bundleRoot + kQtHelperFolderSuffix + kQtHelperFileName;
}

Json::Value getBuiltinConfigJson() {
    Json::Value all(Json::objectValue);
    all["defaultOutputAsLinear"] = false;
    all["sRGBPreviewColorspace"] = false;
    all["enabledAdvancedTextPreview"] = false;
    all["execQtAppWin32"] = true;
    all["execQtAppMacOS"] = true;
    all["execQtAppLinux"] = true;
    Json::Value config(Json::objectValue);
    config["hosts"]["all"] = all;
    return config;
}

namespace {

// An object whose "hosts", when present, is an object holding only objects. Null counts as a
// configuration without "hosts".
bool isUsableConfig(const Json::Value& config) {
    if (config.isNull()) {
        return true;
    }
    if (!config.isObject()) {
        return false;
    }
    if (!config.isMember("hosts")) {
        return true;
    }
    const Json::Value& hosts = config["hosts"];
    if (!hosts.isObject()) {
        return false;
    }
    for (const Json::Value& host : hosts) {
        if (!host.isObject()) {
            return false;
        }
    }
    return true;
}

// The value of key in one host object, when it reads as a boolean.
bool lookupHostFlag(const Json::Value& hosts, const std::string& name, const char* key,
                    bool& result) {
    if (!hosts.isMember(name)) {
        return false;
    }
    const Json::Value& host = hosts[name];
    if (!host.isMember(key)) {
        return false;
    }
    const Json::Value& value = host[key];
    if (!value.isBool() && !value.isNumeric() && !value.isNull()) {
        return false;
    }
    result = value.asBool();
    return true;
}

bool getHostFlag(const Json::Value& givenConfig, const std::string& hostName, const char* key,
                 bool noHostsValue, bool fallback) {
    const Json::Value config = isUsableConfig(givenConfig) ? givenConfig : getBuiltinConfigJson();
    if (!config.isMember("hosts")) {
        return noHostsValue;
    }
    const Json::Value& hosts = config["hosts"];
    bool result = fallback;
    if (lookupHostFlag(hosts, hostName, key, result)) {
        return result;
    }
    if (lookupHostFlag(hosts, "all", key, result)) {
        return result;
    }
    return fallback;
}

} // namespace

Json::Value getConfigJson(std::string bundleRoot) {
    std::ifstream file(bundleRoot + kConfigJsonSuffix, std::ios::binary);
    if (!file) {
        return getBuiltinConfigJson();
    }
    std::ostringstream text;
    text << file.rdbuf();
    Json::Value config;
    if (!parseJsonText(text.str(), config) || !config.isObject() || !isUsableConfig(config)) {
        return getBuiltinConfigJson();
    }
    return config;
}

std::string getDefaultSytemEmojiFont(const Json::Value& config) {
    if (config.isObject() && config.isMember("win32DefaultEmojiFont") &&
        config["win32DefaultEmojiFont"].isString()) {
        return config["win32DefaultEmojiFont"].asString();
    }
    return kBuiltinEmojiFont;
}

bool getDefaultOutputAsLinear(Json::Value config, std::string hostName) {
    return getHostFlag(config, hostName, "defaultOutputAsLinear", false, false);
}

int getSRGBPreviewColorspace(Json::Value config, std::string hostName) {
    return getHostFlag(config, hostName, "sRGBPreviewColorspace", false, false) ? 1 : 0;
}

bool getEnabledAdvancedTextPreview(Json::Value config, std::string hostName) {
    return getHostFlag(config, hostName, "enabledAdvancedTextPreviewWin32", true, false);
}

bool getExecQtAppConfig(Json::Value config, std::string hostName) {
    return getHostFlag(config, hostName, "execQtAppWin32", true, true);
}
