// Memory the plug-in keeps between renders, through the test host: a 1920 x 1080 project, every
// instance a fixed 1900 x 1000 bubble with drop shadow (softness 20). The instances are rendered
// one after another, each by that many threads at once (a persistent team, as a host's render
// threads), for a few rounds; then the resident size is read with every render finished. Each
// figure is that size less the same run's with bubble and text disabled, each run in a process of
// its own. Run by hand: build/tests/held_memory_bench [rounds] [INSTANCESxTHREADS]... (default 2
// rounds; rows 1x1 10x1 1x8 10x8).
#include "TestHost.h"

#include "ofxImageEffect.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Row {
    int instances;
    int threads;
};

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// Threads that live for the whole run and start each job together.
class Team {
public:
    explicit Team(int size) {
        for (int i = 0; i < size; ++i) {
            threads_.emplace_back([this, i] { loop(i); });
        }
    }
    ~Team() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    // Runs job(index) on every thread; returns when all are done.
    void run(const std::function<void(int)>& job) {
        std::unique_lock<std::mutex> lock(mutex_);
        job_ = &job;
        running_ = static_cast<int>(threads_.size());
        ++generation_;
        wake_.notify_all();
        done_.wait(lock, [this] { return running_ == 0; });
        job_ = nullptr;
    }

private:
    void loop(int index) {
        unsigned long seen = 0;
        for (;;) {
            const std::function<void(int)>* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) {
                    return;
                }
                seen = generation_;
                job = job_;
            }
            (*job)(index);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--running_ == 0) {
                done_.notify_one();
            }
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    unsigned long generation_ = 0;
    int running_ = 0;
    bool stop_ = false;
};

// The resident kilobytes after the renders of a row, or -1 when a render failed.
long residentAfterRenders(const Row& row, int rounds, bool layersOff) {
    ofxtest::TestHost host(PARVELIN_BUNDLE);
    std::vector<ofxtest::Instance> instances;
    for (int i = 0; i < row.instances; ++i) {
        instances.push_back(host.createInstance(kOfxImageEffectContextGeneral));
        ofxtest::Instance& instance = instances.back();
        instance.setParam("bubbleSizing", 1);
        instance.setParam("bubbleSize", {1900.0, 1000.0});
        instance.setParam("enableDropShadow", true);
        instance.setParam("dropShadowSoftness", 20.0);
        instance.setParam("disableBubble", layersOff);
        instance.setParam("disableText", layersOff);
    }
    Team team(row.threads);
    std::mutex failedMutex;
    bool failed = false;
    for (int round = 0; round < rounds; ++round) {
        for (ofxtest::Instance& instance : instances) {
            team.run([&](int index) {
                try {
                    instance.render(1.0 + round * row.threads + index);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(failedMutex);
                    std::fprintf(stderr, "render failed: %s\n", e.what());
                    failed = true;
                }
            });
        }
    }
    return failed ? -1 : residentKilobytes();
}

// Runs residentAfterRenders in a child process, so that the figure is that run's alone.
long measureInChild(const Row& row, int rounds, bool layersOff) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const long kilobytes = residentAfterRenders(row, rounds, layersOff);
        const ssize_t written = write(fds[1], &kilobytes, sizeof kilobytes);
        _exit(written == ssize_t(sizeof kilobytes) ? 0 : 1);
    }
    close(fds[1]);
    long kilobytes = -1;
    if (read(fds[0], &kilobytes, sizeof kilobytes) != ssize_t(sizeof kilobytes)) {
        kilobytes = -1;
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kilobytes : -1;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 2;
    std::vector<Row> rows;
    for (int i = 1; i < argc; ++i) {
        Row row{};
        if (std::sscanf(argv[i], "%dx%d", &row.instances, &row.threads) == 2 && row.instances > 0 &&
            row.threads > 0) {
            rows.push_back(row);
        } else {
            rounds = std::max(1, std::atoi(argv[i]));
        }
    }
    if (rows.empty()) {
        rows = {{1, 1}, {10, 1}, {1, 8}, {10, 8}};
    }
    std::printf("1920 x 1080, fixed bubble 1900 x 1000, drop shadow softness 20, %d rounds\n",
                rounds);
    std::printf("%9s %8s %9s %13s\n", "instances", "threads", "held MB", "layers off MB");
    for (const Row& row : rows) {
        const long on = measureInChild(row, rounds, false);
        const long off = measureInChild(row, rounds, true);
        if (on < 0 || off < 0) {
            std::printf("%9d %8d failed\n", row.instances, row.threads);
            continue;
        }
        std::printf("%9d %8d %9.1f %13.1f\n", row.instances, row.threads, (on - off) / 1024.0,
                    off / 1024.0);
        std::fflush(stdout);
    }
    std::printf("held MB: resident memory after the renders above the same run with both layers "
                "off\n");
    return 0;
}
