// Render time through the test host against the memory floor of clearing the Output and copying
// the Source in, measured in the same run: first a table of frames (a preset with drop shadow,
// short and long messages, a fixed bubble far larger than the frame), each in a process of its
// own, with the first render after load beside the warm median and the peak memory a render
// takes above the frame buffers; then what the reuse of an unchanged font configuration saves.
// Run by hand: build/tests/render_bench [renders] [--table-only] [--skip NAME-PART]... (default 30
// renders per figure; rows whose name contains a skipped part are left out). Figures are medians;
// runs with and without reuse alternate in rounds, so that a change of load on the machine meets
// both alike.
#include "TestHost.h"

#include "misc-fontconfig.h"

#include "ofxImageEffect.h"

#include <malloc.h>
#include <omp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kWidth = 1920, kHeight = 1080;
const int kRounds = 5;

// Milliseconds of each run after one run to warm up.
void timeRuns(int runs, const std::function<void()>& work, std::vector<double>& times) {
    work();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        times.push_back(elapsed.count());
    }
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n == 0 ? 0.0 : n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

double medianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    timeRuns(runs, work, times);
    return median(times);
}

struct WithAndWithoutReuse {
    double reused = 0.0;
    double rebuilt = 0.0;
};

// Without reuse every font set-up builds its configuration anew, and text gets a new font map.
WithAndWithoutReuse compareReuse(int runs, const std::function<void()>& work) {
    std::vector<double> reused, rebuilt;
    const int perRound = std::max(1, runs / kRounds);
    for (int round = 0; round < kRounds; ++round) {
        unsetenv(kFontConfigReuseVariable);
        timeRuns(perRound, work, reused);
        setenv(kFontConfigReuseVariable, "0", 1);
        timeRuns(perRound, work, rebuilt);
    }
    unsetenv(kFontConfigReuseVariable);
    return {median(reused), median(rebuilt)};
}

// The option of a choice with that label, or 0.
int optionIndex(const ofxtest::Instance& instance, const std::string& choice,
                const std::string& label) {
    const auto& options = instance.paramProperties(choice).getStrings(kOfxParamPropChoiceOption);
    const auto it = std::find(options.begin(), options.end(), label);
    return it == options.end() ? 0 : int(it - options.begin());
}

// Clearing a float RGBA frame and copying a Source of the same size into it, in one pass each:
// the milliseconds of each of that many runs.
void timeFloor(int runs, int width, int height, std::vector<double>& times) {
    const std::size_t floats = std::size_t(width) * height * 4;
    std::vector<float> source(floats, 0.5f), output(floats);
    timeRuns(
        runs,
        [&] {
            std::memset(output.data(), 0, floats * sizeof(float));
            std::memcpy(output.data(), source.data(), floats * sizeof(float));
        },
        times);
}

double memoryFloorMilliseconds(int runs, int width = kWidth, int height = kHeight) {
    std::vector<double> times;
    timeFloor(runs, width, height, times);
    return median(times);
}

const std::string kDefaultMessage = "Hello from Parvelin! \xF0\x9F\x98\x80\n"
                                    "See you at eight \xF0\x9F\x8E\x89";

// count characters of words, a line break after every perLine characters (0: one line).
std::string longMessage(int count, int perLine) {
    const std::string words = "the quick brown fox jumps over a lazy dog ";
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (perLine > 0 && i > 0 && i % perLine == 0) {
            text += '\n';
        } else {
            text += words[i % words.size()];
        }
    }
    return text;
}

// The frame of the table: the preset, the message, the drop shadow on.
void setUpFrame(ofxtest::Instance& instance, const std::string& message) {
    const int presetOption = optionIndex(instance, "presets", "Blue Message");
    if (presetOption > 0) {
        instance.setParam("presets", presetOption);
    }
    instance.setParam("textMessage", message);
    instance.setParam("fontFamily", optionIndex(instance, "fontFamily", "Sans"));
    instance.setParam("enableDropShadow", true);
}

// The frame of the table with a message at a font size and a drop shadow of that softness and
// distance.
void wideShadow(ofxtest::Instance& instance, const std::string& message, double fontSize,
                double softness, double distance) {
    setUpFrame(instance, message);
    instance.setParam("fontSize", fontSize);
    instance.setParam("dropShadowSoftness", softness);
    instance.setParam("dropShadowDistance", distance);
}

struct Row {
    const char* name;
    int width, height;
    std::function<void(ofxtest::Instance&)> setUp;
    bool bubbleOff = false, textOff = false; // as setUp leaves them
};

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0) {
            return std::atol(line.c_str() + n + 1);
        }
    }
    return 0;
}

