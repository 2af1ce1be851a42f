// Whole frames rendered through the bundle and compared with stored reference images.
//
// The renders use only the fonts of the Debian packages fonts-dejavu-core and
// fonts-noto-color-emoji: a copy of the bundle ships them and its fonts.conf reads no system
// folders or rules. Each frame is cropped to its region of definition and stored top row first in
// tests/data/reference, as an 8-bit PNG when every value lies in 0..1, else as float values.
//
// PARVELIN_UPDATE_REFERENCE=1 writes the rendered frames as the new references; every run writes
// the rendered frame and a difference image to PARVELIN_REFERENCE_OUT (default reference-out in
// the working folder) when it differs. scripts/update-reference-frames.sh does both.

#include "PinnedFontBundle.h"
#include "ReopenedInstance.h"
#include "TestHost.h"

#include "ofxImageEffect.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace ofxtest;
namespace fs = std::filesystem;

namespace {

// A frame as stored: top row first, premultiplied RGBA floats.
struct Frame {
    int width = 0, height = 0;
    std::vector<float> values;

    float at(int x, int y, int k) const {
        return values[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + std::size_t(k)];
    }
    bool inByteRange() const {
        for (std::size_t i = 0; i < values.size(); i += 4) {
            const float a = values[i + 3];
            if (a < 0.0f || a > 1.0f) {
                return false;
            }
            for (int k = 0; k < 3; ++k) {
                if (values[i + k] < 0.0f || values[i + k] > a + 1e-6f) {
                    return false;
                }
            }
        }
        return true;
    }
};

// The part of the Output inside the region of definition, in pixels.
Frame cropToRegion(const Image& out, const OfxRectD& rod, OfxPointD scale, double par) {
    const OfxRectI& b = out.bounds();
    const int x1 = std::max(b.x1, int(std::floor(rod.x1 * scale.x / par)));
    const int y1 = std::max(b.y1, int(std::floor(rod.y1 * scale.y)));
    const int x2 = std::min(b.x2, int(std::ceil(rod.x2 * scale.x / par)));
    const int y2 = std::min(b.y2, int(std::ceil(rod.y2 * scale.y)));
    Frame frame;
    frame.width = std::max(0, x2 - x1);
    frame.height = std::max(0, y2 - y1);
    for (int y = y2 - 1; y >= y1; --y) {
        for (int x = x1; x < x2; ++x) {
            const Rgba p = out.pixel(x, y);
            frame.values.insert(frame.values.end(), p.begin(), p.end());
        }
    }
    return frame;
}

std::uint8_t toByte(float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Values outside 0..1 are clamped; colour is kept at or below alpha.
void writePng(const Frame& frame, const fs::path& path) {
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, std::max(frame.width, 1), std::max(frame.height, 1));
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t a = toByte(frame.at(x, y, 3));
            const std::uint8_t r = std::min(a, toByte(frame.at(x, y, 0)));
            const std::uint8_t g = std::min(a, toByte(frame.at(x, y, 1)));
            const std::uint8_t bl = std::min(a, toByte(frame.at(x, y, 2)));
            const std::uint32_t v = std::uint32_t(a) << 24 | std::uint32_t(r) << 16 |
                                    std::uint32_t(g) << 8 | std::uint32_t(bl);
            std::memcpy(data + y * stride + 4 * x, &v, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
    fs::create_directories(path.parent_path());
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::optional<Frame> readPng(const fs::path& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    Frame frame;
    frame.width = cairo_image_surface_get_width(surface);
    frame.height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const bool hasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            std::uint32_t v;
            std::memcpy(&v, data + y * stride + 4 * x, 4);
            frame.values.push_back(float((v >> 16) & 255) / 255.0f);
            frame.values.push_back(float((v >> 8) & 255) / 255.0f);
            frame.values.push_back(float(v & 255) / 255.0f);
            frame.values.push_back(hasAlpha ? float(v >> 24) / 255.0f : 1.0f);
        }
    }
    cairo_surface_destroy(surface);
    return frame;
}

// Float frames: the line "parvelin-rgba32f <width> <height>", then the values, little-endian.
void writeFloats(const Frame& frame, const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file << "parvelin-rgba32f " << frame.width << ' ' << frame.height << '\n';
    file.write(reinterpret_cast<const char*>(frame.values.data()),
               std::streamsize(frame.values.size() * sizeof(float)));
}

std::optional<Frame> readFloats(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    Frame frame;
    if (!(file >> magic >> frame.width >> frame.height) || magic != "parvelin-rgba32f" ||
        file.get() != '\n' || frame.width < 0 || frame.height < 0) {
        return std::nullopt;
    }
    frame.values.resize(std::size_t(frame.width) * std::size_t(frame.height) * 4);
    file.read(reinterpret_cast<char*>(frame.values.data()),
              std::streamsize(frame.values.size() * sizeof(float)));
    return file ? std::optional<Frame>(frame) : std::nullopt;
}

// Mean of each component over the 3 x 3 pixels around (x, y), inside the frame.
float localMean(const Frame& frame, int x, int y, int k) {
    float sum = 0.0f;
    int n = 0;
    for (int j = std::max(0, y - 1); j <= std::min(frame.height - 1, y + 1); ++j) {
        for (int i = std::max(0, x - 1); i <= std::min(frame.width - 1, x + 1); ++i) {
            sum += frame.at(i, j, k);
            ++n;
        }
    }
    return sum / float(n);
}

// Anti-aliasing noise changes edge pixels a little; a moved, flipped or missing element changes
// the 3 x 3 means by a third of its contrast or more.
constexpr float kTolerance = 0.15f;

struct Comparison {
    bool sameSize = false;
    float worst = 0.0f; // largest difference of the local means, relative to the values
    int worstX = 0, worstY = 0;
    Frame difference; // amplified, red where beyond the tolerance
};

Comparison compare(const Frame& actual, const Frame& expected) {
    Comparison c;
    c.sameSize = actual.width == expected.width && actual.height == expected.height;
    if (!c.sameSize) {
        return c;
    }
    c.difference.width = actual.width;
    c.difference.height = actual.height;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            float worst = 0.0f;
            float raw = 0.0f;
            for (int k = 0; k < 4; ++k) {
                const float e = localMean(expected, x, y, k);
                const float d = std::fabs(localMean(actual, x, y, k) - e);
                worst = std::max(worst, d / std::max(1.0f, std::fabs(e)));
                raw = std::max(raw, std::fabs(actual.at(x, y, k) - expected.at(x, y, k)));
            }
            if (worst > c.worst) {
                c.worst = worst;
                c.worstX = x;
                c.worstY = y;
            }
            const float grey = std::min(1.0f, 4.0f * raw);
            const bool beyond = worst > kTolerance;
            c.difference.values.insert(
                c.difference.values.end(),
                {beyond ? 1.0f : grey, beyond ? 0.0f : grey, beyond ? 0.0f : grey, 1.0f});
        }
    }
    return c;
}

