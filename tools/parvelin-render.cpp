// Renders one frame of the built Parvelin bundle to a PNG file through the test host.

#include "TestHost.h"

#include "ofxImageEffect.h"

#include <cairo.h>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const usage = R"(Usage: parvelin-render [options] OUTPUT.png

Renders one frame of an OpenFX plug-in bundle and writes it as a PNG file.

Options:
  --bundle PATH       plug-in bundle folder (default: )" PARVELIN_DEFAULT_BUNDLE R"()
  --params FILE       JSON object of parameter values: name -> value; numbers, booleans and
                      strings, arrays for 2D, 3D and RGBA parameters, option labels or indices
                      for choices
  --preset NAME       apply a preset of the bundle first: an option of "presets", or the
                      path of one of the bundle's preset files
  --size WxH          project and frame size in pixels (default 1920x1080)
  --time T            frame time (default 0)
  --scale S           render scale (default 1)
  --source GREY       connect a Source filled with this grey level, 0 to 1 (default: none)
  --context NAME      general or generator (default general)
  --host-name NAME    host name reported to the plug-in
  --list              print the parameters with their values (after --preset and --params)
                      instead of rendering
  --help              show this text
)";

// A command line the tool cannot use; answered with the usage text.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string bundle = PARVELIN_DEFAULT_BUNDLE;
    std::string params;
    std::string preset;
    std::string output;
    std::string context = kOfxImageEffectContextGeneral;
    std::string hostName;
    int width = 1920;
    int height = 1080;
    double time = 0.0;
    double scale = 1.0;
    bool source = false;
    double grey = 0.5;
    bool help = false;
    bool list = false;
};

double number(const std::string& text, const std::string& option) {
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used == text.size() && std::isfinite(v)) {
            return v;
        }
    } catch (const std::exception&) {
    }
    throw UsageError(option + " needs a number, not \"" + text + "\"");
}

Options parseArguments(int argc, char** argv) {
    Options o;
    auto value = [&](int& i, const std::string& option) -> std::string {
        if (i + 1 >= argc) {
            throw UsageError(option + " needs a value");
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--list") {
            o.list = true;
        } else if (arg == "--bundle") {
            o.bundle = value(i, arg);
        } else if (arg == "--params") {
            o.params = value(i, arg);
        } else if (arg == "--preset") {
            o.preset = value(i, arg);
        } else if (arg == "--size") {
            const std::string size = value(i, arg);
            const std::size_t x = size.find('x');
            if (x == std::string::npos) {
                throw UsageError("--size needs WIDTHxHEIGHT");
            }
            o.width = int(number(size.substr(0, x), arg));
            o.height = int(number(size.substr(x + 1), arg));
            if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384) {
                throw UsageError("--size must be between 1x1 and 16384x16384");
            }
        } else if (arg == "--time") {
            o.time = number(value(i, arg), arg);
        } else if (arg == "--scale") {
            o.scale = number(value(i, arg), arg);
            if (o.scale <= 0.0 || o.scale > 4.0) {
                throw UsageError("--scale must be above 0 and at most 4");
            }
        } else if (arg == "--source") {
            o.source = true;
            o.grey = number(value(i, arg), arg);
        } else if (arg == "--context") {
            const std::string c = value(i, arg);
            if (c == "general") {
                o.context = kOfxImageEffectContextGeneral;
            } else if (c == "generator") {
                o.context = kOfxImageEffectContextGenerator;
            } else {
                throw UsageError("--context is general or generator");
            }
        } else if (arg == "--host-name") {
            o.hostName = value(i, arg);
        } else if (!arg.empty() && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        } else if (o.output.empty()) {
            o.output = arg;
        } else {
            throw UsageError("only one output file may be given");
        }
    }
    if (!o.help && !o.list && o.output.empty()) {
        throw UsageError("no output file given");
    }
    return o;
}

Json::Value readJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) {
        throw std::runtime_error(path + " is not a JSON object: " + errors);
    }
    return root;
}

int choiceIndex(const ofxtest::Instance& instance, const std::string& name,
                const std::string& label) {
    const auto& options = instance.paramProperties(name).getStrings(kOfxParamPropChoiceOption);
    const auto it = std::find(options.begin(), options.end(), label);
    if (it == options.end()) {
        std::string known;
        for (const std::string& o : options) {
            known += "\n  " + o;
        }
        throw std::runtime_error("\"" + label + "\" is no option of " + name +
                                 "; options:" + known);
    }
    return int(it - options.begin());
}

