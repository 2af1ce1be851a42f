#include "misc-bundle.h"
#include "misc-presets.h"
#include "misc_temp_bundle.h"
#include "qtipc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Names = std::vector<std::string>;

TEST(GetPresetFiles, JsonStemsInByteOrder) {
    TempBundle bundle;
    const std::string folder = kPresetsFolderSuffix;
    for (const char* file :
         {"b.json", "A.json", "c.txt", "D.Json", ".json", "e.json.bak", "x.JSON", "noext"}) {
        bundle.write(folder + "/" + file, "{}");
    }
    bundle.makeFolder(folder + "/sub.json");
    EXPECT_EQ(getPresetFiles(bundle.root()), (Names{"A", "D", "b", "sub", "x"}));
}

TEST(GetPresetFiles, EmptyFolderGivesNoNamesMissingFolderRaises) {
    TempBundle bundle;
    EXPECT_THROW(getPresetFiles(bundle.root()), std::filesystem::filesystem_error);
    bundle.makeFolder(kPresetsFolderSuffix);
    EXPECT_TRUE(getPresetFiles(bundle.root()).empty());
}

TEST(GetPresetJSON, FileTextOrEmpty) {
    TempBundle bundle;
    const std::string folder = kPresetsFolderSuffix;
    bundle.write(folder + "/Blue.json", "{\"bubbleShape\": 1}\n");
    bundle.write(folder + "/Upper.JSON", "{\"upper\": true}");
    bundle.write("/secret.json", "{\"secret\": true}");
    bundle.write(folder + "/sub/inner.json", "{\"inner\": true}");

    EXPECT_EQ(getPresetJSON(bundle.root(), "Blue"), "{\"bubbleShape\": 1}\n");
    EXPECT_EQ(getPresetJSON(bundle.root(), "Missing"), "");
    EXPECT_EQ(getPresetJSON(bundle.root(), "blue"), "");
    // A listed name is found under its own extension.
    EXPECT_EQ(getPresetJSON(bundle.root(), "Upper"), "{\"upper\": true}");
    // Nothing outside the preset folder is opened.
    for (const char* name : {"../secret", "..", "sub/inner", "/etc/passwd"}) {
        EXPECT_EQ(getPresetJSON(bundle.root(), name), "") << name;
    }
    EXPECT_EQ(getPresetJSON(bundle.root(), std::string("Blue\0x", 6)), "");
}

TEST(GetPresetJSON, EveryListedNameLoads) {
    TempBundle bundle;
    const std::string folder = kPresetsFolderSuffix;
    for (const char* file : {"Wait... what.json", "Dark Mode....json", "a..b.json",
                             "back\\slash.json", "..json", "...json", "Upper.JSON"}) {
        bundle.write(folder + "/" + file, file); // each file holds its own name
    }
    const Names names = getPresetFiles(bundle.root());
    ASSERT_EQ(names.size(), 7u);
    for (const std::string& name : names) {
        const std::string text = getPresetJSON(bundle.root(), name);
        EXPECT_EQ(std::filesystem::path(text).stem().string(), name) << text;
    }
    // Names that leave the folder stay refused.
    bundle.write("/Contents/Resources/x.json", "{}");
    bundle.write(folder + "/a/b.json", "{}");
    for (const char* name : {"../x", "a/b"}) {
        EXPECT_EQ(getPresetJSON(bundle.root(), name), "") << name;
    }
}

