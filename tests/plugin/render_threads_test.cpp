#include "ReopenedInstance.h"
#include "TestHost.h"

#include "ofxImageEffect.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace ofxtest;

namespace {

// libgomp's worker threads synchronise through futexes that ThreadSanitizer does not see, so
// under it every parallel region runs on the thread that enters it.
void keepOpenMPOnThisThreadUnderThreadSanitizer() {
#if defined(__SANITIZE_THREAD__)
    omp_set_num_threads(1);
#endif
}

bool anyInk(const Image& image) {
    for (int y = image.bounds().y1; y < image.bounds().y2; ++y) {
        for (int x = image.bounds().x1; x < image.bounds().x2; ++x) {
            if (image.pixel(x, y)[3] > 0.0f) {
                return true;
            }
        }
    }
    return false;
}

// Several threads render frames and ask for regions of definition of two instances with
// different emoji fonts (so different font configurations) while the host's thread changes
// numeric parameters and opens and closes instances. (The host keeps a string value only until
// its next change, so strings are not changed while frames render.)
TEST(RenderThreads, ConcurrentFramesOfSeveralInstancesWhileParametersChange) {
    TestHost host(PARVELIN_BUNDLE);
    Instance first = host.createInstance(kOfxImageEffectContextGeneral);
    Instance second = host.createInstance(kOfxImageEffectContextGeneral);
    second.setParam("emojiFont", "Noto Color Emoji");
    for (Instance* instance : {&first, &second}) {
        instance->setParam("textMessage", "Hello \xF0\x9F\x98\x80 world");
        instance->setParam("fontSize", 24.0);
        instance->setParam("enableDropShadow", true);
    }
    Instance typing = reopenWithValues(first, {{"enableHumanize", true}, {"humanizeDuration", 40}});

    constexpr int kThreads = 4;
    constexpr int kFrames = 5;
    const OfxRectI window{700, 440, 1100, 560};
    std::atomic<int> failures{0};
    std::atomic<int> blank{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
        threads.emplace_back([&, k] {
            keepOpenMPOnThisThreadUnderThreadSanitizer();
            for (int i = 0; i < kFrames; ++i) {
                Instance& instance = (i + k) % 3 == 0 ? typing : (i + k) % 3 == 1 ? first : second;
                const double time = 1.0 + k * kFrames + i; // one frame per time at once
                try {
                    instance.regionOfDefinition(time);
                    if (!anyInk(instance.render(time, {1.0, 1.0}, window)) &&
                        &instance != &typing) {
                        ++blank;
                    }
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    }
    for (int i = 0; i < 2 * kFrames; ++i) {
        first.setParam("fontSize", 20.0 + i);
        second.setParam("bubbleBGColor", {0.1 * (i % 10), 0.5, 0.5, 1.0});
        second.setParam("textReveal", 0.5 + 0.05 * i);
        first.setParam("enableTextStroke", i % 2 == 1);
        if (i == kFrames) {
            Instance opened = host.createInstance(kOfxImageEffectContextGeneral);
            opened.regionOfDefinition(0.0);
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(blank.load(), 0);
    EXPECT_TRUE(first.faults().empty());
    EXPECT_TRUE(second.faults().empty());
    EXPECT_TRUE(typing.faults().empty());
}

} // namespace