fs::path outputFolder() {
    const char* folder = std::getenv("PARVELIN_REFERENCE_OUT");
    return fs::absolute(folder && *folder ? folder : "reference-out");
}

bool updating() {
    const char* value = std::getenv("PARVELIN_UPDATE_REFERENCE");
    return value && std::string(value) == "1";
}

std::optional<Frame> readReference(const fs::path& stem) {
    if (fs::exists(stem.string() + ".png")) {
        return readPng(stem.string() + ".png");
    }
    if (fs::exists(stem.string() + ".rgba32f")) {
        return readFloats(stem.string() + ".rgba32f");
    }
    return std::nullopt;
}

void writeReference(const Frame& frame, const fs::path& stem) {
    std::error_code ignored;
    fs::remove(stem.string() + ".png", ignored);
    fs::remove(stem.string() + ".rgba32f", ignored);
    if (frame.inByteRange()) {
        writePng(frame, stem.string() + ".png");
    } else {
        writeFloats(frame, stem.string() + ".rgba32f");
    }
}

int optionIndex(const Instance& instance, const std::string& param, const std::string& label) {
    const auto& options = instance.paramProperties(param).getStrings(kOfxParamPropChoiceOption);
    const auto it = std::find(options.begin(), options.end(), label);
    if (it == options.end()) {
        throw std::runtime_error(param + " has no option " + label);
    }
    return int(it - options.begin());
}

struct FrameCase {
    const char* name;
    double par = 1.0;          // the project's pixel aspect ratio
    OfxPointD scale{1.0, 1.0}; // render scale
    double time = 0.0;
    bool reopened = false; // the set-up's values are saved in a project that is opened
    std::function<void(Instance&)> setUp = [](Instance&) {};
};

void presetWithShadow(Instance& instance) {
    instance.setParam("presets", optionIndex(instance, "presets", "Blue Message"));
    instance.setParam("enableDropShadow", true);
    instance.setParam("dropShadowColor", {0.9, 0.5, 0.1, 0.6}); // translucent, so premultiplied
    // Up and to the right, so at render scales below 1 the blur reaches past the drawing.
    instance.setParam("dropShadowDirection", 45.0);
    instance.setParam("dropShadowDistance", 10.0);
    instance.setParam("dropShadowSoftness", 6.0);
    instance.setParam("textMessage", "Tail and shadow");
}

