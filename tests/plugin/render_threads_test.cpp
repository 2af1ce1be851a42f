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
        // Each of these rebuilds the typing table that the typing instance's frames read.
        typing.setParam("randomSeed", 2 + i);
        typing.setParam("humanizeAccuracy", 1.0 - 0.05 * i);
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

// The scratch memory of the renders is shared by the whole process and not cleared between
// them: frames of instances of different sizes rendered on several threads at once, each render
// on memory another instance's render left, match the same frames rendered one at a time.
TEST(RenderThreads, SeveralInstancesOnSeveralThreadsGiveTheBytesOfOneRenderAtATime) {
    HostOptions options;
    options.projectSize = {640.0, 360.0};
    TestHost host(PARVELIN_BUNDLE, options);
    std::vector<Instance> instances;
    for (int i = 0; i < 3; ++i) {
        instances.push_back(host.createInstance(kOfxImageEffectContextGeneral));
    }
    instances[0].setParam("position", {20.0, 330.0});
    instances[0].setParam("bubbleSizing", 1);
    instances[0].setParam("bubbleSize", {600.0, 300.0});
    instances[0].setParam("enableDropShadow", true);
    instances[0].setParam("dropShadowSoftness", 20.0);
    instances[1].setParam("position", {100.0, 200.0});
    instances[1].setParam("textMessage", "Hello \xF0\x9F\x98\x80 world");
    instances[1].setParam("fontSize", 24.0);
    instances[1].setParam("enableDropShadow", true);
    instances[2].setParam("position", {40.0, 120.0});
    instances[2].setParam("textMessage", "A stroked line\nand a second one");
    instances[2].setParam("enableTextStroke", true);
    instances[2].setSourceImage(Image::filled({0, 0, 640, 360}, {0.2f, 0.3f, 0.4f, 1.0f}));

    constexpr int kThreads = 4;
    constexpr int kFrames = 6;
    // Thread k's frame i: an instance and a time no other thread renders.
    const auto instanceOf = [](int k, int i) { return (i + k) % 3; };
    const auto timeOf = [](int k, int i) { return 1.0 + k * kFrames + i; };
    std::vector<Image> expected;
    for (int k = 0; k < kThreads; ++k) {
        for (int i = 0; i < kFrames; ++i) {
            expected.push_back(instances[instanceOf(k, i)].render(timeOf(k, i)));
        }
    }

    std::atomic<int> failures{0};
    std::atomic<int> different{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
        threads.emplace_back([&, k] {
            keepOpenMPOnThisThreadUnderThreadSanitizer();
            for (int i = 0; i < kFrames; ++i) {
                try {
                    const Image frame = instances[instanceOf(k, i)].render(timeOf(k, i));
                    if (!frame.sameBytes(expected[k * kFrames + i])) {
                        ++different;
                    }
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(different.load(), 0);
    for (const Image& frame : expected) {
        EXPECT_TRUE(anyInk(frame));
    }
    for (const Instance& instance : instances) {
        EXPECT_TRUE(instance.faults().empty());
    }
}

} // namespace