ofxtest::ParamValue toValue(const ofxtest::Instance& instance, const std::string& name,
                            const Json::Value& v) {
    const std::string type = instance.paramProperties(name).getString(kOfxParamPropType);
    if (type == kOfxParamTypeString) {
        if (!v.isString()) {
            throw std::runtime_error(name + " needs a string");
        }
        return v.asString();
    }
    if (type == kOfxParamTypeChoice && v.isString()) {
        return choiceIndex(instance, name, v.asString());
    }
    if (v.isBool()) {
        return v.asBool();
    }
    if (v.isNumeric()) {
        return v.asDouble();
    }
    if (v.isArray()) {
        std::vector<double> numbers;
        for (const Json::Value& n : v) {
            if (!n.isNumeric()) {
                throw std::runtime_error(name + " needs an array of numbers");
            }
            numbers.push_back(n.asDouble());
        }
        return numbers;
    }
    throw std::runtime_error("no value for " + name + " in that form");
}

void applyParams(ofxtest::Instance& instance, const Json::Value& params) {
    const std::vector<std::string> known = instance.paramNames();
    for (const std::string& name : params.getMemberNames()) {
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            throw std::runtime_error("the plug-in has no parameter " + name);
        }
        instance.setParam(name, toValue(instance, name, params[name]));
    }
}

std::uint32_t channel(float v, float alpha) {
    return std::uint32_t(std::lround(std::clamp(v, 0.0f, alpha) * 255.0f));
}

// OpenFX rows run upward, PNG rows downward; both are premultiplied.
void writePng(const ofxtest::Image& image, const std::string& path) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const OfxRectI& b = image.bounds();
    for (int y = b.y1; y < b.y2; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(b.y2 - 1 - y) * stride);
        for (int x = b.x1; x < b.x2; ++x) {
            const ofxtest::Rgba c = image.pixel(x, y);
            const float a = std::clamp(c[3], 0.0f, 1.0f);
            row[x - b.x1] = channel(a, 1.0f) << 24 | channel(c[0], a) << 16 |
                            channel(c[1], a) << 8 | channel(c[2], a);
        }
    }
    cairo_surface_mark_dirty(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
    }
}

// A string in double quotes with quotes, backslashes and line breaks escaped; UTF-8 stays.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void listParams(const ofxtest::Instance& instance) {
    for (const std::string& name : instance.paramNames()) {
        const ofxtest::PropertySet& props = instance.paramProperties(name);
        std::string type = props.getString(kOfxParamPropType);
        type.erase(0, std::string("OfxParamType").size());
        const ofxtest::ParamValue v = instance.value(name);
        std::string text = type == "String" ? quoted(v.text) : "";
        for (double n : v.numbers) {
            char number[32];
            std::snprintf(number, sizeof number, "%s%g", text.empty() ? "" : " ", n);
            text += number;
        }
        std::cout << name << "\t" << type << "\t" << text << "\n";
    }
}

// A preset file's name without folder and extension is its option in "presets".
std::string presetName(const std::string& preset) {
    std::string name = preset.substr(preset.find_last_of('/') + 1);
    const std::string extension = ".json";
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
        name.erase(name.size() - extension.size());
    }
    return name;
}

int run(const Options& o) {
    ofxtest::HostOptions hostOptions;
    hostOptions.projectSize = OfxPointD{double(o.width), double(o.height)};
    if (!o.hostName.empty()) {
        hostOptions.hostName = o.hostName;
    }
    ofxtest::TestHost host(o.bundle, hostOptions);
    ofxtest::Instance instance = host.createInstance(o.context);
    instance.setTime(o.time);
    if (o.source) {
        const OfxRectI frame{0, 0, o.width, o.height};
        const float g = float(o.grey);
        instance.setSourceImage(ofxtest::Image::filled(frame, {g, g, g, 1.0f}));
    }
    if (!o.preset.empty()) {
        instance.setParam("presets", choiceIndex(instance, "presets", presetName(o.preset)));
    }
    if (!o.params.empty()) {
        applyParams(instance, readJson(o.params));
    }
    if (o.list) {
        listParams(instance);
        return 0;
    }
    const ofxtest::Image frame = instance.render(o.time, {o.scale, o.scale});
    writePng(frame, o.output);
    if (const auto message = instance.persistentMessage()) {
        std::cerr << "parvelin-render: persistent message: " << message->text << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parseArguments(argc, argv);
        if (options.help) {
            std::cout << usage;
            return 0;
        }
        return run(options);
    } catch (const UsageError& e) {
        std::cerr << "parvelin-render: " << e.what() << "\n\n" << usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "parvelin-render: " << e.what() << "\n";
        return 1;
    }
}