// Runs in a process of its own, so that its memory figures are its own.
void measureRow(const Row& row, int runs) {
    ofxtest::HostOptions options;
    options.projectSize = {double(row.width), double(row.height)};
    ofxtest::TestHost host(PARVELIN_BUNDLE, options);
    ofxtest::Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
    instance.setSourceImage(
        ofxtest::Image::filled({0, 0, row.width, row.height}, {0.5f, 0.5f, 0.5f, 1.0f}));
    row.setUp(instance);

    // The peak resident size from here on, less the Output frame the host allocates.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKilobytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    instance.render(0.0);
    const std::chrono::duration<double, std::milli> first =
        std::chrono::steady_clock::now() - start;
    // Heavy frames get fewer renders. The frame, the same frame with the layers off and the
    // floor are measured in alternating rounds, so that a change of load on the machine meets
    // all three alike.
    const int warmRuns =
        std::max(kRounds, std::min(runs, int(3000.0 / std::max(first.count(), 1.0))));
    const int perRound = std::max(1, warmRuns / kRounds);
    const auto renders = [&](std::vector<double>& times) {
        timeRuns(
            perRound, [&] { instance.render(0.0); }, times);
    };
    std::vector<double> frameTimes, offTimes, floorTimes;
    renders(frameTimes);
    // Before any floor buffers are allocated.
    const long peakKilobytes = statusKilobytes("VmHWM:");
    for (int round = 0; round < kRounds; ++round) {
        if (round > 0) {
            renders(frameTimes);
        }
        // The host's own cost and the plug-in's clear and copy: the frame with both layers off.
        instance.setParam("disableBubble", true);
        instance.setParam("disableText", true);
        renders(offTimes);
        instance.setParam("disableBubble", row.bubbleOff);
        instance.setParam("disableText", row.textOff);
        timeFloor(perRound, row.width, row.height, floorTimes);
    }
    const double warm = median(frameTimes);
    const double layersOff = median(offTimes);
    const double floor = median(floorTimes);
    const double frameMegabytes = double(row.width) * row.height * 16 / 1048576.0;
    const double peak = (peakKilobytes - before) / 1024.0 - frameMegabytes;
    std::printf("%-44s %9.2f %8.2f %9.2f %8.2f %9.2f %8.2f %8.2f %9.1f %5d\n", row.name, warm,
                warm / floor, first.count(), first.count() / floor, layersOff,
                (warm - layersOff + floor) / floor, floor, std::max(peak, 0.0),
                int(frameTimes.size()));
    std::fflush(stdout);
}

void printTable(int runs, const std::vector<std::string>& skipped) {
    const Row rows[] = {
        {"default, 1080p", 1920, 1080,
         [](ofxtest::Instance& i) { setUpFrame(i, kDefaultMessage); }},
        {"default, 2160p", 3840, 2160,
         [](ofxtest::Instance& i) { setUpFrame(i, kDefaultMessage); }},
        {"1000 characters, 40 a line", 1920, 1080,
         [](ofxtest::Instance& i) { setUpFrame(i, longMessage(1000, 40)); }},
        {"5000 characters, 40 a line", 1920, 1080,
         [](ofxtest::Instance& i) { setUpFrame(i, longMessage(5000, 40)); }},
        {"1000 characters, one line", 1920, 1080,
         [](ofxtest::Instance& i) { setUpFrame(i, longMessage(1000, 0)); }},
        {"5000 characters, one line", 1920, 1080,
         [](ofxtest::Instance& i) { setUpFrame(i, longMessage(5000, 0)); }},
        {"fixed bubble 20000 x 20000, 1080p", 1920, 1080,
         [](ofxtest::Instance& i) {
             setUpFrame(i, kDefaultMessage);
             i.setParam("bubbleSizing", 1);
             i.setParam("bubbleSize", {20000.0, 20000.0});
         }},
        {"\"Hi\" at font size 10000, 1080p", 1920, 1080,
         [](ofxtest::Instance& i) {
             setUpFrame(i, "Hi");
             i.setParam("fontSize", 10000.0);
         }},
        // The widest shadows and the largest font: memory and time bounded by the frame.
        {"font 10000, softness 10000", 1920, 1080,
         [](ofxtest::Instance& i) { wideShadow(i, kDefaultMessage, 10000, 10000, 0); }},
        {"font 3000, softness 10000, distance 5000", 1920, 1080,
         [](ofxtest::Instance& i) { wideShadow(i, kDefaultMessage, 3000, 10000, 5000); }},
        {"font 10000, softness 400, distance 1e6", 1920, 1080,
         [](ofxtest::Instance& i) { wideShadow(i, kDefaultMessage, 10000, 400, 1.0e6); }},
        {"\"Hello\" font 1500, softness 300", 1920, 1080,
         [](ofxtest::Instance& i) { wideShadow(i, "Hello", 1500, 300, 200); }},
        {"\"Hello\" font 10000, softness 10000", 1920, 1080,
         [](ofxtest::Instance& i) { wideShadow(i, "Hello", 10000, 10000, 0); }},
        {"font 10000, no shadow", 1920, 1080,
         [](ofxtest::Instance& i) {
             wideShadow(i, kDefaultMessage, 10000, 0, 0);
             i.setParam("enableDropShadow", false);
         }},
        {"layers off, 1080p (host, clear and copy)", 1920, 1080,
         [](ofxtest::Instance& i) {
             setUpFrame(i, kDefaultMessage);
             i.setParam("disableBubble", true);
             i.setParam("disableText", true);
         },
         true, true},
    };
    std::printf("float RGBA frames, preset \"Blue Message\", drop shadow on, %d OpenMP threads\n",
                omp_get_max_threads());
    std::printf("%-44s %9s %8s %9s %8s %9s %8s %8s %9s %5s\n", "frame", "median ms", "x floor",
                "first ms", "x floor", "off ms", "x floor*", "floor ms", "peak MB", "runs");
    for (const Row& row : rows) {
        const bool skip = std::any_of(skipped.begin(), skipped.end(), [&](const std::string& s) {
            return std::string(row.name).find(s) != std::string::npos;
        });
        if (skip) {
            std::printf("%-44s skipped\n", row.name);
            continue;
        }
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            measureRow(row, runs);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("%-44s failed (status %d)\n", row.name, status);
        }
    }
    std::printf(
        "off ms: the same frame with bubble and text disabled (the host's own cost and the\n"
        "plug-in's clear and copy); x floor*: (median - off + floor) / floor, the host's\n"
        "cost taken out. peak MB: resident memory the renders take above the Output frame,\n"
        "the test host's own copies included\n\n");
}

} // namespace

