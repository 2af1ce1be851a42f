// Render time of a typical Full HD frame through the test host (a preset, two lines of text with
// an emoji, drop shadow on) against the memory floor of clearing the Output and copying the Source
// in, and what the reuse of an unchanged font configuration saves.
// Run by hand: build/tests/render_bench [renders] (default 30 per figure). Figures are medians;
// runs with and without reuse alternate in rounds, so that a change of load on the machine
// meets both alike.
#include "TestHost.h"

#include "misc-fontconfig.h"

#include "ofxImageEffect.h"

#include <malloc.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Clearing a float RGBA frame and copying a Source of the same size into it, in one pass each.
double memoryFloorMilliseconds(int runs) {
    const std::size_t floats = std::size_t(kWidth) * kHeight * 4;
    std::vector<float> source(floats, 0.5f), output(floats);
    return medianMilliseconds(runs, [&] {
        std::memset(output.data(), 0, floats * sizeof(float));
        std::memcpy(output.data(), source.data(), floats * sizeof(float));
    });
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(kRounds, std::atoi(argv[1])) : 30;
    unsetenv(kFontConfigReuseVariable);
    // The test host allocates every frame anew. Kept in the heap, as a host's frame pool would
    // keep them, Full HD buffers are not mapped and faulted in again at every render.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);

    ofxtest::TestHost host(PARVELIN_BUNDLE);
    ofxtest::Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
    instance.setSourceImage(
        ofxtest::Image::filled({0, 0, kWidth, kHeight}, {0.5f, 0.5f, 0.5f, 1.0f}));
    const std::string preset = "Blue Message";
    const int presetOption = optionIndex(instance, "presets", preset);
    if (presetOption > 0) {
        instance.setParam("presets", presetOption);
    }
    instance.setParam("textMessage", std::string("Hello from Parvelin! \xF0\x9F\x98\x80\n"
                                                 "See you at eight \xF0\x9F\x8E\x89"));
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