TEST(GetPresetJSON, EntriesThatAreNotRegularFilesAreRefusedWithoutBlocking) {
    TempBundle bundle;
    const std::string folder = bundle.root() + kPresetsFolderSuffix;
    bundle.write(kPresetsFolderSuffix + std::string("/Plain.json"), "{}");
    // FIFOs: "x" is opened at once, "Upper" found by the scan of the folder.
    const struct {
        const char* name;
        const char* file;
    } fifos[] = {{"x", "/x.json"}, {"Upper", "/Upper.JSON"}};
    for (const auto& fifo : fifos) {
        const std::string path = folder + fifo.file;
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        auto text = std::async(std::launch::async, [&bundle, &fifo] {
            return getPresetJSON(bundle.root(), fifo.name);
        });
        if (text.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            ADD_FAILURE() << fifo.name << " blocks";
            // A writer that closes at once lets the blocked open return.
            close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_EQ(text.get(), "") << fifo.name;
    }
    EXPECT_EQ(getPresetJSON(bundle.root(), "Plain"), "{}");
}

// Files over the size limit are refused before they are read, whichever way they are found;
// the sparse ones cost no disk and, unread, no time or memory.
TEST(GetPresetJSON, FilesOverTheSizeLimitAreRefusedUnread) {
    TempBundle bundle;
    const std::string folder = bundle.root() + kPresetsFolderSuffix;
    const std::string object = "{\"cornerRadius\": 7}";
    const std::uintmax_t limit = kLargestPresetFileBytes;
    const struct {
        const char* name;
        const char* file;
        std::uintmax_t size;
        bool refused;
    } cases[] = {
        {"At the limit", "/At the limit.json", limit, false},
        {"One byte over", "/One byte over.json", limit + 1, true},
        {"Huge", "/Huge.json", std::uintmax_t(1) << 30, true},
        {"Huge upper", "/Huge upper.JSON", std::uintmax_t(1) << 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + c.file;
        bundle.write(kPresetsFolderSuffix + std::string(c.file), object);
        std::filesystem::resize_file(path, c.size);
        std::string tooLarge = "left from before";
        const std::string text = getPresetJSON(bundle.root(), c.name, &tooLarge);
        if (c.refused) {
            EXPECT_EQ(text.size(), 0u);
            EXPECT_EQ(tooLarge, path);
        } else {
            EXPECT_EQ(text.size(), c.size);
            EXPECT_EQ(text.substr(0, object.size()), object);
            EXPECT_EQ(tooLarge, "");
        }
        EXPECT_EQ(getPresetJSON(bundle.root(), c.name).size(), c.refused ? 0u : c.size);
    }
}

TEST(Presets, OnlyBubbleShapeMakesACircleAndClearsTheOtherStyleMembers) {
    BubbleParamsBundle bubble{};
    deserializeBubbleParamsBundle(bubble,
                                  "{\"positionX\": 700, \"positionY\": 500, \"borderWidth\": 3,"
                                  " \"bubbleBGColorR\": 0.5, \"enableTail\": true}",
                                  false);
    TextParamsBundle text;
    text.textMessage = "Hello";
    text.fontSize = 48;
    text.fontFamily = 3;

    TempBundle bundle;
    bundle.write(std::string(kPresetsFolderSuffix) + "/Circle.json", "{\"bubbleShape\": 1}");
    const std::string preset = getPresetJSON(bundle.root(), "Circle");
    deserializeBubbleParamsBundle(bubble, preset, true);
    deserializeTextParamsBundle(text, preset, bundle.root(), true);

    EXPECT_EQ(bubble.bubbleShape, 1);
    EXPECT_EQ(bubble.borderWidth, 0);
    EXPECT_EQ(bubble.bubbleBGColorR, 0.0);
    EXPECT_FALSE(bubble.enableTail);
    EXPECT_EQ(bubble.positionX, 700);
    EXPECT_EQ(bubble.positionY, 500);
    EXPECT_EQ(text.fontSize, 0.0);
    EXPECT_EQ(text.textMessage, "Hello");
    EXPECT_EQ(text.fontFamily, 3);
}

namespace {

// A JSON object giving every key of a serialised record a non-zero value of its type.
Json::Value sentinels(const Json::Value& serialised) {
    Json::Value object(Json::objectValue);
    for (const std::string& key : serialised.getMemberNames()) {
        switch (serialised[key].type()) {
        case Json::intValue:
            object[key] = 7;
            break;
        case Json::realValue:
            object[key] = 7.5;
            break;
        case Json::booleanValue:
            object[key] = true;
            break;
        default:
            object[key] = "x";
        }
    }
    return object;
}

// The keys a style-only read of an empty object changes, found on a record of sentinels.
template <typename Record, typename Serialise, typename Read>
std::vector<std::string> styleKeys(Serialise serialise, Read read) {
    Record record{};
    read(record, Json::FastWriter().write(sentinels(serialise(record))), false);
    const Json::Value before = serialise(record);
    read(record, "{}", true);
    const Json::Value after = serialise(record);
    std::vector<std::string> keys;
    for (const std::string& key : before.getMemberNames()) {
        if (before[key] != after[key]) {
            keys.push_back(key);
        }
    }
    return keys;
}

} // namespace

TEST(ShippedPresets, EveryPresetParsesAndHoldsEveryStyleKey) {
    const auto readBubble = [](BubbleParamsBundle& record, const std::string& json, bool style) {
        deserializeBubbleParamsBundle(record, json, style);
    };
    const auto readText = [](TextParamsBundle& record, const std::string& json, bool style) {
        deserializeTextParamsBundle(record, json, PARVELIN_BUNDLE, style);
    };
    const auto bubbleKeys = styleKeys<BubbleParamsBundle>(
        [](const BubbleParamsBundle& r) { return serializeBubbleParamsBundle(r); }, readBubble);
    const auto textKeys = styleKeys<TextParamsBundle>(
        [](const TextParamsBundle& r) { return serializeTextParamsBundle(r); }, readText);
    ASSERT_EQ(bubbleKeys.size(), 62u);
    ASSERT_EQ(textKeys.size(), 45u);

    const Names names = getPresetFiles(PARVELIN_BUNDLE);
    ASSERT_GE(names.size(), 3u);
    for (const std::string& name : names) {
        const std::string json = getPresetJSON(PARVELIN_BUNDLE, name);
        Json::Value preset;
        Json::Reader reader;
        ASSERT_TRUE(reader.parse(json, preset) && preset.isObject()) << name;

        BubbleParamsBundle bubble{};
        deserializeBubbleParamsBundle(bubble, json, true);
        TextParamsBundle text;
        deserializeTextParamsBundle(text, json, PARVELIN_BUNDLE, true);
        const Json::Value bubbleJson = serializeBubbleParamsBundle(bubble);
        const Json::Value textJson = serializeTextParamsBundle(text);
        // Present, and of the type the record writes (so it reads back unchanged).
        for (const std::string& key : bubbleKeys) {
            EXPECT_EQ(preset[key], bubbleJson[key]) << name << ": " << key;
        }
        for (const std::string& key : textKeys) {
            EXPECT_EQ(preset[key], textJson[key]) << name << ": " << key;
        }
        EXPECT_EQ(preset.size(), bubbleKeys.size() + textKeys.size()) << name;
        EXPECT_GT(text.fontSize, 0.0) << name;
    }
}
