// Render time of a typical Full HD frame through the test host (a preset, two lines of text with
// an emoji, drop shadow on) against the memory floor of clearing the Output and copying the Source
// in, and the same render with the reuse of the font configuration turned off.
// Run by hand: build/tests/render_bench [repeats] (default 30). Figures are medians.
#include "TestHost.h"

#include "misc-fontconfig.h"

#include "ofxImageEffect.h"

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

double medianMilliseconds(int repeats, const std::function<void()>& work) {
    work(); // warm up
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        times.push_back(elapsed.count());
    }
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

int presetIndex(const ofxtest::Instance& instance, const std::string& label) {
    const auto& options = instance.paramProperties("presets").getStrings(kOfxParamPropChoiceOption);
    const auto it = std::find(options.begin(), options.end(), label);
    return it == options.end() ? 0 : int(it - options.begin());
}

// Clearing a float RGBA frame and copying a Source of the same size into it, in one pass each.
double memoryFloorMilliseconds(int repeats) {
    const std::size_t floats = std::size_t(kWidth) * kHeight * 4;
    std::vector<float> source(floats, 0.5f), output(floats);
    return medianMilliseconds(repeats, [&] {
        std::memset(output.data(), 0, floats * sizeof(float));
        std::memcpy(output.data(), source.data(), floats * sizeof(float));
    });
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    unsetenv(kFontConfigReuseVariable);

    ofxtest::TestHost host(PARVELIN_BUNDLE);
    ofxtest::Instance instance = host.createInstance(kOfxImageEffectContextGeneral);
    instance.setSourceImage(
        ofxtest::Image::filled({0, 0, kWidth, kHeight}, {0.5f, 0.5f, 0.5f, 1.0f}));
    const std::string preset = "Blue Message";
    const int presetOption = presetIndex(instance, preset);
    if (presetOption > 0) {
        instance.setParam("presets", presetOption);
    }
    instance.setParam("textMessage", std::string("Hello from Parvelin! \xF0\x9F\x98\x80\n"
                                                 "See you at eight \xF0\x9F\x8E\x89"));
    instance.setParam("enableDropShadow", true);

    const auto render = [&] { instance.render(0.0); };
    // Without reuse every render builds its font configuration and font map anew.
    const auto renderWithoutReuse = [&] {
        setenv(kFontConfigReuseVariable, "0", 1);
        const double ms = medianMilliseconds(repeats, render);
        unsetenv(kFontConfigReuseVariable);
        return ms;
    };
    const int threads = omp_get_max_threads();
    const double bubble = medianMilliseconds(repeats, render);
    const double noReuse = renderWithoutReuse();
    omp_set_num_threads(1); // the plug-in's parallel loops follow this thread's setting
    const double oneThread = medianMilliseconds(repeats, render);
    const double oneThreadNoReuse = renderWithoutReuse();
    omp_set_num_threads(threads);

    instance.setParam("disableBubble", true);
    instance.setParam("disableText", true);
    const double layersOff = medianMilliseconds(repeats, render);
    instance.setParam("disableBubble", false);
    instance.setParam("disableText", false);

    const double floor = memoryFloorMilliseconds(repeats);

    std::printf("Full HD float RGBA, preset \"%s\"%s, median of %d renders, %d OpenMP threads\n",
                preset.c_str(), presetOption > 0 ? "" : " (not offered by the bundle)", repeats,
                threads);
    std::printf("%-46s %10s %8s %12s\n", "", "ms/frame", "x floor", "x layers off");
    const auto line = [floor, layersOff](const char* what, double ms) {
        std::printf("%-46s %10.2f %8.1f %12.1f\n", what, ms, ms / floor, ms / layersOff);
    };
    line("bubble, text, emoji, shadow", bubble);
    line("same, font configuration rebuilt every frame", noReuse);
    line("bubble, text, emoji, shadow, one thread", oneThread);
    line("same, font configuration rebuilt every frame", oneThreadNoReuse);
    line("bubble and text disabled (host clear + copy)", layersOff);
    line("memory floor: clear + copy in one pass each", floor);
    std::printf("font configuration reuse saves %.2f ms per frame (%.2f ms on one thread)\n",
                noReuse - bubble, oneThreadNoReuse - oneThread);
    return 0;
}