int main(int argc, char** argv) {
    int runs = 30;
    std::vector<std::string> skipped;
    bool tableOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table-only") == 0) {
            tableOnly = true;
        } else if (std::strcmp(argv[i], "--skip") == 0 && i + 1 < argc) {
            skipped.push_back(argv[++i]);
        } else {
            runs = std::max(kRounds, std::atoi(argv[i]));
        }
    }
    unsetenv(kFontConfigReuseVariable);
    // The test host allocates every frame anew. Kept in the heap, as a host's frame pool would
    // keep them, Full HD buffers are not mapped and faulted in again at every render.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);

    printTable(runs, skipped);
    if (tableOnly) {
        return 0;
    }

    ofxtest::TestHost host(PARVELIN_BUNDLE);
    ofxtest::Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
    instance.setSourceImage(
        ofxtest::Image::filled({0, 0, kWidth, kHeight}, {0.5f, 0.5f, 0.5f, 1.0f}));
    const std::string preset = "Blue Message";
    const int presetOption = optionIndex(instance, "presets", preset);
    if (presetOption > 0) {
        instance.setParam("presets", presetOption);
    }
    instance.setParam("textMessage", kDefaultMessage);
    instance.setParam("fontFamily", optionIndex(instance, "fontFamily", "Sans"));
    instance.setParam("enableDropShadow", true);
    const auto render = [&] { instance.render(0.0); };

    const int threads = omp_get_max_threads();
    const WithAndWithoutReuse allThreads = compareReuse(runs, render);
    omp_set_num_threads(1); // the plug-in's parallel loops follow this thread's setting
    const WithAndWithoutReuse oneThread = compareReuse(runs, render);
    omp_set_num_threads(threads);

    instance.setParam("disableBubble", true);
    instance.setParam("disableText", true);
    const double layersOff = medianMilliseconds(runs, render);
    instance.setParam("disableBubble", false);
    instance.setParam("disableText", false);

    const double floor = memoryFloorMilliseconds(runs);

    // One font set-up as a render makes it, in this program's own copy of the core.
    const std::string fontsConf = fcFileAsStr(PARVELIN_BUNDLE);
    const WithAndWithoutReuse setUp = compareReuse(runs, [&] {
        setFCSettings(PARVELIN_BUNDLE, fontsConf, "Noto Color Emoji", Json::Value());
    });

    std::printf("Full HD float RGBA, preset \"%s\"%s, %d renders per figure, %d OpenMP threads\n",
                preset.c_str(), presetOption > 0 ? "" : " (not offered by the bundle)", runs,
                threads);
    std::printf("%-50s %10s %8s %12s\n", "median", "ms/frame", "x floor", "x layers off");
    const auto line = [floor, layersOff](const char* what, double ms) {
        std::printf("%-50s %10.2f %8.1f %12.2f\n", what, ms, ms / floor, ms / layersOff);
    };
    line("bubble, text, emoji, shadow", allThreads.reused);
    line("  font configuration rebuilt at every set-up", allThreads.rebuilt);
    line("same on one OpenMP thread", oneThread.reused);
    line("  font configuration rebuilt at every set-up", oneThread.rebuilt);
    line("bubble and text disabled (plug-in clear + copy)", layersOff);
    line("memory floor: clear + copy in one pass each", floor);
    std::printf("font configuration reuse saves %.2f ms per frame (%.2f ms on one thread)\n",
                allThreads.rebuilt - allThreads.reused, oneThread.rebuilt - oneThread.reused);
    std::printf("one font set-up: %.4f ms reused, %.2f ms rebuilt\n", setUp.reused, setUp.rebuilt);
    return 0;
}