const FrameCase kFrames[] = {
    {"default"},
    {"preset-tail-shadow", 1.0, {1.0, 1.0}, 0.0, false, presetWithShadow},
    {"preset-tail-shadow-half-scale", 1.0, {0.5, 0.5}, 0.0, false, presetWithShadow},
    {"pixel-aspect-2",
     2.0,
     {1.0, 1.0},
     0.0,
     false,
     [](Instance& instance) {
         instance.setParam("textMessage", "Wide pixels");
         instance.setParam("enableTail", true);
         instance.setParam("tailStyle", 0);
         instance.setParam("bubbleBGColor", {0.9, 0.6, 0.2, 1.0});
     }},
    {"linear-light-emoji",
     1.0,
     {1.0, 1.0},
     0.0,
     false,
     [](Instance& instance) {
         instance.setParam("outputAsLinear", true);
         instance.setParam("textMessage", "Linear \xF0\x9F\x8E\x89\xF0\x9F\x90\xB1 light");
         // A decoration with a colour of its own is converted with the colour glyphs.
         instance.setParam("attrList", "0 6 underline single\n0 6 underline-color #ff8000");
         instance.setParam("bubbleBGColor", {0.2, 0.3, 0.6, 1.0});
     }},
    {"typed-mistake",
     1.0,
     {1.0, 1.0},
     26.0, // a wrong key is on screen
     true,
     [](Instance& instance) {
         instance.setParam("textMessage", "Typing here");
         instance.setParam("humanizeDuration", 30);
         instance.setParam("humanizeAccuracy", 0.2);
         instance.setParam("randomSeed", 5);
         instance.setParam("enableHumanize", true);
     }},
    {"brightened",
     1.0,
     {1.0, 1.0},
     0.0,
     false,
     [](Instance& instance) {
         instance.setParam("textMessage", "Bright");
         instance.setParam("fontSize", 24.0);
         instance.setParam("disableBubble", true);
         instance.setParam("color", {0.8, 0.8, 0.8, 1.0});
         instance.setParam("brightnessRGB", {2.0, 1.5, 1.0});
     }},
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class ReferenceFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ReferenceFrames, MatchTheStoredFrame) {
    const FrameCase& c = GetParam();
    PinnedFontBundle bundle;
    HostOptions options;
    options.pixelAspectRatio = c.par;
    TestHost host(bundle.path(), options);
    Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
    c.setUp(instance);
    std::optional<Instance> opened;
    if (c.reopened) {
        // A project saved with these values: the constructor builds the typing state.
        opened.emplace(reopenWithValues(instance, {}));
    }
    Instance& shown = opened ? *opened : instance;
    const Image out = shown.render(c.time, c.scale);
    const OfxRectD region = shown.regionOfDefinition(c.time);
    const Frame frame = cropToRegion(out, region, c.scale, c.par);
    ASSERT_GT(frame.width, 0);
    ASSERT_GT(frame.height, 0);
    // Without a Source nothing lies outside the region of definition.
    const Frame all = cropToRegion(out, {-1e9, -1e9, 1e9, 1e9}, {1.0, 1.0}, 1.0);
    float outside = 0.0f;
    const OfxRectI& b = out.bounds();
    const int x0 = std::max(b.x1, int(std::floor(region.x1 * c.scale.x / c.par))) - b.x1;
    const int y0 = b.y2 - std::min(b.y2, int(std::ceil(region.y2 * c.scale.y)));
    for (int y = 0; y < all.height; ++y) {
        for (int x = 0; x < all.width; ++x) {
            if (x < x0 || x >= x0 + frame.width || y < y0 || y >= y0 + frame.height) {
                outside = std::max(outside, all.at(x, y, 3));
            }
        }
    }
    EXPECT_EQ(outside, 0.0f) << "alpha outside the region of definition";

    const fs::path stem = fs::path(PARVELIN_TEST_DATA) / "reference" / c.name;
    const std::optional<Frame> reference = readReference(stem);
    const fs::path outFolder = outputFolder();
    std::optional<Comparison> comparison;
    if (reference) {
        comparison = compare(frame, *reference);
    }
    const bool matches = comparison && comparison->sameSize && comparison->worst <= kTolerance;
    if (!matches || updating()) {
        writePng(frame, outFolder / (std::string(c.name) + ".png"));
        if (comparison && comparison->sameSize) {
            writePng(comparison->difference, outFolder / (std::string(c.name) + "-diff.png"));
        }
    }
    if (updating()) {
        writeReference(frame, stem);
        std::cout << c.name << ": "
                  << (!reference ? "new"
                      : matches  ? "unchanged"
                                 : "changed, see the diff");
        if (comparison && comparison->sameSize) {
            std::cout << " (largest difference " << comparison->worst << ")";
        }
        std::cout << '\n';
        return;
    }
    ASSERT_TRUE(reference) << "no reference " << stem
                           << ".png: run scripts/update-reference-frames.sh";
    ASSERT_TRUE(comparison->sameSize)
        << c.name << " is " << frame.width << " x " << frame.height << ", the reference "
        << reference->width << " x " << reference->height << "; rendered frame in " << outFolder;
    EXPECT_LE(comparison->worst, kTolerance)
        << c.name << " differs most at (" << comparison->worstX << ", " << comparison->worstY
        << ") from the top left; rendered frame and difference image in " << outFolder;
}

INSTANTIATE_TEST_SUITE_P(Frames, ReferenceFrames, ::testing::ValuesIn(kFrames),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
